/*
 * Checks, without any database, the containers that carry SQL text and bound values towards an
 * engine and typed cells back. The query tests follow a value's byte array through copy, move,
 * text replacement and cleanup, and count who holds it. The record tests build cells of kinds 1 to
 * 7, read them as raw pointers or strings, and step a result set's cursor. Kinds are compared with
 * plain numbers, so renumbering an enumerator fails here.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Quarnel/Query.h"

using namespace Morv;

TEST(QueryValueTest, CopiesTheBytesOrHasNone) {
    const uint8_t bytes[3] = {1, 2, 3};
    QueryValue value(bytes, 3, QueryValue::Blob);
    EXPECT_EQ(value.kind, 4);
    ASSERT_EQ(value.length, 3u);
    EXPECT_EQ(std::memcmp(value.bytes.get(), bytes, 3), 0);
    EXPECT_NE(value.bytes.get(), bytes);
    // A null pointer with length 5 and a real pointer with length 0 both end as length 0 without
    // an array, so length and bytes agree. The kind is kept even then, which lets an empty value
    // serve as a marker such as RowEnd.
    for (const QueryValue& none : {QueryValue(nullptr, 5, QueryValue::Text), QueryValue(bytes, 0, 77)}) {
        EXPECT_EQ(none.length, 0u);
        EXPECT_EQ(none.bytes, nullptr);
    }
    EXPECT_EQ(QueryValue(nullptr, 0, 77).kind, 77);
    value.assign(nullptr, 0, QueryValue::RowEnd);
    EXPECT_EQ(value.kind, 10);
    EXPECT_EQ(value.length, 0u);
    EXPECT_EQ(value.bytes, nullptr);
}

TEST(QueryTest, CopiesShareTheBytesOfTheirValues) {
    std::vector<uint8_t> blob(1000, 0xAB);
    std::weak_ptr<uint8_t[]> watch;
    {
        auto copy = std::make_unique<Query>();
        {
            Query query(Q7String(u"INSERT INTO T VALUES (?);"));
            query.values.push_back(QueryValue(blob.data(), 1000, QueryValue::Blob));
            // A weak pointer does not hold the array, so the count of 2 below is exactly the query
            // and its copy.
            watch = query.values[0].bytes;
            *copy = query;
            EXPECT_EQ(copy->values[0].bytes.get(), query.values[0].bytes.get());
            EXPECT_EQ(watch.use_count(), 2);
        }
        // The array lives on with the last holder.
        EXPECT_FALSE(watch.expired());
        EXPECT_EQ(copy->values[0].bytes[999], 0xAB);
    }
    EXPECT_TRUE(watch.expired());
}

TEST(QueryTest, TextAndValueOperations) {
    const uint8_t one[4] = {1, 0, 0, 0};
    Query query;
    EXPECT_TRUE(query.isClean());
    query.appendText(Q7String(u"SELECT 1"));
    query.appendText(Q7String(u";"));
    EXPECT_EQ(query.text.str(), u"SELECT 1;");
    EXPECT_FALSE(query.isClean());
    query.values.push_back(QueryValue(one, 4, QueryValue::Int32));
    // A new text drops the bound values, which belonged to the old text's placeholders; set
    // replaces both in one step.
    query.setText(Q7String(u"X"));
    EXPECT_TRUE(query.values.empty());
    query.set(Q7String(u"Y ?"), QueryValue(one, 4, QueryValue::Int32));
    ASSERT_EQ(query.values.size(), 1u);
    EXPECT_EQ(query.text.str(), u"Y ?");
    // Assigning a query to itself must keep its values; a copy that cleared its target first would
    // lose them.
    query = query;
    EXPECT_EQ(query.values.size(), 1u);
    Query moved(std::move(query));
    EXPECT_EQ(moved.values.size(), 1u);
    EXPECT_TRUE(query.values.empty());
    moved.cleanup();
    EXPECT_TRUE(moved.isClean());
    // A text only, or values only, is not clean.
    Query valuesOnly;
    valuesOnly.values.push_back(QueryValue());
    EXPECT_FALSE(valuesOnly.isClean());
}

TEST(DBDataTest, KindsSizesAndValues) {
    DBInt i(-5);
    DBFloat f(1.5f);
    DBDouble d(2.25);
    DBNull n;
    EXPECT_EQ(i.kind, 1);
    EXPECT_EQ(i.size, 8);
    EXPECT_EQ(*static_cast<const int64_t*>(i.value()), -5);
    EXPECT_EQ(f.kind, 2);
    EXPECT_EQ(f.size, 4);
    EXPECT_EQ(*static_cast<const float*>(f.value()), 1.5f);
    EXPECT_EQ(d.kind, 5);
    EXPECT_EQ(d.size, 8);
    EXPECT_EQ(n.kind, 6);
    EXPECT_EQ(n.size, 0);
    EXPECT_EQ(n.value(), nullptr);

    DBText text("0123456789", 10);
    EXPECT_EQ(text.kind, 3);
    // The size counts the closing NUL: 10 characters give 11.
    EXPECT_EQ(text.size, 11);
    EXPECT_EQ(text.text()[10], 0);
    EXPECT_STREQ(text.text(), "0123456789");
    // At most the count is copied, fewer when a NUL comes first; the NUL stands at the count.
    DBText cut("abcdef", 3);
    EXPECT_STREQ(cut.text(), "abc");
    // The size follows the count given, 5 + 1 = 6, although only "ab" is copied.
    DBText early("ab\0cd", 5);
    EXPECT_EQ(early.size, 6);
    EXPECT_STREQ(early.text(), "ab");
    EXPECT_EQ(early.text()[5], 0);

    DBWText wide(u"h\u00e9llo", 5);
    EXPECT_EQ(wide.kind, 7);
    // Wide sizes count char16_t units, not bytes: 5 + 1 = 6.
    EXPECT_EQ(wide.size, 6);
    EXPECT_EQ(std::u16string(wide.text()), u"h\u00e9llo");

    DBBlob empty(nullptr, 0);
    EXPECT_EQ(empty.kind, 4);
    EXPECT_EQ(empty.size, 0);
    EXPECT_NE(empty.value(), nullptr);
    const uint8_t raw[2] = {0, 0xFF};
    DBBlob blob(raw, 2);
    EXPECT_EQ(std::memcmp(blob.bytes(), raw, 2), 0);
}

TEST(DBRecordTest, ValueAtAndStringAtNeverFailOnMissingCells) {
    DBResultSet set;
    DBRecord record;
    record.add(new DBText("caf\xc3\xa9", 5));
    record.add(new DBBlob("x\0y", 3));
    record.add(new DBNull());
    // A null cell still takes its index, so the number added next is read at 4.
    record.add(nullptr);
    record.add(new DBInt(0x0101010101010101LL));
    record.add(new DBWText(u"wide", 4));
    set.records.push_back(record);
    const DBRecord& r = set.records[0];
    EXPECT_EQ(r.stringAt(0).str(), u"caf\u00e9");
    EXPECT_EQ(r.stringAt(1).str(), std::u16string(u"x\0y", 3));
    // A null value, a null cell and an index past the end all read as an empty string, so callers
    // need no null check.
    for (uint32_t missing : {2u, 3u, 99u}) {
        EXPECT_EQ(r.stringAt(missing).str(), u"");
        ASSERT_NE(r.valueAt(missing), nullptr);
        EXPECT_STREQ(static_cast<const char*>(r.valueAt(missing)), "");
    }
    EXPECT_STREQ(static_cast<const char*>(r.valueAt(0)), "caf\xc3\xa9");
    // A number's bytes are never read past its size, even without a zero among them.
    EXPECT_EQ(r.stringAt(4).length(), 8u);
    EXPECT_EQ(r.stringAt(5).str(), u"wide");
}

TEST(DBResultSetTest, CursorClearAndReset) {
    DBResultSet set;
    EXPECT_EQ(set.first(), nullptr);
    EXPECT_EQ(set.next(), nullptr);
    for (int i = 0; i < 3; ++i) {
        DBRecord record;
        record.add(new DBInt(i));
        set.records.push_back(record);
    }
    ASSERT_EQ(set.first(), &set.records[0]);
    EXPECT_EQ(set.next(), &set.records[1]);
    EXPECT_EQ(set.next(), &set.records[2]);
    EXPECT_EQ(set.next(), nullptr);
    // Running off the end leaves the cursor on the last index, 2, not on 3.
    EXPECT_EQ(set.cursor, 2);
    // The reserved 10 tells the two calls apart: reset keeps the storage, clear gives it up.
    set.records.reserve(10);
    set.reset();
    EXPECT_TRUE(set.records.empty());
    EXPECT_GE(set.records.capacity(), 10u);
    EXPECT_EQ(set.cursor, 0);
    DBRecord again;
    again.add(new DBText("a", 1));
    set.records.push_back(again);
    set.clear();
    EXPECT_EQ(set.records.capacity(), 0u);
    EXPECT_EQ(set.first(), nullptr);
}
