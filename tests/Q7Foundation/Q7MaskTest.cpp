// Masks in both archive kinds and the stream, rebuilt by their type code; the per-thread
// random engine.
#include <gtest/gtest.h>

#include <cerrno>
#include <latch>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>

#include "Q7Foundation/Q7Mask.h"
#include "Q7Foundation/Q7Random.h"
#include "RecordTestSupport.h"

namespace Morv {
namespace {

using namespace testing;

// Checks the exact bytes of masks in each stored form and how they are rebuilt, then how each
// thread gets its random engine. Two sample masks, one with 32-bit fields and one with 64-bit
// fields, are written, compared with hand-built bytes, read back, cloned, reset and rebuilt
// through unarchiveMask. The engine tests swap the seed source through random_source::exchange and
// run on fresh threads, because a thread that already has a seeded engine does not draw again.
Q7RectangleMask gateMask() {
    Q7RectangleMask mask;
    mask.Name = u"Gate";
    mask.Left = 1;
    mask.Top = 2;
    mask.Width = 640;
    mask.Height = 0xFFFFFFFFu;
    return mask;
}

// The values sit where a narrowing or a wrong sign would show: a negative Left, the smallest
// int64, a Width of 2^40 that does not fit 32 bits, and the largest uint64. The name has 6
// characters but takes 7 bytes in UTF-8, so a length counted in characters differs from one
// counted in bytes.
Q7RectangleMask64 wideMask() {
    Q7RectangleMask64 mask;
    mask.Name = u"Zone ü";
    mask.Left = -5;
    mask.Top = INT64_MIN;
    mask.Width = uint64_t{1} << 40;
    mask.Height = UINT64_MAX;
    return mask;
}

TEST(Q7Mask, DefaultsCarryTheirTypeCodeAnEmptyNameAndAZeroRectangle) {
    const Q7RectangleMask narrow;
    EXPECT_EQ(narrow.Type, 0);
    EXPECT_TRUE(narrow.Name.isEmpty());
    EXPECT_EQ(narrow.Left + narrow.Top + narrow.Width + narrow.Height, 0u);
    const Q7RectangleMask64 wide;
    EXPECT_EQ(wide.Type, 1);
    EXPECT_TRUE(wide.Name.isEmpty());
    EXPECT_EQ(wide.Left, 0);
    EXPECT_EQ(wide.Width + wide.Height, 0u);
    // A plain mask starts with 255, a code that unarchiveMask maps to no class.
    EXPECT_EQ(Q7Mask().Type, 255);
    EXPECT_EQ(narrow.hash(), 0u);
    EXPECT_TRUE(narrow.toString().isEmpty());
}

TEST(Q7Mask, ArchiveFormIsTypeNameAndFourValuesByteForByte) {
    // Keys are not in ascending order: the type code under 200 comes first, then the name under 5,
    // then Left, Top, Width and Height under 1 to 4. Changing a key, a value type or the order of
    // the writes breaks this comparison, even if the new form still reads back.
    const Bytes expected = handArchive({
        scalarItem<uint8_t>(200, 0),
        stringItem(5, "Gate"),
        scalarItem<uint32_t>(1, 1),
        scalarItem<uint32_t>(2, 2),
        scalarItem<uint32_t>(3, 640),
        scalarItem<uint32_t>(4, 0xFFFFFFFFu),
    });
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { gateMask().archive(a); }), expected);

    // The keys are the same as in the narrow form, but the type code is 1, Left and Top are
    // signed, and Width and Height are unsigned. C3 BC is the UTF-8 form of the last letter of the
    // name.
    const Bytes expected64 = handArchive({
        scalarItem<uint8_t>(200, 1),
        stringItem(5, "Zone \xC3\xBC"),
        scalarItem<int64_t>(1, -5),
        scalarItem<int64_t>(2, INT64_MIN),
        scalarItem<uint64_t>(3, uint64_t{1} << 40),
        scalarItem<uint64_t>(4, UINT64_MAX),
    });
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { wideMask().archive(a); }), expected64);
}

