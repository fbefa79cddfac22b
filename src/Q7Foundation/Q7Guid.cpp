/*
 * Turns three kinds of identity into text, archive items and stream bytes, and back. Text goes
 * through one shared hexadecimal scanner and one bounded formatter. MORVGUID adds a level to a
 * GUIDWrapper, and its null value, which default construction copies, shrinks to one byte in a
 * stream. GUIDWrapper keeps its hash beside the GUID, with 0 for not yet computed, so code that
 * changes the GUID must renew the hash too. Q7Uuid stands apart as sixteen plain bytes.
 */
#include "Q7Foundation/Q7Guid.h"

#include <cstring>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Stream.h"
#include <corecrt_wstdio.h>

namespace Morv {

namespace {

// One hexadecimal field of at most maxDigits digits, after optional blanks, as the C
// library's scanning reads it; false when no digit is there.
bool scanHex(const char16_t*& p, int maxDigits, uint32_t& value) {
    while (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r') ++p;
    uint32_t result = 0;
    int digits = 0;
    for (; digits < maxDigits; ++digits, ++p) {
        const char16_t c = *p;
        uint32_t d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            break;
        result = result * 16 + d;
    }
    if (digits == 0) return false;
    value = result;
    return true;
}

bool scanLiteral(const char16_t*& p, char16_t c) {
    if (*p != c) return false;
    ++p;
    return true;
}

// The limit may be 64 at most, since the buffer has 65 units. The terminator is set by hand
// because _vsnwprintf leaves it out when the text fills the count.
Q7String formatted(size_t limit, const char16_t* format, ...) {
    char16_t buffer[65];
    va_list args;
    va_start(args, format);
    _vsnwprintf(buffer, limit + 1, format, args);
    va_end(args);
    buffer[limit] = 0;
    return Q7String(buffer);
}

const char16_t* const guidFormat = u"%08x-%04x-%04x-%02x%02x%02x%02x-%02x%02x%02x%02x";

}  // namespace

// ---------------------------------------------------------------------------------------

GUIDWrapper::GUIDWrapper() : m_guid{} {}

GUIDWrapper::GUIDWrapper(const GUID& guid) : m_guid(guid) {}

GUIDWrapper::~GUIDWrapper() = default;

const GUIDWrapper& GUIDWrapper::nullGuid() {
    static const GUIDWrapper value(MORVGUID::nullGuid().guid());
    return value;
}

// Shifts lay the first three fields out low byte first, whatever the machine's byte order. A zero
// byte still counts: after a first byte of 0, h is already 0x9e3779b9.
uint32_t GUIDWrapper::hashOf(const GUID& guid) {
    uint8_t bytes[16];
    const uint32_t d1 = guid.Data1;
    bytes[0] = static_cast<uint8_t>(d1);
    bytes[1] = static_cast<uint8_t>(d1 >> 8);
    bytes[2] = static_cast<uint8_t>(d1 >> 16);
    bytes[3] = static_cast<uint8_t>(d1 >> 24);
    bytes[4] = static_cast<uint8_t>(guid.Data2);
    bytes[5] = static_cast<uint8_t>(guid.Data2 >> 8);
    bytes[6] = static_cast<uint8_t>(guid.Data3);
    bytes[7] = static_cast<uint8_t>(guid.Data3 >> 8);
    std::memcpy(bytes + 8, guid.Data4, 8);
    uint32_t h = 0;
    for (uint8_t b : bytes) h ^= b + 0x9e3779b9u + (h << 6) + (h >> 2);
    return h;
}

void GUIDWrapper::setGuid(const GUID& guid) {
    m_guid = guid;
    m_hashValue = hashOf(m_guid);
}

uint32_t GUIDWrapper::hash() const {
    if (m_hashValue == 0) m_hashValue = hashOf(m_guid);
    return m_hashValue;
}

bool GUIDWrapper::operator==(const GUIDWrapper& other) const {
    return std::memcmp(&m_guid, &other.m_guid, sizeof(GUID)) == 0;
}

// Reads the fields from left to right and stops at the first that fails. Without a first field the
// GUID becomes zero. Later on, an unread Data2 or Data3 keeps its old value, while unread bytes of
// Data4 become 0: "12-5" sets Data1 to 0x12 and Data2 to 5, keeps Data3 and clears Data4.
void GUIDWrapper::fromString(const Q7String& text) {
    const char16_t* p = text.c_str();
    uint32_t d1 = 0, d2 = 0, d3 = 0;
    if (!scanHex(p, 8, d1)) {
        m_guid = GUID{};
        m_hashValue = hashOf(m_guid);
        return;
    }
    m_guid.Data1 = d1;
    uint8_t data4[8] = {};
    if (scanLiteral(p, u'-') && scanHex(p, 4, d2)) {
        m_guid.Data2 = static_cast<uint16_t>(d2);
        if (scanLiteral(p, u'-') && scanHex(p, 4, d3)) {
            m_guid.Data3 = static_cast<uint16_t>(d3);
            if (scanLiteral(p, u'-')) {
                for (int i = 0; i < 8; ++i) {
                    // The dash must follow the fourth byte. From "0011-22334455" only 00 and 11
                    // are taken, as the dash stops the third scan.
                    if (i == 4 && !scanLiteral(p, u'-')) break;
                    uint32_t byte = 0;
                    if (!scanHex(p, 2, byte)) break;
                    data4[i] = static_cast<uint8_t>(byte);
                }
            }
        }
    }
    std::memcpy(m_guid.Data4, data4, 8);
    m_hashValue = hashOf(m_guid);
}

Q7Object* GUIDWrapper::clone() const {
    return new GUIDWrapper(*this);
}

void GUIDWrapper::archive(Q7Archive& archive) const {
    archive.write<uint32_t>(1, m_guid.Data1, u"Data1");
    archive.write<uint16_t>(2, m_guid.Data2, u"Data2");
    archive.write<uint16_t>(3, m_guid.Data3, u"Data3");
    archive.writeArray<uint8_t>(4, m_guid.Data4, 8, u"Data4");
    archive.write<uint32_t>(254, hash(), u"Hash");
}

void GUIDWrapper::unarchive(Q7Archive& archive) {
    // Data1 is an unsigned long on Windows, not a uint32_t, hence the copy. The copies start with
    // the present values, so an item that read leaves alone changes nothing.
    uint32_t d1 = m_guid.Data1;
    uint16_t d2 = m_guid.Data2, d3 = m_guid.Data3;
    archive.read<uint32_t>(1, d1, u"Data1");
    archive.read<uint16_t>(2, d2, u"Data2");
    archive.read<uint16_t>(3, d3, u"Data3");
    m_guid.Data1 = d1;
    m_guid.Data2 = d2;
    m_guid.Data3 = d3;
    // Only an array of exactly eight bytes is a Data4.
    uint8_t type = 0;
    if (archive.itemInfo(4, &type) && archive.readArrayCount(4, u"Data4") == 8)
        archive.readArray<uint8_t>(4, m_guid.Data4, u"Data4");
    uint32_t cached = 0;
    archive.read<uint32_t>(254, cached, u"Hash");
    // A stored hash is taken as it is. Keeping the old m_hashValue would pair the new GUID with
    // the hash of the former one.
    m_hashValue = cached != 0 ? cached : hashOf(m_guid);
}

void GUIDWrapper::write(Q7Stream& stream) const {
    stream.writeInt32(static_cast<int32_t>(m_guid.Data1));
    stream.writeInt16(static_cast<int16_t>(m_guid.Data2));
    stream.writeInt16(static_cast<int16_t>(m_guid.Data3));
    stream.writeBytes(m_guid.Data4, 8);
    stream.writeInt32(static_cast<int32_t>(hash()));
}

void GUIDWrapper::read(Q7Stream& stream) {
    m_guid.Data1 = static_cast<uint32_t>(stream.readInt32());
    m_guid.Data2 = static_cast<uint16_t>(stream.readInt16());
    m_guid.Data3 = static_cast<uint16_t>(stream.readInt16());
    stream.readExactly(m_guid.Data4, 8);
    m_hashValue = static_cast<uint32_t>(stream.readInt32());
    if (m_hashValue == 0) m_hashValue = hashOf(m_guid);
}

Q7String GUIDWrapper::toString() const {
    const uint8_t* d = m_guid.Data4;
    return formatted(64, guidFormat, m_guid.Data1, m_guid.Data2, m_guid.Data3, d[0], d[1], d[2], d[3], d[4], d[5],
                     d[6], d[7]);
}

// ---------------------------------------------------------------------------------------

const MORVGUID& MORVGUID::nullGuid() {
    static const MORVGUID value = [] {
        // The default constructor copies this very value, so using it here would re-enter the
        // initialisation of the static. For the same reason the text below must stay readable:
        // fromString falls back to nullGuid() on a bad one.
        MORVGUID v{Raw{}};
        v.fromString(Q7String(u"0-0-0-0-00000000-00000000"));
        return v;
    }();
    return value;
}

MORVGUID::MORVGUID() : MORVGUID(nullGuid()) {}

MORVGUID::MORVGUID(uint32_t level, const GUIDWrapper& guid) : m_level(level), m_guid(guid) {}

MORVGUID::~MORVGUID() = default;

void MORVGUID::fromString(const Q7String& text) {
    if (text.isEmpty()) {
        *this = nullGuid();
        return;
    }
    const char16_t* p = text.c_str();
    uint32_t level = 0;
    if (!scanHex(p, 8, level)) {
        *this = nullGuid();
        return;
    }
    m_level = level;
    // "-%s": the rest up to white space, at most 36 characters.
    std::u16string rest;
    if (scanLiteral(p, u'-')) {
        while (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r') ++p;
        while (*p != 0 && *p != u' ' && *p != u'\t' && *p != u'\n' && *p != u'\r') rest.push_back(*p++);
    }
    // The level stays as read even when the rest is missing or too long, and only the GUID is
    // zeroed. So "5" gives level 5 with the zero GUID, which is not the null value.
    if (rest.empty() || rest.size() > 36)
        m_guid.fromString(Q7String());
    else
        m_guid.fromString(Q7String(rest));
}

Q7Object* MORVGUID::clone() const {
    return new MORVGUID(*this);
}

void MORVGUID::archive(Q7Archive& archive) const {
    archive.write<uint32_t>(1, m_level, u"Level");
    archive.writeObject(2, m_guid, u"Guid");
    archive.write<bool>(128, *this != nullGuid(), u"HasValue");
}

namespace {

// The value-present flag as stored. A bool read turns every non-zero byte into true, but only
// the byte 1 means that a value follows. A tree archive keeps the flag as a bool already.
bool readPresentFlag(Q7Archive& archive, uint8_t& flag) {
    if (archive.isTreeArchive()) {
        bool present = false;
        if (!archive.read<bool>(128, present, u"HasValue")) return false;
        flag = present ? 1 : 0;
        return true;
    }
    // The byte is read straight after findItem, which has to leave the stream at the item's data,
    // so nothing may use the stream in between. On false the flag keeps the caller's value.
    if (!archive.findItem(128, Q7Archive::Type::BOOL, 1)) return false;
    archive.stream()->readExactly(&flag, 1);
    return true;
}

}  // namespace

void MORVGUID::unarchive(Q7Archive& archive) {
    // A flag other than 1 stands for the null value; keys 1 and 2 are not read then.
    uint8_t flag = 1;
    // Since flag starts at 1, an archive without the item goes on to read the level and GUID,
    // while a stored byte of 2 gives the null value.
    if (readPresentFlag(archive, flag) && flag != 1) {
        *this = nullGuid();
        return;
    }
    archive.read<uint32_t>(1, m_level, u"Level");
    archive.readObject(2, m_guid, u"Guid");
}

void MORVGUID::write(Q7Stream& stream) const {
    if (*this == nullGuid()) {
        stream.writeInt8(0);
        return;
    }
    stream.writeInt8(1);
    stream.writeInt32(static_cast<int32_t>(m_level));
    m_guid.write(stream);
}

void MORVGUID::read(Q7Stream& stream) {
    // Here a value follows any non-zero byte, unlike in unarchive, where only 1 announces one.
    if (stream.readInt8() == 0) {
        *this = nullGuid();
        return;
    }
    m_level = static_cast<uint32_t>(stream.readInt32());
    m_guid.read(stream);
}

uint32_t MORVGUID::hash() const {
    // The level is not mixed in: two values with the same GUID but different levels share a hash,
    // and operator== tells them apart.
    return m_guid.hash();
}

Q7String MORVGUID::toString() const {
    return formatted(64, u"%08x-", m_level) + m_guid.toString();
}

bool MORVGUID::operator==(const MORVGUID& other) const {
    return m_level == other.m_level && m_guid == other.m_guid;
}

bool MORVGUID::operator<(const MORVGUID& other) const {
    if (m_level != other.m_level) return m_level < other.m_level;
    // Memory order is low byte first for Data1 on Windows, so 0x100 (00 01 00 00) sorts before 1
    // (01 00 00 00).
    return std::memcmp(&m_guid.guid(), &other.m_guid.guid(), sizeof(GUID)) < 0;
}

bool hasValue(const MORVGUID& guid) {
    return guid != MORVGUID::nullGuid();
}

void resetValue(MORVGUID& guid) {
    guid = MORVGUID::nullGuid();
}

// ---------------------------------------------------------------------------------------

Q7Uuid::~Q7Uuid() = default;

const Q7Uuid& Q7Uuid::nullUuid() {
    static const Q7Uuid value;
    return value;
}

bool Q7Uuid::fromString(const Q7String& text) {
    const std::u16string& t = text.str();
    if (t.size() != 36) return false;
    std::array<uint8_t, 16> bytes{};
    size_t out = 0;
    for (size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (t[i] != u'-') return false;
            ++i;
            continue;
        }
        const char16_t* p = t.c_str() + i;
        uint32_t byte = 0;
        const char16_t* start = p;
        // One digit is enough for scanHex, so the distance is checked too: "7-" moves p by one and
        // is refused.
        if (!scanHex(p, 2, byte) || p - start != 2) return false;
        bytes[out++] = static_cast<uint8_t>(byte);
        i += 2;
    }
    // Only now does the object change, so a failure at an earlier byte leaves the old value whole.
    // The 36 units less 4 dashes make 16 pairs, which fill the array exactly.
    m_bytes = bytes;
    return true;
}

void Q7Uuid::archive(Q7Archive& archive) const {
    archive.writeBinary(1, m_bytes.data(), 16, u"Uuid");
}

void Q7Uuid::unarchive(Q7Archive& archive) {
    archive.readBinary(1, m_bytes.data(), 16, u"Uuid");
}

void Q7Uuid::write(Q7Stream& stream) const {
    stream.writeBytes(m_bytes.data(), 16);
}

void Q7Uuid::read(Q7Stream& stream) {
    stream.readExactly(m_bytes.data(), 16);
}

// Mixes four words, each read low byte first, in 64 bits and returns the low half. Nothing is
// cached, and the 0 that sixteen zero bytes give is an ordinary result here.
uint32_t Q7Uuid::hash() const {
    uint64_t r = 0;
    for (int i = 0; i < 4; ++i) {
        const uint32_t w = static_cast<uint32_t>(m_bytes[4 * i]) | (static_cast<uint32_t>(m_bytes[4 * i + 1]) << 8) |
                           (static_cast<uint32_t>(m_bytes[4 * i + 2]) << 16) |
                           (static_cast<uint32_t>(m_bytes[4 * i + 3]) << 24);
        r = (r + w) * 0xD96AAA55ull;
        r ^= r >> 16;
    }
    r *= 0x7DF954ABull;
    return static_cast<uint32_t>(r ^ (r >> 16));
}

// Bytes print in storage order with no field swapped: a text starting 00112233 comes from the
// bytes 00, 11, 22, 33, just as fromString stores them.
Q7String Q7Uuid::toString() const {
    const uint8_t* b = m_bytes.data();
    return formatted(64, u"%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2], b[3],
                     b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
}

}  // namespace Morv
