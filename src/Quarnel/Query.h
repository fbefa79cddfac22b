// The values that travel between callers, the manager, the agents and the SQL builders: a
// query with its ordered bound values, the typed result values, records and result sets, the
// text and raw result forms, and the callback of queued queries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Q7Foundation/Q7String.h"

namespace Morv {

// One value bound to a "?" placeholder. Copies share the bytes; the last owner frees them.
struct QueryValue {
    enum Kind : int32_t {
        Int32 = 1,
        Float32 = 2,
        Text = 3,  // UTF-8, length bytes
        Blob = 4,
        Float64 = 5,
        Int64 = 9,
        RowEnd = 10,  // no bytes: execute with the values bound so far, then bind a new row
    };

    QueryValue() = default;
    // Without bytes or with a count of 0 the value has no bytes and length 0.
    QueryValue(const void* bytes, uint32_t count, int32_t kind);
    void assign(const void* bytes, uint32_t count, int32_t kind);

    int32_t kind = 0;
    uint32_t length = 0;
    std::shared_ptr<uint8_t[]> bytes;
};

class Query {
public:
    Query() = default;
    explicit Query(const Q7String& text) : text(text) {}
    explicit Query(Q7String&& text) : text(std::move(text)) {}
    Query(const Query& other) = default;
    Query(Query&& other) noexcept;
    Query& operator=(const Query& other);
    Query& operator=(Query&& other) noexcept;
    virtual ~Query();

    void cleanup();
    bool isClean() const { return text.isEmpty() && values.empty(); }
    // Replace the text; every bound value goes.
    void setText(const Q7String& newText);
    void setText(Q7String&& newText);
    // Replace the text; value becomes the only bound value.
    void set(Q7String&& newText, const QueryValue& value);
    // Adds the text at the end, with no separator.
    void appendText(const Q7String& more);

    Q7String text;
    // In placeholder order.
    std::vector<QueryValue> values;
};

// A result value. value() points to the held value, or is null for DBNull.
class DBData {
public:
    enum Kind : int32_t { Int = 1, Float = 2, Text = 3, Blob = 4, Double = 5, Null = 6, WText = 7 };

    DBData(int32_t kind, int32_t size) : kind(kind), size(size) {}
    DBData(const DBData&) = delete;
    DBData& operator=(const DBData&) = delete;
    virtual ~DBData();
    virtual const void* value() const = 0;

    int32_t kind;
    int32_t size;
};

class DBInt : public DBData {
public:
    explicit DBInt(int64_t number) : DBData(Int, 8), number(number) {}
    const void* value() const override { return &number; }
    int64_t number;
};

// An engine's double is narrowed to single precision.
class DBFloat : public DBData {
public:
    explicit DBFloat(float number) : DBData(Float, 4), number(number) {}
    const void* value() const override { return &number; }
    float number;
};

class DBDouble : public DBData {
public:
    explicit DBDouble(double number) : DBData(Double, 8), number(number) {}
    const void* value() const override { return &number; }
    double number;
};

class DBNull : public DBData {
public:
    DBNull() : DBData(Null, 0) {}
    const void* value() const override { return nullptr; }
};

// Narrow text, NUL-terminated; size is the count + 1. At most count characters are copied
// (fewer when a NUL comes first) and a NUL stands at the count.
class DBText : public DBData {
public:
    DBText(const char* characters, uint32_t count);
    const void* value() const override { return m_characters.get(); }
    const char* text() const { return m_characters.get(); }

private:
    std::unique_ptr<char[]> m_characters;
};

class DBWText : public DBData {
public:
    DBWText(const char16_t* characters, uint32_t count);
    const void* value() const override { return m_characters.get(); }
    const char16_t* text() const { return m_characters.get(); }

private:
    std::unique_ptr<char16_t[]> m_characters;
};

// The array is always allocated, also for 0 bytes.
class DBBlob : public DBData {
public:
    DBBlob(const void* bytes, uint32_t count);
    const void* value() const override { return m_bytes.get(); }
    const uint8_t* bytes() const { return m_bytes.get(); }

private:
    std::unique_ptr<uint8_t[]> m_bytes;
};

// One row; its cells belong to the result set that holds it.
class DBRecord {
public:
    DBRecord() = default;
    DBRecord(const DBRecord&) = default;
    DBRecord& operator=(const DBRecord&) = default;
    virtual ~DBRecord();

    void add(DBData* data) { values.push_back(data); }
    // The cell's value, or an empty NUL-terminated text for a missing cell or value; never null.
    const void* valueAt(uint32_t index) const;
    // The cell as UTF-8 text (a blob by its size); empty for a missing cell or value.
    Q7String stringAt(uint32_t index) const;
    // The cell itself, or null.
    const DBData* dataAt(uint32_t index) const { return index < values.size() ? values[index] : nullptr; }

    std::vector<DBData*> values;
};

// The typed result of a query. It owns every value of every record.
class DBResultSet {
public:
    DBResultSet() = default;
    DBResultSet(const DBResultSet&) = delete;
    DBResultSet& operator=(const DBResultSet&) = delete;
    virtual ~DBResultSet();

    DBRecord* first();
    DBRecord* next();
    void clear();
    // clear without giving back the vector's storage; engines call it before refilling.
    void reset();

    int32_t cursor = 0;
    std::vector<DBRecord> records;

private:
    void deleteValues();
};

// The text result: rows of narrow strings, one per column, with an optional first row of
// column names.
struct StringResultSet {
    bool withColumnNames = false;
    std::vector<std::vector<std::string>> rows;
};

// The raw result: the engine's table of texts as sqlite3_get_table gives it (column names
// first, then the values row by row). Freeing it with sqlite3_free_table is the receiver's.
struct ResultTable {
    int32_t rowCount = 0;
    int32_t columnCount = 0;
    char** table = nullptr;
};

// What the caller of a queued query implements. Every call names the database index first.
class QueryCallback {
public:
    virtual ~QueryCallback();
    virtual void begin(int32_t index) = 0;
    virtual void succeeded(int32_t index) = 0;
    virtual void failed(int32_t index) = 0;
    // Interrupted (the agent's last error code 9).
    virtual void cancelled(int32_t index) = 0;
    // One row: a blob column's bytes or NUL-terminated UTF-8 text, null for SQL NULL, with the
    // column names and each value's size in bytes. False stops the query as an engine error.
    virtual bool onRow(int32_t index, int32_t columnCount, const char* const* values, const char* const* names,
                       const int32_t* sizes) = 0;
};

struct QueryCallbackInfo {
    int32_t index = 0;
    QueryCallback* callback = nullptr;
};

}  // namespace Morv