TEST(Q7Mask, StreamFormIsTypeNameAndTheValuesAtTheirWidth) {
    // 1 + (2 + 4) + 16 and 1 + (2 + 7) + 32.
    const Bytes narrow = streamBytes(gateMask());
    // The name is preceded by its length in two bytes, low byte first, and has no terminator. The
    // numbers are little-endian as well: 640 is 0x280 and so appears as 0x80, 2, 0, 0.
    const Bytes expected{0, 4, 0, 'G', 'a', 't', 'e', 1, 0, 0, 0, 2, 0, 0, 0, 0x80, 2, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(narrow, expected);
    EXPECT_EQ(streamBytes(wideMask()).size(), 1u + 2u + 7u + 32u);
}

TEST(Q7Mask, EveryFormReadsBack) {
    expectRoundTrips(gateMask());
    expectRoundTrips(wideMask());
    expectRoundTrips(Q7RectangleMask());
}

TEST(Q7Mask, AbsentItemsLeaveTheirFields) {
    Q7RectangleMask mask = gateMask();
    // The archive holds key 3 alone, so Width goes from 640 to 7 while the name and the other
    // three values must stay as gateMask set them.
    readArchive(handArchive({scalarItem<uint32_t>(3, 7)}), [&](Q7Archive& a) { mask.unarchive(a); });
    Q7RectangleMask expected = gateMask();
    expected.Width = 7;
    EXPECT_TRUE(mask == expected);
}

TEST(Q7Mask, CloneMakesTheSameClassWithEveryField) {
    const Q7RectangleMask64 original = wideMask();
    // Cloning through a base reference shows that the call reaches the derived class. The caller
    // owns the returned object, hence the unique_ptr.
    std::unique_ptr<Q7Object> copy(static_cast<const Q7Object&>(original).clone());
    auto* wide = dynamic_cast<Q7RectangleMask64*>(copy.get());
    ASSERT_NE(wide, nullptr);
    EXPECT_TRUE(*wide == original);

    Q7Mask plain(7);
    plain.Name = u"n";
    std::unique_ptr<Q7Object> plainCopy(plain.clone());
    auto* mask = dynamic_cast<Q7Mask*>(plainCopy.get());
    ASSERT_NE(mask, nullptr);
    // The dynamic_cast above would accept a derived class too; typeid demands exactly Q7Mask.
    EXPECT_EQ(typeid(*mask), typeid(Q7Mask));
    EXPECT_TRUE(*mask == plain);
}

TEST(Q7Mask, ResetZeroesTheRectangleAndKeepsTypeAndName) {
    Q7RectangleMask narrow = gateMask();
    // The reset goes through the base type, so it must be dispatched to the rectangle class to
    // clear its four values.
    Q7Mask& asMask = narrow;
    asMask.reset();
    EXPECT_EQ(narrow.Type, 0);
    EXPECT_EQ(narrow.Name, Q7String(u"Gate"));
    EXPECT_EQ(narrow.Left + narrow.Top + narrow.Width + narrow.Height, 0u);
    Q7RectangleMask64 wide = wideMask();
    wide.reset();
    EXPECT_EQ(wide.Left, 0);
    EXPECT_EQ(wide.Top, 0);
    EXPECT_EQ(wide.Width + wide.Height, 0u);
    EXPECT_EQ(wide.Name, Q7String(u"Zone ü"));
    Q7Mask plain(7);
    plain.reset();
    EXPECT_EQ(plain.Type, 7);
}

// unarchiveMask over both archive kinds.
class UnarchiveMask : public ::testing::TestWithParam<bool> {
protected:
    // Writes with fill into the archive kind chosen by the test parameter (true for XML, false for
    // binary), then reads it back and looks for a mask under key. The pointer that unarchiveMask
    // returns belongs to the caller; a null one leaves the result empty.
    std::unique_ptr<Q7Mask> rebuild(const std::function<void(Q7Archive&)>& fill, uint8_t key) {
        std::unique_ptr<Q7Mask> result;
        const auto read = [&](Q7Archive& a) { result.reset(Q7Mask::unarchiveMask(a, key)); };
        if (GetParam()) readXml(writeXml([&](Q7XmlArchive& a) { fill(a); }), read);
        else readArchive(archiveBytes(fill), read);
        return result;
    }
};

TEST_P(UnarchiveMask, RebuildsTheClassItsTypeCodeNames) {
    const auto wide = rebuild([](Q7Archive& a) { a.writeObject(9, wideMask(), u"Mask"); }, 9);
    auto* mask64 = dynamic_cast<Q7RectangleMask64*>(wide.get());
    ASSERT_NE(mask64, nullptr);
    EXPECT_TRUE(*mask64 == wideMask());

    const auto narrow = rebuild([](Q7Archive& a) { a.writeObject(9, gateMask(), u"Mask"); }, 9);
    auto* mask32 = dynamic_cast<Q7RectangleMask*>(narrow.get());
    ASSERT_NE(mask32, nullptr);
    EXPECT_TRUE(*mask32 == gateMask());
}

TEST_P(UnarchiveMask, UnknownOrMissingCodesAndAbsentItemsGiveNull) {
    // Neither 7 nor 255 names a class, so there is nothing to build although the item itself is
    // well formed.
    EXPECT_EQ(rebuild([](Q7Archive& a) { a.writeObject(9, Q7Mask(7), u"Mask"); }, 9), nullptr);
    EXPECT_EQ(rebuild([](Q7Archive& a) { a.writeObject(9, Q7Mask(255), u"Mask"); }, 9), nullptr);
    // An item without a type code: the probe keeps 255.
    EXPECT_EQ(rebuild([](Q7Archive& a) { a.writeObject(9, Q7String(u"x"), u"Mask"); }, 9), nullptr);
    // The mask is stored under 9 and asked for under 8.
    EXPECT_EQ(rebuild([](Q7Archive& a) { a.writeObject(9, gateMask(), u"Mask"); }, 8), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothArchives, UnarchiveMask, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Xml" : "Binary"; });

TEST(Q7Mask, ADamagedItemGivesNullAndTheCallerReadsOn) {
    // The type code at key 200 is stored as a UINT32: its read fails inside the item's group.
    const Bytes bytes = handArchive({
        groupItem(9, {scalarItem<uint32_t>(200, 0)}),
        scalarItem<int32_t>(10, 42),
    });
    readArchive(bytes, [](Q7Archive& a) {
        EXPECT_EQ(Q7Mask::unarchiveMask(a, 9), nullptr);
        // A path of one entry shows that the item's group was left again despite the failed read.
        // Otherwise the lookup of key 10 below would search inside the damaged group.
        EXPECT_EQ(a.path().size(), 1u);
        int32_t after = 0;
        EXPECT_TRUE(a.read<int32_t>(10, after));
        EXPECT_EQ(after, 42);
    });
    // A value of the rectangle with a wrong size.
    const Bytes badValue = handArchive({groupItem(9, {scalarItem<uint8_t>(200, 0), scalarItem<uint16_t>(1, 3)})});
    // The type code is readable here and selects the narrow class, but Left is stored in 16 bits
    // instead of 32. The half-read mask must not be handed out.
    readArchive(badValue, [](Q7Archive& a) { EXPECT_EQ(Q7Mask::unarchiveMask(a, 9), nullptr); });
}

TEST(Q7Mask, ATruncatedStreamThrowsTheStreamError) {
    Bytes bytes = streamBytes(gateMask());
    // The narrow form has 23 bytes. Cutting it to 20 leaves a single byte of Height, so all
    // earlier fields still read and the last one fails.
    bytes.resize(bytes.size() - 3);
    Q7RectangleMask mask;
    EXPECT_THROW(readStream(bytes, mask), Q7RangeException);
}

// ---- The per-thread random engine ----

// A source of seeds that counts its draws and gives a fixed value, or fails.
struct FakeSource {
    // Atomic because test threads draw while the test's own thread reads or sets these. Being
    // static, they outlive a test, which is why SetUp resets them.
    static inline std::atomic<int> draws{0};
    static inline std::atomic<bool> failing{false};
    // Returns 0 on success or an error number, in which case the value is left unwritten. A failed
    // draw is counted too.
    static int draw(unsigned int* value) {
        ++draws;
        if (failing) return EIO;
        *value = 20240501u;
        return 0;
    }
};

class ThreadRandomEngine : public ::testing::Test {
protected:
    void SetUp() override {
        FakeSource::draws = 0;
        FakeSource::failing = false;
    }
    void TearDown() override { random_source::exchange(m_previous); }
    // Replaces the m_previous stored at construction with the source that the fake displaces,
    // which is what TearDown then puts back.
    void useFake() { m_previous = random_source::exchange(&FakeSource::draw); }

    // This initializer runs before SetUp and already exchanges the source for null. A test that
    // does not call useFake, such as the platform one below, runs with that null in place.
    random_source::Draw m_previous = random_source::exchange(nullptr);
};

TEST_F(ThreadRandomEngine, OneThreadGetsOneEngineSeededOnceFromTheSource) {
    useFake();
    std::thread([] {
        std::mt19937& first = threadRandomEngine();
        std::mt19937& second = threadRandomEngine();
        EXPECT_EQ(&first, &second);
        EXPECT_EQ(FakeSource::draws.load(), 1);
        // The standard seeding from one value.
        std::mt19937 expected(20240501u);
        EXPECT_EQ(first(), expected());
        // This is the second number of the sequence. Asking for the engine again must go on where
        // the first reference stopped; a reseeded engine would repeat the first number.
        EXPECT_EQ(threadRandomEngine()(), expected());
        EXPECT_EQ(FakeSource::draws.load(), 1);
    }).join();
}

TEST_F(ThreadRandomEngine, TwoLiveThreadsNeverShareAnEngine) {
    useFake();
    std::latch bothSeeded(2);
    std::mt19937* engines[2] = {nullptr, nullptr};
    uint32_t firstDraws[2] = {0, 0};
    const auto run = [&](int i) {
        engines[i] = &threadRandomEngine();
        // Each thread writes only its own slots, and they are read after both joins, so the arrays
        // need no lock.
        firstDraws[i] = (*engines[i])();
        // Both threads hold their engines at the same time, so their storage cannot be reused.
        bothSeeded.arrive_and_wait();
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    EXPECT_NE(engines[0], engines[1]);
    EXPECT_EQ(FakeSource::draws.load(), 2);
    // Same seed, separate state: each advanced only its own engine.
    EXPECT_EQ(firstDraws[0], firstDraws[1]);
}

TEST_F(ThreadRandomEngine, AFailedDrawThrowsAndTheNextCallDrawsAgain) {
    useFake();
    FakeSource::failing = true;
    std::thread([] {
        try {
            threadRandomEngine();
            // Reached only when the call above did not throw.
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "invalid random_device value");
        }
        FakeSource::failing = false;
        std::mt19937 expected(20240501u);
        EXPECT_EQ(threadRandomEngine()(), expected());
        // One failed and one successful draw make two. The failure must not leave the thread with
        // an engine that counts as seeded.
        EXPECT_EQ(FakeSource::draws.load(), 2);
    }).join();
}

TEST_F(ThreadRandomEngine, ThePlatformSourceSeedsEachThreadDifferently) {
    std::latch bothSeeded(2);
    // Each thread keeps two 32-bit numbers, which together form the 64-bit prefix compared below.
    uint32_t values[2][2] = {};
    const auto run = [&](int i) {
        std::mt19937& engine = threadRandomEngine();
        values[i][0] = engine();
        values[i][1] = engine();
        bothSeeded.arrive_and_wait();
    };
    std::thread a(run, 0), b(run, 1);
    a.join();
    b.join();
    // Two 64-bit prefixes of independently seeded engines agree with probability 2^-32.
    EXPECT_FALSE(values[0][0] == values[1][0] && values[0][1] == values[1][1]);
}

}  // namespace
}  // namespace Morv
