/*
 * Checks what the exception types print, what a copy keeps, and what is left of an exception after
 * it has gone through a memory stream. The stream test pins the exact bytes first and then reads
 * the same bytes back.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"

using namespace Morv;

TEST(Q7Exception, TextForms) {
    EXPECT_EQ(Q7Exception(u"Q7Archive::open()", 6).toString().str(), u"\"Q7Archive::open()\", 6, 0x0");
    // The record is given as minimum, maximum, value, so {0, 4, 5} prints as 5 in [0, 4].
    EXPECT_EQ(Q7RangeException(u"Q7String::at()", {0, 4, 5}).toString().str(), u"\"Q7String::at()\", 5 in [0, 4]");
    EXPECT_EQ(Q7BadAllocException(u"Q7MemoryStream::init()", 1024).toString().str(),
              u"\"Q7MemoryStream::init()\", allocSize=1024");
    EXPECT_EQ(Q7BadCastException(u"Q7String::toInt8()").toString().str(), u"\"Q7String::toInt8()\", 0, 0x0");
}

TEST(Q7Exception, CopiesOwnTheirRecords) {
    std::unique_ptr<Q7RangeException> original(new Q7RangeException(u"w()", {1, 9, 10}));
    const Q7RangeException copy(*original);
    original.reset();
    // detail() must point into the copy itself, since the original and its record are gone by now.
    EXPECT_EQ(copy.detail(), &copy.range());
    EXPECT_EQ(copy.toString().str(), u"\"w()\", 10 in [1, 9]");

    std::unique_ptr<Q7BadAllocException> alloc(new Q7BadAllocException(u"a()", 77));
    const Q7BadAllocException allocCopy(*alloc);
    alloc.reset();
    EXPECT_EQ(allocCopy.toString().str(), u"\"a()\", allocSize=77");
}

TEST(Q7Exception, StreamFormCarriesWhereAndCodeOnly) {
    Q7MemoryStream stream;
    stream.init(8, true, 0, false, 0);
    Q7RangeException(u"Q7String::at()", {0, 4, 5}).write(stream);
    Q7Exception(u"x", -2).write(stream);
    // Length 14 in two bytes, 14 characters of one byte each, then code 0 in four bytes; the range
    // {0, 4, 5} is not written.
    const uint8_t expected[] = {14, 0, 'Q', '7', 'S', 't', 'r', 'i', 'n', 'g', ':', ':', 'a', 't', '(', ')',
                                0, 0, 0, 0, 1, 0, 'x', 0xFE, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(stream.size(), sizeof expected);
    EXPECT_EQ(0, memcmp(stream.data(), expected, sizeof expected));

    stream.seek(0);
    Q7Exception a, b;
    a.read(stream);
    b.read(stream);
    EXPECT_EQ(a.where().str(), u"Q7String::at()");
    EXPECT_EQ(a.code(), 0);
    EXPECT_EQ(a.detail(), nullptr);
    EXPECT_EQ(b.code(), -2);
}
