/*
 * Checks how in-memory streams lay out values in either byte order, when their buffer grows, who
 * owns it, and which requests they refuse. The usual path is init or initWithBuffer to set up the
 * buffer, writes or fill to move the position and length forward, seek(0) to go back, then reads
 * that must return what was written. Refused requests arrive as Q7RangeException; where the
 * reported limits matter, rangeOf catches the exception and hands its range to the test. Each test
 * builds its own streams, so no state passes from one to another.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"

using namespace Morv;

namespace {

// Copies up to the written length, not the capacity, so spare bytes of a grown buffer never enter
// a comparison.
std::vector<uint8_t> bytesOf(const Q7MemoryStream& s) {
    return std::vector<uint8_t>(s.data(), s.data() + s.size());
}

// Runs f and returns the range its exception carries, after checking the place it names. Without
// an exception the test is marked failed and a default range comes back; ADD_FAILURE is used
// because gtest's fatal macros only work in functions returning void. Exceptions of other types
// pass through.
Q7RangeException::Range rangeOf(const std::function<void()>& f, const char16_t* where) {
    try {
        f();
    } catch (const Q7RangeException& e) {
        EXPECT_EQ(e.where().str(), where);
        return e.range();
    }
    ADD_FAILURE() << "no range exception";
    return {};
}

}  // namespace

TEST(Q7Stream, TypedValuesInBothByteOrders) {
    for (uint8_t order : {Q7Stream::LittleEndian, Q7Stream::BigEndian}) {
        Q7MemoryStream s(order);
        // The arguments, as the tests here show them: initial size, whether it may grow, maximum
        // size (0 for no limit), zero-fill of new bytes, and growth step (0 takes the initial
        // size). Starting at 4 bytes makes the 27 bytes written below cross several growths.
        s.init(4, true, 0, false, 0);
        s.writeInt8(-2);
        s.writeInt16(0x1234);
        s.writeInt32(0x12345678);
        s.writeInt64(0x0102030405060708LL);
        s.writeFloat32(1.0f);
        s.writeFloat64(-2.0);
        // The bytes of each integer differ from one another, so a wrong swap shows up. 1.0f is
        // 0x3F800000 and -2.0 is 0xC000000000000000, which puts their telling bytes last here and
        // first in the big-endian list.
        const std::vector<uint8_t> le = {0xFE, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 8, 7, 6, 5, 4, 3, 2, 1,
                                         0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0};
        const std::vector<uint8_t> be = {0xFE, 0x12, 0x34, 0x12, 0x34, 0x56, 0x78, 1, 2, 3, 4, 5, 6, 7, 8,
                                         0x3F, 0x80, 0x00, 0x00, 0xC0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(bytesOf(s), order == Q7Stream::LittleEndian ? le : be);
        s.seek(0);
        EXPECT_EQ(s.readInt8(), -2);
        EXPECT_EQ(s.readInt16(), 0x1234);
        EXPECT_EQ(s.readInt32(), 0x12345678);
        EXPECT_EQ(s.readInt64(), 0x0102030405060708LL);
        EXPECT_EQ(s.readFloat32(), 1.0f);
        EXPECT_EQ(s.readFloat64(), -2.0);
        EXPECT_EQ(s.available(), 0u);
    }
}

TEST(Q7Stream, ArraysInBothByteOrders) {
    const int16_t shorts[] = {1, -1};
    const int32_t ints[] = {0x01020304};
    const double doubles[] = {0.5, 4.0};
    for (uint8_t order : {Q7Stream::LittleEndian, Q7Stream::BigEndian}) {
        Q7MemoryStream s(order);
        s.init(8, true, 0, false, 0);
        s.writeInt16Array(shorts, 2);
        s.writeInt32Array(ints, 1);
        s.writeFloat64Array(doubles, 2);
        // Elements are swapped one by one, not the array as a block: the first short, 0x0001,
        // starts with 1 or 0. The two shorts take 4 bytes, so the int 0x01020304 begins at offset
        // 4 with 4 or 1.
        EXPECT_EQ(s.data()[0], order == Q7Stream::LittleEndian ? 1 : 0);
        EXPECT_EQ(s.data()[4], order == Q7Stream::LittleEndian ? 4 : 1);
        s.seek(0);
        int16_t shortsBack[2];
        int32_t intsBack[1];
        double doublesBack[2];
        s.readInt16Array(shortsBack, 2);
        s.readInt32Array(intsBack, 1);
        s.readFloat64Array(doublesBack, 2);
        EXPECT_EQ(0, memcmp(shorts, shortsBack, sizeof shorts));
        EXPECT_EQ(intsBack[0], ints[0]);
        EXPECT_EQ(doublesBack[1], 4.0);
    }
}

TEST(Q7MemoryStream, GrowsByWholeSteps) {
    // A request that fits changes nothing; otherwise the new capacity is (required / step + 1) *
    // step. With step 32, 33 gives (1 + 1) * 32 = 64, while 64 gives (2 + 1) * 32 = 96: an exact
    // multiple still gains a whole extra step.
    struct Case {
        uint32_t capacityBefore;
        uint32_t required;
        uint32_t capacityAfter;
    } cases[] = {{32, 33, 64}, {32, 64, 96}, {64, 64, 64}, {32, 32, 32}, {32, 1, 32}};
    for (const Case& c : cases) {
        Q7MemoryStream s;
        s.init(32, true, 0, false, 0);
        // One less than the wanted capacity, because asking for 64 itself would lead to 96.
        if (c.capacityBefore > 32) s.reallocIfNeeded(c.capacityBefore - 1);
        ASSERT_EQ(s.capacity(), c.capacityBefore);
        s.reallocIfNeeded(c.required);
        EXPECT_EQ(s.capacity(), c.capacityAfter) << c.required;
    }
    // A step given explicitly counts from zero, not from the initial size: 11 bytes with step 100
    // give 100, not 110.
    Q7MemoryStream stepped;
    stepped.init(10, true, 0, false, 100);
    stepped.fill(0xAA, 11);
    EXPECT_EQ(stepped.capacity(), 100u);
    EXPECT_EQ(stepped.size(), 11u);
}

// Growth keeps the whole old buffer, also bytes beyond the written length, and zero-fills only
// what is new when asked to.
TEST(Q7MemoryStream, GrowthKeepsTheWholeOldBuffer) {
    for (const bool zeroFill : {false, true}) {
        Q7MemoryStream s;
        s.init(8, true, 0, zeroFill, 0);
        s.fill(0x11, 2);
        s.data()[6] = 0x66;  // inside the capacity, behind the length
        // Step 8 gives (20000 / 8 + 1) * 8 = 20008, so the new bytes run from index 8 to 20007.
        // Without zero-fill their content is left open, and the test doesn't look at it.
        s.reallocIfNeeded(20000);
        ASSERT_EQ(s.capacity(), 20008u);
        EXPECT_EQ(s.data()[1], 0x11);
        EXPECT_EQ(s.data()[6], 0x66);
        EXPECT_EQ(s.size(), 2u);
        if (zeroFill) {
            EXPECT_EQ(s.data()[8], 0);
            EXPECT_EQ(s.data()[20007], 0);
        }
    }
}

// A stream made with size 0 has a buffer it cannot grow; releasing it frees the block (the
// leak checker of the sanitizer build watches this).
// A stream made by init owns its buffer even at size 0: it cannot grow without a step, and a
// copy of it gets a buffer of its own instead of sharing one that the original frees.
TEST(Q7MemoryStream, AnEmptyInitialSizeCannotGrowAndLeaksNothing) {
    Q7MemoryStream s;
    s.init(0, true, 0, false, 0);
    EXPECT_TRUE(s.isOpen());
    EXPECT_TRUE(s.ownsBuffer());
    EXPECT_THROW(s.writeInt8(1), Q7RangeException);
    {
        Q7MemoryStream copy(s);
        EXPECT_TRUE(copy.ownsBuffer());
        EXPECT_NE(copy.data(), s.data());
    }
    // A second init replaces the first setup, and its size of 4 makes the same stream writable.
    s.init(4, true, 0, false, 0);
    s.writeInt32(1);
    EXPECT_EQ(s.size(), 4u);
}

TEST(Q7MemoryStream, MaximumSizeCapsGrowth) {
    Q7MemoryStream s;
    s.init(64, true, 100, false, 0);
    // 65 bytes at step 64 would round up to 128; the maximum cuts that to 100.
    s.fill(1, 65);
    EXPECT_EQ(s.capacity(), 100u);
    s.seek(0);
    // The position is back at 0, so 101 bytes need a size of 101. The range reports the last valid
    // index, 99, as maximum and the size needed as value, not an index.
    const auto r = rangeOf([&] { s.fill(2, 101); }, u"MemoryStream::reallocIfNeeded()");
    EXPECT_EQ(r.minimum, 0);
    EXPECT_EQ(r.maximum, 99);
    EXPECT_EQ(r.value, 101);
    // A failed write leaves the stream as it was.
    EXPECT_EQ(s.capacity(), 100u);
    // Neither the length nor the first byte has changed, so the limit is checked before anything
    // is stored.
    EXPECT_EQ(s.size(), 65u);
    EXPECT_EQ(s.data()[0], 1);
}

TEST(Q7MemoryStream, CallersBufferAndNotGrowableStreamsRefuseToGrow) {
    uint8_t buffer[4] = {};
    Q7MemoryStream wrapped;
    wrapped.initWithBuffer(buffer, 4, 0);
    wrapped.writeInt32(7);
    EXPECT_EQ(buffer[0], 7);
    // The four bytes are used up, so one more needs size 5, while the maximum is the last index of
    // the caller's buffer, 3.
    const auto r = rangeOf([&] { wrapped.writeInt8(1); }, u"MemoryStream::reallocIfNeeded()");
    EXPECT_EQ(r.maximum, 3);
    EXPECT_EQ(r.value, 5);

    Q7MemoryStream fixed;
    fixed.init(2, false, 0, false, 0);
    EXPECT_THROW(fixed.writeInt32(1), Q7RangeException);

    Q7MemoryStream none;
    EXPECT_FALSE(none.isOpen());
    EXPECT_THROW(none.writeInt8(1), Q7RangeException);
}

// The bytes behind the written length are no data of the stream, even inside the buffer.
TEST(Q7MemoryStream, ReadsAreBoundedByTheWrittenLength) {
    Q7MemoryStream s;
    s.init(32, true, 0, true, 0);
    s.fill(9, 10);
    // The read ends at 6 + 4 = 10, exactly the written length, which is still allowed.
    s.seek(6);
    EXPECT_EQ(s.readInt32(), 0x09090909);
    s.seek(8);
    // From 8 the read would end at 12, beyond the length of 10 though well within the capacity of
    // 32. The maximum is the last written index, 9, and the failed read leaves the position alone.
    const auto r = rangeOf([&] { s.readInt32(); }, u"MemoryStream");
    EXPECT_EQ(r.minimum, 0);
    EXPECT_EQ(r.maximum, 9);
    EXPECT_EQ(r.value, 12);
    EXPECT_EQ(s.position(), 8u);
}

// A stream form cut by its last byte, in a buffer that still holds that byte behind the
// length (as a grown buffer holds whatever was there): every read of it fails, whatever the
// bytes behind the end.
class CutStream : public ::testing::Test {
protected:
    // A matching pair: read must consume all that write produces, or the cut byte would never be
    // reached and the expected exception would not come.
    struct Case {
        const char* name;
        std::function<void(Q7Stream&)> write;
        std::function<void(Q7Stream&)> read;
    };

    // The whole form lies in the buffer; the stream's length ends one byte short of it.
    void expectCutFails(const Case& c) {
        Q7MemoryStream whole;
        whole.init(64, true, 0, false, 0);
        c.write(whole);
        // Also guards the subtraction below: with an unsigned size of 0, taking 1 away would wrap
        // to a huge length.
        ASSERT_GT(whole.size(), 0u) << c.name;
        Q7MemoryStream cut;
        // Borrows the buffer of whole instead of copying it, so whole has to outlive cut.
        cut.initWithBuffer(whole.data(), whole.capacity(), whole.size() - 1);
        EXPECT_THROW(c.read(cut), Q7RangeException) << c.name;

        // The counter-check: the same read succeeds with the full length, so the failure above
        // comes from the missing byte alone.
        whole.seek(0);
        EXPECT_NO_THROW(c.read(whole)) << c.name;
    }
};

TEST_F(CutStream, EveryReadOfAFormCutByItsLastByteFails) {
    const double doubles[2] = {1.5, -2.25};
    const Case cases[] = {
        {"int8", [](Q7Stream& s) { s.writeInt8(7); }, [](Q7Stream& s) { s.readInt8(); }},
        {"int16", [](Q7Stream& s) { s.writeInt16(0x1234); }, [](Q7Stream& s) { s.readInt16(); }},
        {"int32 after int8",
         [](Q7Stream& s) {
             // Moves the int32 to offset 1, so its bound is tested from a position other than 0:
             // it ends at 5, and the cut length is 4.
             s.writeInt8(1);
             s.writeInt32(0x12345678);
         },
         [](Q7Stream& s) {
             s.readInt8();
             s.readInt32();
         }},
        {"int64", [](Q7Stream& s) { s.writeInt64(-5); }, [](Q7Stream& s) { s.readInt64(); }},
        {"float64 array", [&](Q7Stream& s) { s.writeFloat64Array(doubles, 2); },
         [](Q7Stream& s) {
             double values[2];
             s.readFloat64Array(values, 2);
         }},
        {"memory stream form",
         [](Q7Stream& s) {
             Q7MemoryStream inner;
             inner.init(8, true, 0, false, 0);
             inner.writeInt32(0x01020304);
             inner.write(s);
         },
         [](Q7Stream& s) {
             // Its 8 bytes already hold the 4 of the form, so the exception can only come from the
             // source being too short.
             Q7MemoryStream inner;
             inner.init(8, true, 0, false, 0);
             inner.read(s);
         }},
    };
    for (const Case& c : cases) expectCutFails(c);
}

TEST(Q7MemoryStream, HugeCountsFromDamagedDataDoNotWrap) {
    Q7MemoryStream s;
    s.init(16, true, 0, false, 0);
    // 8 + 0xFFFFFFF8 is 2^32, which wraps to 0 in 32 bits; a bounds check on that sum would let
    // the count through.
    s.seek(8);
    std::vector<uint8_t> sink(16);
    EXPECT_THROW(s.readBytes(sink.data(), 0xFFFFFFF8u), Q7RangeException);
    EXPECT_THROW(s.writeBytes(sink.data(), 0xFFFFFFF8u), Q7RangeException);

    // A stream form whose length claims 4 GiB must fail, not allocate it.
    Q7MemoryStream source;
    source.init(8, true, 0, false, 0);
    // Stored as four 0xFF bytes, which read as an unsigned length are 0xFFFFFFFF.
    source.writeInt32(-1);
    source.seek(0);
    Q7MemoryStream target;
    target.init(8, true, 64, false, 0);
    EXPECT_THROW(target.read(source), Q7RangeException);

    // A growable stream without a limit checks the count against the bytes left before it
    // grows: nothing is allocated for bytes that are not there.
    for (const uint32_t count : {0xFFFFFFFFu, 0x40000000u, 5u}) {
        SCOPED_TRACE(count);
        Q7MemoryStream form;
        form.init(16, true, 0, false, 0);
        form.writeInt32(static_cast<int32_t>(count));
        form.writeInt32(0x01020304);
        form.seek(0);
        Q7MemoryStream unlimited;
        unlimited.init(8, true, 0, false, 0);
        EXPECT_THROW(unlimited.read(form), Q7RangeException);
        EXPECT_EQ(unlimited.capacity(), 8u);
    }
}

TEST(Q7MemoryStream, ResetKeepsTheBuffer) {
    Q7MemoryStream s;
    s.init(16, true, 0, false, 0);
    s.fill(0, 1000);
    // Drops the length and position but, unlike a fresh stream, stays open.
    s.reset();
    EXPECT_EQ(s.size(), 0u);
    EXPECT_EQ(s.position(), 0u);
    EXPECT_TRUE(s.isOpen());
}

TEST(Q7MemoryStream, AssignmentCopiesOwnedAndSharesBorrowedBuffers) {
    Q7MemoryStream owner;
    owner.init(8, true, 0, false, 4);
    owner.writeInt32(0x11223344);
    Q7MemoryStream copy;
    copy = owner;
    EXPECT_NE(copy.data(), owner.data());
    EXPECT_EQ(copy.capacity(), owner.capacity());
    EXPECT_EQ(copy.size(), 4u);
    // The copy starts at 0 although the owner's position is 4 after its write, so it can be read
    // at once.
    EXPECT_EQ(copy.position(), 0u);
    EXPECT_EQ(copy.readInt32(), 0x11223344);

    uint8_t buffer[8] = {5};
    Q7MemoryStream borrowed;
    borrowed.initWithBuffer(buffer, 8, 1);
    Q7MemoryStream shared;
    shared = borrowed;
    // A borrowed buffer stays the caller's: both streams point at the same array, which must
    // outlive them.
    EXPECT_EQ(shared.data(), buffer);
    EXPECT_FALSE(shared.ownsBuffer());

    // Self-assignment through a reference: releasing the old buffer before copying would destroy
    // the very source.
    Q7MemoryStream& self = copy;
    copy = self;
    EXPECT_EQ(copy.size(), 4u);
}

TEST(Q7MemoryStream, StreamFormIsLengthThenBytes) {
    Q7MemoryStream inner;
    inner.init(4, true, 0, false, 0);
    inner.writeInt16(0x0A0B);
    Q7MemoryStream outer;
    outer.init(4, true, 0, false, 0);
    inner.write(outer);
    // The length is a 32-bit value, here little-endian, followed by the inner bytes just as they
    // lie in its buffer.
    EXPECT_EQ(bytesOf(outer), (std::vector<uint8_t>{2, 0, 0, 0, 0x0B, 0x0A}));
    outer.seek(0);
    Q7MemoryStream back;
    // One byte is too small for the two arriving, so read has to grow the target, and it leaves
    // the position at 0.
    back.init(1, true, 0, false, 0);
    back.read(outer);
    EXPECT_EQ(back.size(), 2u);
    EXPECT_EQ(back.position(), 0u);
    EXPECT_EQ(back.readInt16(), 0x0A0B);
}

TEST(Q7MemoryStream, SwapExchangesEverything) {
    // The two differ in byte order, buffer and length, so any member left out of the swap would
    // show; b was never initialised, which is why a ends up closed.
    Q7MemoryStream a(Q7Stream::BigEndian), b;
    a.init(4, true, 0, false, 0);
    a.writeInt8(1);
    a.swap(b);
    EXPECT_FALSE(a.isOpen());
    EXPECT_EQ(a.byteOrder(), Q7Stream::LittleEndian);
    EXPECT_EQ(b.byteOrder(), Q7Stream::BigEndian);
    EXPECT_EQ(b.size(), 1u);
}
