/*
 * Checks zone ids against the embedded zone database, maps Windows zone names to Olson ids, and
 * stores a zone as id, daylight saving mode and naming version. Both constructors go through
 * setZone, which replaces an unknown id. Loading does not: unarchive and read take the stored id
 * and mode as they are and apply only the legacy renames. The Windows name table is built once and
 * shared by the whole process.
 */
#include "Q7Foundation/Q7TimeZone.h"

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7TimeZoneDatabase.h"

namespace Morv {

namespace {

struct WindowsZoneRow {
    const char16_t* windowsName;
    // Several names may share one id, as three rows do with Asia/Dhaka, so the mapping cannot be
    // reversed.
    const char16_t* olsonId;
};

// In the order the rows are inserted.
const WindowsZoneRow windowsZoneRows[] = {
    {u"Afghanistan Standard Time", u"Asia/Kabul"},
    {u"Alaskan Standard Time", u"America/Anchorage"},
    {u"Arab Standard Time", u"Asia/Baghdad"},
    {u"Arabian Standard Time", u"Asia/Muscat"},
    {u"Arabic Standard Time", u"Asia/Baghdad"},
    {u"Argentina Standard Time", u"America/Buenos_Aires"},
    {u"Atlantic Standard Time", u"America/Glace_Bay"},
    {u"AUS Central Standard Time", u"Australia/Darwin"},
    {u"AUS Eastern Standard Time", u"Australia/Sydney"},
    {u"Azerbaijan Standard Time", u"Asia/Baku"},
    {u"Azores Standard Time", u"Atlantic/Azores"},
    {u"Bangladesh Standard Time", u"Asia/Dhaka"},
    {u"Canada Central Standard Time", u"America/Regina"},
    {u"Cape Verde Standard Time", u"Atlantic/Cape_Verde"},
    {u"Caucasus Standard Time", u"Asia/Yerevan"},
    {u"Cen. Australia Standard Time", u"Australia/Adelaide"},
    {u"Central America Standard Time", u"America/Chicago"},
    {u"Central Asia Standard Time", u"Asia/Dhaka"},
    {u"Central Brazilian Standard Time", u"America/Cuiaba"},
    {u"Central Europe Standard Time", u"Europe/Bratislava"},
    {u"Central European Standard Time", u"Europe/Bratislava"},
    {u"Central Pacific Standard Time", u"Asia/Magadan"},
    {u"Central Standard Time", u"America/Chicago"},
    {u"Central Standard Time (Mexico)", u"America/Mexico_City"},
    {u"China Standard Time", u"Asia/Hong_Kong"},
    {u"Dateline Standard Time", u"UTC-12"},
    {u"E. Africa Standard Time", u"Africa/Nairobi"},
    {u"E. Australia Standard Time", u"Australia/Brisbane"},
    {u"E. Europe Standard Time", u"Europe/Minsk"},
    {u"E. South America Standard Time", u"America/Sao_Paulo"},
    {u"Eastern Standard Time", u"America/New_York"},
    {u"Egypt Standard Time", u"Africa/Cairo"},
    {u"Ekaterinburg Standard Time", u"Asia/Yekaterinburg"},
    {u"Fiji Standard Time", u"Pacific/Fiji"},
    {u"FLE Standard Time", u"Europe/Helsinki"},
    {u"Georgian Standard Time", u"Asia/Tbilisi"},
    {u"GMT Standard Time", u"Europe/Dublin"},
    {u"Greenland Standard Time", u"America/Godthab"},
    {u"Greenwich Standard Time", u"Africa/Casablanca"},
    {u"GTB Standard Time", u"Europe/Istanbul"},
    {u"Hawaiian Standard Time", u"Pacific/Honolulu"},
    {u"India Standard Time", u"Asia/Calcutta"},
    {u"Iran Standard Time", u"Asia/Tehran"},
    {u"Israel Standard Time", u"Asia/Jerusalem"},
    {u"Jordan Standard Time", u"Asia/Amman"},
    {u"Kamchatka Standard Time", u"Asia/Kamchatka"},
    {u"Korea Standard Time", u"Asia/Seoul"},
    {u"Magadan Standard Time", u"Asia/Magadan"},
    {u"Mauritius Standard Time", u"Indian/Mauritius"},
    {u"Middle East Standard Time", u"Asia/Beirut"},
    {u"Montevideo Standard Time", u"America/Montevideo"},
    {u"Morocco Standard Time", u"Africa/Casablanca"},
    {u"Mountain Standard Time", u"America/Denver"},
    {u"Mountain Standard Time (Mexico)", u"America/Mazatlan"},
    {u"Myanmar Standard Time", u"Asia/Rangoon"},
    {u"N. Central Asia Standard Time", u"Asia/Novosibirsk"},
    {u"Namibia Standard Time", u"Africa/Windhoek"},
    {u"Nepal Standard Time", u"Asia/Katmandu"},
    {u"New Zealand Standard Time", u"Pacific/Auckland"},
    {u"Newfoundland Standard Time", u"Canada/Newfoundland"},
    {u"North Asia East Standard Time", u"Asia/Irkutsk"},
    {u"North Asia Standard Time", u"Asia/Krasnoyarsk"},
    {u"Pacific SA Standard Time", u"America/Santiago"},
    {u"Pacific Standard Time", u"America/Los_Angeles"},
    {u"Pacific Standard Time (Mexico)", u"America/Tijuana"},
    {u"Pakistan Standard Time", u"Asia/Tashkent"},
    {u"Paraguay Standard Time", u"America/Asuncion"},
    {u"Romance Standard Time", u"Europe/Paris"},
    {u"Russian Standard Time", u"Europe/Moscow"},
    {u"SA Eastern Standard Time", u"America/Cayenne"},
    {u"SA Pacific Standard Time", u"America/Bogota"},
    {u"SA Western Standard Time", u"America/La_Paz"},
    {u"Samoa Standard Time", u"Pacific/Midway"},
    {u"SE Asia Standard Time", u"Asia/Bangkok"},
    {u"Singapore Standard Time", u"Asia/Singapore"},
    {u"South Africa Standard Time", u"Africa/Harare"},
    {u"Sri Lanka Standard Time", u"Asia/Dhaka"},
    {u"Taipei Standard Time", u"Asia/Taipei"},
    {u"Tasmania Standard Time", u"Australia/Hobart"},
    {u"Tokyo Standard Time", u"Asia/Tokyo"},
    {u"Tonga Standard Time", u"Pacific/Tongatapu"},
    {u"Ulaanbaatar Standard Time", u"Asia/Ulaanbaatar"},
    {u"US Eastern Standard Time", u"America/Indiana/Indianapolis"},
    {u"US Mountain Standard Time", u"America/Phoenix"},
    {u"UTC", u"UTC"},
    {u"UTC+12", u"UTC+12"},
    {u"UTC-02", u"UTC-02"},
    {u"UTC-11", u"UTC-11"},
    {u"Venezuela Standard Time", u"America/Caracas"},
    {u"Vladivostok Standard Time", u"Asia/Vladivostok"},
    {u"W. Australia Standard Time", u"Australia/Perth"},
    {u"W. Central Africa Standard Time", u"Africa/Algiers"},
    {u"W. Europe Standard Time", u"Europe/Berlin"},
    {u"West Asia Standard Time", u"Asia/Tashkent"},
    {u"West Pacific Standard Time", u"Pacific/Guam"},
    {u"Yakutsk Standard Time", u"Asia/Yakutsk"},
};

// The default constructor and setZone's unknown-id branch both use this id, so a default zone
// carries it even if the database did not know it.
const char16_t* const fallbackZone = u"Europe/London";

}  // namespace

// The mode passes through setZone, so dstNotUsed stays only because the database gives this zone
// daylight saving; otherwise it would become dstNone.
Q7TimeZone::Q7TimeZone() : Q7TimeZone(Q7String(fallbackZone), dstNotUsed) {}

Q7TimeZone::Q7TimeZone(const Q7String& id, uint8_t dst) {
    setZone(id, dst, currentDbVersion);
}

Q7TimeZone::~Q7TimeZone() = default;

// The version is stored as given and starts no renaming here, even when it is legacyDbVersion.
void Q7TimeZone::setZone(const Q7String& id, uint8_t dst, uint8_t dbVersion) {
    const auto zone = timeZoneDatabase().time_zone_from_region(id.toStdString());
    if (zone) {
        m_id = id;
        // The requested mode is not range-checked. For a zone without daylight saving it is
        // dropped: asking for dstUsed (1) stores dstNone (2).
        m_dst = zone->has_dst() ? dst : dstNone;
    } else {
        // The caller gets no error; a replaced id shows only through id(). The mode is dropped
        // too, since it was meant for another zone.
        m_id = Q7String(fallbackZone);
        m_dst = dstNone;
    }
    m_dbVersion = dbVersion;
}

// Uses the base offset, so daylight saving is not included. A stored offset of -19800 seconds
// becomes -330 minutes and is returned as 330.
int32_t Q7TimeZone::minutesFromGmt(const Q7String& id) {
    const auto zone = timeZoneDatabase().time_zone_from_region(id.toStdString());
    // A zone on Greenwich time also gives 0, so callers cannot use the result to detect an unknown
    // id.
    if (!zone) return 0;
    // The database holds the offsets counted positive to the west.
    return static_cast<int32_t>(-(zone->base_utc_offset().total_seconds() / 60));
}

const Q7TimeZone::WindowsZoneTable& Q7TimeZone::windowsZoneTable() {
    // Initialisation of a local static runs once even when threads race for it. The table is const
    // afterwards, so references and iterators into it stay valid while the program runs.
    static const WindowsZoneTable table = [] {
        WindowsZoneTable filled;
        buildWindowsZoneTable(filled);
        return filled;
    }();
    return table;
}

void Q7TimeZone::buildWindowsZoneTable(WindowsZoneTable& table) {
    // emplace leaves an existing key alone, so if a name were listed twice the first row would
    // win, and filling a table again changes nothing.
    for (const WindowsZoneRow& row : windowsZoneRows) table.emplace(Q7String(row.windowsName), Q7String(row.olsonId));
}

// Changes at most one id and leaves the mode untouched; the new id is not looked up in the
// database.
void Q7TimeZone::upgradeLegacyNaming() {
    if (m_id == Q7String(u"America/Newfoundland"))
        m_id = Q7String(u"Canada/Newfoundland");
    else if (m_id == Q7String(u"Pacific/Apia"))
        m_id = Q7String(u"Pacific/Midway");
    // Set even when no id matched, so that the next save carries version 2 and the renames are not
    // tried again on loading.
    m_dbVersion = currentDbVersion;
}

// The keys and names must stay the same as in unarchive, or stored zones no longer load.
void Q7TimeZone::archive(Q7Archive& archive) const {
    archive.writeObject(1, m_id, u"Id");
    archive.write(2, m_dst, u"Dst");
    archive.write(3, m_dbVersion, u"DbVersion");
}

void Q7TimeZone::unarchive(Q7Archive& archive) {
    archive.readObject(1, m_id, u"Id");
    archive.read(2, m_dst, u"Dst");
    // A separate variable is needed because m_dbVersion starts at 2: with key 3 absent, the value
    // must remain 255 for the renames to run.
    uint8_t version = legacyDbVersion;
    archive.read(3, version, u"DbVersion");
    m_dbVersion = version;
    // Only 255 counts as legacy; any other stored version, such as 1, is kept and its id is not
    // renamed.
    if (m_dbVersion == legacyDbVersion) upgradeLegacyNaming();
}

// The stream form has no keys, so the order and the one-byte widths are the format, and read must
// follow them exactly.
void Q7TimeZone::write(Q7Stream& stream) const {
    m_id.write(stream);
    stream.writeInt8(static_cast<int8_t>(m_dst));
    stream.writeInt8(static_cast<int8_t>(m_dbVersion));
}

void Q7TimeZone::read(Q7Stream& stream) {
    m_id.read(stream);
    m_dst = static_cast<uint8_t>(stream.readInt8());
    // The cast back to unsigned restores the value: 255 is written as -1 and becomes 255 again.
    // Without it the legacy comparison could not match. Unlike the archive form, the version byte
    // is always expected here.
    m_dbVersion = static_cast<uint8_t>(stream.readInt8());
    if (m_dbVersion == legacyDbVersion) upgradeLegacyNaming();
}

Q7String Q7TimeZone::toString() const {
    // dstNotUsed and dstNone both print as not-used, so the text does not tell a switched-off mode
    // from a zone without one.
    const Q7String used(m_dst == dstUsed ? u"used" : u"not-used");
    // The strings are passed by address, so the mode text needs a named local that lives through
    // the call. A loaded id the database does not know prints 0 minutes.
    return withFormat(u"id=%@ (min-from-gmt=%d), dst=%@", &m_id, minutesFromGmt(m_id), &used);
}

}  // namespace Morv
