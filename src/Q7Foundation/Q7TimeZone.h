// The time zone of a site: an Olson zone id checked against the embedded zone database,
// whether daylight saving time is in use, and the version of the id naming. Also finds the
// computer's Windows zone and maps it to an Olson id.
#pragma once

#include <cstdint>
#include <functional>

#include <boost/unordered_map.hpp>

#include "Q7Foundation/Q7String.h"

namespace Morv {

class Q7TimeZone : public Q7Object {
public:
    // Daylight saving modes.
    static constexpr uint8_t dstNotUsed = 0;    // switched off in Windows
    static constexpr uint8_t dstUsed = 1;
    static constexpr uint8_t dstNone = 2;       // the zone has none, or the id was unknown
    // Versions of the id naming; data written before the version existed reads as legacy.
    static constexpr uint8_t currentDbVersion = 2;
    static constexpr uint8_t legacyDbVersion = 255;

    // Windows zone key name to Olson id, hashed by the name's own hash.
    using WindowsZoneTable = boost::unordered_map<Q7String, Q7String, std::hash<Q7String>>;

    // "Europe/London" with daylight saving switched off.
    Q7TimeZone();
    Q7TimeZone(const Q7String& id, uint8_t dst);
    Q7TimeZone(const Q7TimeZone&) = default;
    Q7TimeZone& operator=(const Q7TimeZone&) = default;
    ~Q7TimeZone() override;

    // Keeps the id when the database knows it, else "Europe/London"; keeps the mode only for a
    // known zone that has daylight saving, else dstNone.
    void setZone(const Q7String& id, uint8_t dst, uint8_t dbVersion);

    // The zone's offset east of Greenwich in minutes; 0 for an id the database does not know.
    static int32_t minutesFromGmt(const Q7String& id);

    // The computer's Windows zone as an Olson zone; "Europe/London" with daylight saving
    // switched off when it cannot be mapped.
    static Q7TimeZone currentWindowsZone();

    // The 96 Windows zones the system knows, filled on first use.
    static const WindowsZoneTable& windowsZoneTable();
    static void buildWindowsZoneTable(WindowsZoneTable& table);

    // Key 1 "Id", key 2 "Dst", key 3 "DbVersion"; reading data without a version applies the
    // legacy renames.
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    // The id's stream form, then the mode and the version as one byte each.
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    // "id=<id> (min-from-gmt=<minutes>), dst=used|not-used".
    Q7String toString() const override;

    const Q7String& id() const { return m_id; }
    uint8_t dst() const { return m_dst; }
    uint8_t dbVersion() const { return m_dbVersion; }

    // Same id and daylight saving mode.
    bool operator==(const Q7TimeZone& other) const { return m_id == other.m_id && m_dst == other.m_dst; }

private:
    // Ids renamed since data written before the naming was versioned.
    void upgradeLegacyNaming();

    Q7String m_id;
    uint8_t m_dst = dstNone;
    uint8_t m_dbVersion = currentDbVersion;
};

}  // namespace Morv
