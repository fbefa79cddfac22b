/*
 * Keeps the values that go into a statement and the typed cells that come back. Bound bytes are
 * copied once into a shared buffer, so copies of a query share its blobs, and replacing the text
 * drops the values because they fit only the placeholders of that text. Result cells are plain
 * pointers that records merely carry; the result set frees them, so a record copied out of it must
 * not be read after clear or reset.
 */
#include "Quarnel/Query.h"

#include <cstring>

namespace Morv {

QueryValue::QueryValue(const void* bytes, uint32_t count, int32_t kind) {
    assign(bytes, count, kind);
}

// The new buffer is filled before the old one is let go, so data may point into this value's own
// bytes. Earlier copies keep the old buffer. The kind is stored even without bytes, which lets
// RowEnd travel as a bare marker.
void QueryValue::assign(const void* data, uint32_t count, int32_t newKind) {
    kind = newKind;
    if (data != nullptr && count != 0) {
        std::shared_ptr<uint8_t[]> copy(new uint8_t[count]());
        std::memcpy(copy.get(), data, count);
        bytes = std::move(copy);
        length = count;
    } else {
        bytes.reset();
        length = 0;
    }
}

Query::Query(Query&& other) noexcept : text(std::move(other.text)), values(std::move(other.values)) {
    other.values.clear();
}

Query& Query::operator=(const Query& other) {
    if (this != &other) {
        text = other.text;
        values = other.values;
    }
    return *this;
}

Query& Query::operator=(Query&& other) noexcept {
    if (this != &other) {
        text = std::move(other.text);
        values = std::move(other.values);
        other.values.clear();
    }
    return *this;
}

Query::~Query() = default;

void Query::cleanup() {
    text.clear();
    values.clear();
}

void Query::setText(const Q7String& newText) {
    text = newText;
    values.clear();
}

void Query::setText(Q7String&& newText) {
    text = std::move(newText);
    values.clear();
}

void Query::set(Q7String&& newText, const QueryValue& value) {
    text = std::move(newText);
    values.clear();
    values.push_back(value);
}

void Query::appendText(const Q7String& more) {
    text.append(more);
}

DBData::~DBData() = default;

DBText::DBText(const char* characters, uint32_t count) : DBData(Text, static_cast<int32_t>(count + 1)) {
    m_characters.reset(new char[static_cast<size_t>(count) + 1]());
    if (characters != nullptr) std::strncpy(m_characters.get(), characters, count);
    m_characters[count] = 0;
}

DBWText::DBWText(const char16_t* characters, uint32_t count) : DBData(WText, static_cast<int32_t>(count + 1)) {
    m_characters.reset(new char16_t[static_cast<size_t>(count) + 1]());
    if (characters != nullptr) {
        for (uint32_t i = 0; i < count && characters[i] != 0; ++i) m_characters[i] = characters[i];
    }
    m_characters[count] = 0;
}

// A count of 0 still yields a non-null pointer, so an empty blob stays distinct from DBNull, whose
// value() is null.
DBBlob::DBBlob(const void* bytes, uint32_t count) : DBData(Blob, static_cast<int32_t>(count)) {
    m_bytes.reset(new uint8_t[count]);
    if (bytes != nullptr && count != 0) std::memcpy(m_bytes.get(), bytes, count);
}

DBRecord::~DBRecord() = default;

const void* DBRecord::valueAt(uint32_t index) const {
    static const char empty[1] = {0};
    const DBData* data = dataAt(index);
    if (data == nullptr || data->value() == nullptr) return empty;
    return data->value();
}

// Numbers are not formatted: their raw bytes are decoded, so a DBInt of 65 on a little-endian
// machine gives "A", not "65".
Q7String DBRecord::stringAt(uint32_t index) const {
    Q7String text;
    const DBData* data = dataAt(index);
    if (data == nullptr || data->value() == nullptr) return text;
    const char* bytes = static_cast<const char*>(data->value());
    switch (data->kind) {
    case DBData::Blob:
        text.decode(bytes, static_cast<uint32_t>(data->size), *utf8Locale);
        break;
    case DBData::WText:
        text = Q7String(static_cast<const char16_t*>(data->value()));
        break;
    default:
        // Texts end at their NUL; the bytes of a number are never read past its size.
        text.decode(bytes, static_cast<uint32_t>(strnlen(bytes, static_cast<size_t>(data->size))), *utf8Locale);
        break;
    }
    return text;
}

DBResultSet::~DBResultSet() {
    clear();
}

DBRecord* DBResultSet::first() {
    cursor = 0;
    return records.empty() ? nullptr : &records[0];
}

// At the last record the cursor stays put, so further calls keep returning null: with 3 records
// and cursor 2, following is 3. Without first() on a fresh set, iteration starts at the second
// record.
DBRecord* DBResultSet::next() {
    const size_t following = static_cast<size_t>(cursor) + 1;
    if (cursor < 0 || following >= records.size()) return nullptr;
    cursor = static_cast<int32_t>(following);
    return &records[following];
}

// Emptying each record after the deletes keeps a second pass from freeing the same cells again.
void DBResultSet::deleteValues() {
    for (DBRecord& record : records) {
        for (DBData* data : record.values) {
            if (data != nullptr && data->kind >= DBData::Int && data->kind <= DBData::WText) delete data;
        }
        record.values.clear();
    }
}

void DBResultSet::clear() {
    deleteValues();
    records.clear();
    records.shrink_to_fit();
    cursor = 0;
}

void DBResultSet::reset() {
    deleteValues();
    records.clear();
    cursor = 0;
}

QueryCallback::~QueryCallback() = default;

}  // namespace Morv
