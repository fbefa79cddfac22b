// Identities: a Windows GUID with a cached hash, a GUID with a kind code, and a plain UUID.
#pragma once

#include <guiddef.h>

#include <array>
#include <cstdint>

#include "Q7Foundation/Q7String.h"

namespace Morv {

class GUIDWrapper : public Q7Object {
public:
    GUIDWrapper();
    explicit GUIDWrapper(const GUID& guid);
    GUIDWrapper(const GUIDWrapper& other) = default;
    GUIDWrapper& operator=(const GUIDWrapper& other) = default;
    ~GUIDWrapper() override;

    static const GUIDWrapper& nullGuid();

    // Parses the toString form; what cannot be read keeps or zeroes as the text allows.
    void fromString(const Q7String& text);

    Q7Object* clone() const override;
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    uint32_t hash() const override;
    Q7String toString() const override;

    const GUID& guid() const { return m_guid; }
    void setGuid(const GUID& guid);
    // 0 until computed.
    uint32_t cachedHash() const { return m_hashValue; }

    bool operator==(const GUIDWrapper& other) const;
    bool operator!=(const GUIDWrapper& other) const { return !(*this == other); }

    static uint32_t hashOf(const GUID& guid);

private:
    GUID m_guid;
    mutable uint32_t m_hashValue = 0;
};

class MORVGUID : public Q7Object {
public:
    // The kind of object a GUID identifies.
    enum GUIDLEVEL3 : int32_t {};

    // A copy of the null value.
    MORVGUID();
    MORVGUID(uint32_t level, const GUIDWrapper& guid);
    MORVGUID(const MORVGUID& other) = default;
    MORVGUID& operator=(const MORVGUID& other) = default;
    ~MORVGUID() override;

    // Kind 0 and the zero GUID, read from "0-0-0-0-00000000-00000000".
    static const MORVGUID& nullGuid();

    // "%08x-" and the GUID's text; an empty or unreadable text gives the null value.
    void fromString(const Q7String& text);

    Q7Object* clone() const override;
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    uint32_t hash() const override;
    Q7String toString() const override;

    // The least a GUID takes in a stream: the null value's one byte.
    static constexpr uint32_t streamSize = 1;

    uint32_t level() const { return m_level; }
    const GUIDWrapper& guid() const { return m_guid; }

    bool operator==(const MORVGUID& other) const;
    bool operator!=(const MORVGUID& other) const { return !(*this == other); }
    // Kind as an unsigned number first, then the GUID bytes in memory order.
    bool operator<(const MORVGUID& other) const;

private:
    struct Raw {};
    MORVGUID(Raw) : m_level(0) {}

    uint32_t m_level;
    GUIDWrapper m_guid;
};

class Q7Uuid : public Q7Object {
public:
    Q7Uuid() { m_bytes.fill(0); }
    explicit Q7Uuid(const std::array<uint8_t, 16>& bytes) : m_bytes(bytes) {}
    ~Q7Uuid() override;

    static const Q7Uuid& nullUuid();

    // The 8-4-4-4-12 form, either case; false (and unchanged) for any other text.
    bool fromString(const Q7String& text);

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    uint32_t hash() const override;
    Q7String toString() const override;

    const std::array<uint8_t, 16>& bytes() const { return m_bytes; }
    bool operator==(const Q7Uuid& other) const { return m_bytes == other.m_bytes; }
    bool operator<(const Q7Uuid& other) const { return m_bytes < other.m_bytes; }

private:
    std::array<uint8_t, 16> m_bytes;
};

// Optional members of records.
bool hasValue(const MORVGUID& guid);
void resetValue(MORVGUID& guid);

}  // namespace Morv
