// Time zones: the Windows zone table, the id check, the stored forms with the legacy renames,
// and the computer's zone taken from the Windows settings.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Q7Foundation/Q7TimeZone.h"
#include "Q7Foundation/Q7TimeZoneDatabase.h"
#include "Q7TreedArchiveTestSupport.h"
#include "wsi/testkit.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// Reads up to the terminating zero, so text with an embedded zero character cannot come through
// here; such rows build their Q7String with an explicit length.
Q7String q(const char16_t* text) { return Q7String(text); }

// One expected row: the Windows name is the key of the table under test, the Olson id its value.
struct WindowsZone {
    const char16_t* windowsName;
    const char16_t* olsonId;
};

// Several Windows names may share an id ("Arab Standard Time" and "Arabic Standard Time" both give
// Asia/Baghdad), so the mapping cannot be turned round. The ids keep older spellings such as
// Asia/Calcutta and Asia/Katmandu, and they must match the table letter for letter. Rows are
// looked up by name, so their order here has no effect.
const WindowsZone windowsZones[] = {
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

TEST(Q7TimeZone, WindowsZoneTableHoldsEveryRow) {
    const Q7TimeZone::WindowsZoneTable& table = Q7TimeZone::windowsZoneTable();
    // The first count guards this list against a lost row, the second guards the table. With equal
    // counts, distinct names and each row found below, the table cannot hold a row that is missing
    // here. A new zone therefore needs a row here and both numbers raised.
    EXPECT_EQ(std::size(windowsZones), 96u);
    EXPECT_EQ(table.size(), 96u);
    for (const WindowsZone& row : windowsZones) {
        const auto found = table.find(q(row.windowsName));
        // ASSERT and not EXPECT, because the next check dereferences the iterator.
        ASSERT_NE(found, table.end()) << q(row.windowsName).toStdString();
        EXPECT_EQ(found->second, q(row.olsonId));
        // Every id of the table is one the database knows.
        EXPECT_TRUE(timeZoneDatabase().time_zone_from_region(q(row.olsonId).toStdString()));
    }
    // Names compare exactly.
    EXPECT_EQ(table.count(q(u"korea standard time")), 0u);
    // Only the standard names are keys; the daylight name of a zone finds nothing.
    EXPECT_EQ(table.count(q(u"Korea Daylight Time")), 0u);
    // Comparing addresses shows that both calls hand out the same table object and not an equal
    // copy, so references and iterators into it can be kept across calls.
    EXPECT_EQ(&Q7TimeZone::windowsZoneTable(), &table);

    // The builder fills a map that the caller supplies. Starting from an empty one, it has to give
    // the same content as the shared table.
    Q7TimeZone::WindowsZoneTable built;
    Q7TimeZone::buildWindowsZoneTable(built);
    EXPECT_EQ(built, table);
}

// Through the table and the database: whole, half-hour and quarter-hour offsets, with and
// without daylight saving.
TEST(Q7TimeZone, WindowsZonesToOlsonIdsAndOffsets) {
    // The minutes are the standard offset east of Greenwich, without daylight saving: New York is
    // -300 although hasDst is true, and Nepal is 5 * 60 + 45 = 345.
    struct Case {
        const char16_t* windowsName;
        const char16_t* olsonId;
        int32_t minutes;
        bool hasDst;
    };
    // The rows take in both ends of the sign (-720 and 780), zero, and the plain UTC ids, which
    // have to resolve like the named regions.
    const Case cases[] = {
        {u"Korea Standard Time", u"Asia/Seoul", 540, false},
        {u"Eastern Standard Time", u"America/New_York", -300, true},
        {u"W. Europe Standard Time", u"Europe/Berlin", 60, true},
        {u"GMT Standard Time", u"Europe/Dublin", 0, true},
        {u"Greenwich Standard Time", u"Africa/Casablanca", 0, true},
        {u"UTC", u"UTC", 0, false},
        {u"Dateline Standard Time", u"UTC-12", -720, false},
        {u"UTC+12", u"UTC+12", 720, false},
        {u"UTC-02", u"UTC-02", -120, false},
        {u"Samoa Standard Time", u"Pacific/Midway", -660, false},
        {u"Tonga Standard Time", u"Pacific/Tongatapu", 780, false},
        {u"India Standard Time", u"Asia/Calcutta", 330, false},
        {u"Afghanistan Standard Time", u"Asia/Kabul", 270, false},
        {u"Myanmar Standard Time", u"Asia/Rangoon", 390, false},
        {u"AUS Central Standard Time", u"Australia/Darwin", 570, false},
        {u"Cen. Australia Standard Time", u"Australia/Adelaide", 570, true},
        {u"Iran Standard Time", u"Asia/Tehran", 210, true},
        {u"Newfoundland Standard Time", u"Canada/Newfoundland", -210, true},
        {u"Nepal Standard Time", u"Asia/Katmandu", 345, false},
        {u"Venezuela Standard Time", u"America/Caracas", -240, false},
        {u"E. South America Standard Time", u"America/Sao_Paulo", -180, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(q(c.windowsName).toStdString());
        const auto found = Q7TimeZone::windowsZoneTable().find(q(c.windowsName));
        ASSERT_NE(found, Q7TimeZone::windowsZoneTable().end());
        EXPECT_EQ(found->second, q(c.olsonId));
        EXPECT_EQ(Q7TimeZone::minutesFromGmt(found->second), c.minutes);
        // Daylight saving is asked for in each row, so the mode read back shows what the zone
        // itself allows: Berlin keeps dstUsed, while Seoul, which has no daylight saving, is
        // turned to dstNone.
        const Q7TimeZone zone(found->second, Q7TimeZone::dstUsed);
        EXPECT_EQ(zone.id(), q(c.olsonId));
        EXPECT_EQ(zone.dst(), c.hasDst ? Q7TimeZone::dstUsed : Q7TimeZone::dstNone);
    }
}

// The mode is 0 for not used, 1 for used and 2 for a zone that has no daylight saving. The id is
// checked first and the mode is then settled from the zone that was found.
TEST(Q7TimeZone, SetZoneChecksTheIdAndTheMode) {
    struct Case {
        // A Q7String and not a plain literal, because two rows need an exact length: one has a
        // zero character inside, the other ends in a lone surrogate. Read as a zero-terminated
        // literal, the first would shrink to the valid "Europe/Berlin" and test nothing.
        Q7String id;
        uint8_t dst;
        const char16_t* storedId;
        uint8_t storedDst;
    };
    // Seoul ends with mode 2 whether 0 or 1 is asked for. For a zone with daylight saving the mode
    // is stored as given, without a range check, which is why 7 comes back as 7. Case, a trailing
    // space or extra characters are enough to make an id unknown.
    const Case cases[] = {
        {q(u"Asia/Seoul"), 1, u"Asia/Seoul", 2},
        {q(u"Asia/Seoul"), 0, u"Asia/Seoul", 2},
        {q(u"Europe/Berlin"), 1, u"Europe/Berlin", 1},
        {q(u"Europe/Berlin"), 0, u"Europe/Berlin", 0},
        {q(u"Europe/Berlin"), 7, u"Europe/Berlin", 7},
        {q(u"UTC-02 DST"), 1, u"UTC-02 DST", 2},
        {q(u"Canada/Newfoundland"), 1, u"Canada/Newfoundland", 1},
        // Unknown ids, also the legacy ones, become London without daylight saving.
        {q(u"Mars/Olympus"), 1, u"Europe/London", 2},
        {q(u"America/Newfoundland"), 1, u"Europe/London", 2},
        {q(u""), 0, u"Europe/London", 2},
        {q(u"europe/berlin"), 1, u"Europe/London", 2},
        {q(u"Europe/Berlin "), 1, u"Europe/London", 2},
        {Q7String(u"Europe/Berlin\0x", 15), 1, u"Europe/London", 2},
        {Q7String(u"Europe/\xD800", 8), 1, u"Europe/London", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        Q7TimeZone zone;
        // The version 9 has to come back unchanged, even in the rows where the id is replaced by
        // London. The constructor takes no version here and fills in the current one.
        zone.setZone(c.id, c.dst, 9);
        EXPECT_EQ(zone.id(), q(c.storedId));
        EXPECT_EQ(zone.dst(), c.storedDst);
        EXPECT_EQ(zone.dbVersion(), 9);
        const Q7TimeZone constructed(c.id, c.dst);
        EXPECT_EQ(constructed.id(), q(c.storedId));
        EXPECT_EQ(constructed.dst(), c.storedDst);
        EXPECT_EQ(constructed.dbVersion(), Q7TimeZone::currentDbVersion);
    }
    // The default zone is London with mode 0, whereas an unknown id gives London with mode 2. Both
    // show the same id, but their modes tell them apart.
    const Q7TimeZone fallback;
    EXPECT_EQ(fallback.id(), q(u"Europe/London"));
    EXPECT_EQ(fallback.dst(), Q7TimeZone::dstNotUsed);
    EXPECT_EQ(fallback.dbVersion(), 2);
    // Equality covers more than the id: the same id with mode 1 differs, and so does Dublin with
    // the same mode 0.
    EXPECT_EQ(fallback, Q7TimeZone(q(u"Europe/London"), 0));
    EXPECT_FALSE(fallback == Q7TimeZone(q(u"Europe/London"), 1));
    EXPECT_FALSE(fallback == Q7TimeZone(q(u"Europe/Dublin"), 0));
}

TEST(Q7TimeZone, MinutesFromGmtAndTextForm) {
    // The unusual offsets are here to catch rounding to whole or half hours and a limit at twelve
    // hours: Chatham is 12 * 60 + 45 = 765 and Kiritimati is 14 * 60 = 840.
    EXPECT_EQ(Q7TimeZone::minutesFromGmt(q(u"Asia/Seoul")), 540);
    EXPECT_EQ(Q7TimeZone::minutesFromGmt(q(u"America/New_York")), -300);
    EXPECT_EQ(Q7TimeZone::minutesFromGmt(q(u"Asia/Calcutta")), 330);
    EXPECT_EQ(Q7TimeZone::minutesFromGmt(q(u"Canada/Newfoundland")), -210);
    EXPECT_EQ(Q7TimeZone::minutesFromGmt(q(u"Pacific/Chatham")), 765);
    EXPECT_EQ(Q7TimeZone::minutesFromGmt(q(u"Pacific/Kiritimati")), 840);
    // An unknown or empty id gives 0, the same value as a zone at Greenwich, so a caller cannot
    // tell the two apart from the result.
    EXPECT_EQ(Q7TimeZone::minutesFromGmt(q(u"Mars/Olympus")), 0);
    EXPECT_EQ(Q7TimeZone::minutesFromGmt(q(u"")), 0);

    // The text is made from the stored state, not from the arguments: Seoul prints "not-used" for
    // either requested mode because both are stored as 2, and the unknown id prints as London.
    EXPECT_EQ(Q7TimeZone(q(u"America/New_York"), 1).toString(), q(u"id=America/New_York (min-from-gmt=-300), dst=used"));
    EXPECT_EQ(Q7TimeZone(q(u"Asia/Seoul"), 0).toString(), q(u"id=Asia/Seoul (min-from-gmt=540), dst=not-used"));
    EXPECT_EQ(Q7TimeZone(q(u"Asia/Seoul"), 1).toString(), q(u"id=Asia/Seoul (min-from-gmt=540), dst=not-used"));
    EXPECT_EQ(Q7TimeZone(q(u"Asia/Katmandu"), 1).toString(), q(u"id=Asia/Katmandu (min-from-gmt=345), dst=not-used"));
    EXPECT_EQ(Q7TimeZone(q(u"Mars/Olympus"), 1).toString(), q(u"id=Europe/London (min-from-gmt=0), dst=not-used"));
}

// ---------------------------------------------------------------------------------------
// Stored forms, built by hand.

// One item of a hand-made binary archive: a scalar or binary item with its data, or a group.
struct Node {
    // The key identifies the item among its siblings. The type decides which of the two containers
    // counts: a PATH node uses members and ignores data, while the other types use data and ignore
    // members.
    uint8_t key;
    uint8_t type;
    Bytes data;
    std::vector<Node> members;
};

// The value is the single data byte, so the item takes up one header and one byte.
Node uint8Item(uint8_t key, uint8_t value) { return {key, Q7Archive::Type::UINT8, {value}, {}}; }

// A string's object group: its UTF-8 byte count at key 1 and, unless empty, the bytes at key 2.
Node stringGroup(uint8_t key, const std::string& utf8) {
    Node group{key, Q7Archive::Type::PATH, {}, {}};
    Bytes count;
    // The count is in bytes of UTF-8, not in characters, and takes two bytes: 13 for
    // "Europe/Berlin" becomes 0D 00.
    appendLittleEndian(count, utf8.size(), 2);
    group.members.push_back({1, Q7Archive::Type::UINT16, count, {}});
    if (!utf8.empty()) group.members.push_back({2, Q7Archive::Type::BINARY, Bytes(utf8.begin(), utf8.end()), {}});
    return group;
}

// Overwrites four bytes that must already exist, lowest byte first: 0x0102 becomes 02 01 00 00.
// The vector does not grow here.
void setLink(Bytes& bytes, uint32_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Items in chain order: each header links to the next sibling, a group's size field to its
// first member.
void appendNodes(Bytes& bytes, const std::vector<Node>& nodes) {
    // Start of the last item written on this level. Each recursive call has its own copy, so a
    // group's members form a chain separate from that of the group's siblings.
    uint32_t previous = 0;
    bool first = true;
    for (const Node& node : nodes) {
        const auto position = static_cast<uint32_t>(bytes.size());
        // The link sits behind the key and type bytes, hence the 2. It can only be filled in now,
        // since the place of the next sibling depends on how much the previous item and its
        // members took up. The last item of a level keeps the 0 it was written with.
        if (!first) setLink(bytes, previous + 2, position);
        first = false;
        previous = position;
        const bool group = node.type == Q7Archive::Type::PATH;
        // For a group this field is a position and not a length: its first member follows directly
        // behind its own header. A group without members has 0 there. Positions count from the
        // start of the whole archive, because they are taken from bytes.size().
        const uint32_t size = group ? (node.members.empty() ? 0 : position + Q7Archive::itemHeaderSize)
                                    : static_cast<uint32_t>(node.data.size());
        appendHeader(bytes, node.key, node.type, 0, size);
        if (group)
            appendNodes(bytes, node.members);
        else
            bytes.insert(bytes.end(), node.data.begin(), node.data.end());
    }
}

Bytes archiveOf(const std::vector<Node>& nodes) {
    // The first node lands right behind the file header and the root item, so that position is
    // what the root has to point to. With no nodes the root gets 0, which stands for an empty
    // chain.
    Bytes bytes = archiveHeader(nodes.empty() ? 0 : Q7Archive::headerSize + Q7Archive::itemHeaderSize);
    appendNodes(bytes, nodes);
    return bytes;
}

// The zone is passed by value as the starting state. Members that the archive does not hold keep
// the values given here, which lets a test tell "left alone" from "read". Exceptions from opening
// or reading pass through to the caller.
Q7TimeZone unarchivedFrom(const Bytes& bytes, Q7TimeZone zone = Q7TimeZone()) {
    Q7MemoryStream stream;
    load(stream, bytes);
    Q7Archive archive;
    archive.open(stream, false);
    zone.unarchive(archive);
    return zone;
}

// Compares the stored members directly and not through operator==, so a failure names the member
// that differs.
void expectZone(const Q7TimeZone& zone, const char16_t* id, uint8_t dst, uint8_t dbVersion) {
    EXPECT_EQ(zone.id(), q(id));
    EXPECT_EQ(zone.dst(), dst);
    EXPECT_EQ(zone.dbVersion(), dbVersion);
}

TEST(Q7TimeZone, BinaryArchiveFormIsIdDstAndVersion) {
    // Whole archives are compared byte for byte with ones built by hand, so a change in key order,
    // item types or links shows up here even if reading back would still work.
    EXPECT_EQ(archivedAtRoot(Q7TimeZone(q(u"Europe/Berlin"), 1)),
              archiveOf({stringGroup(1, "Europe/Berlin"), uint8Item(2, 1), uint8Item(3, 2)}));
    EXPECT_EQ(archivedAtRoot(Q7TimeZone(q(u"Asia/Seoul"), 1)),
              archiveOf({stringGroup(1, "Asia/Seoul"), uint8Item(2, 2), uint8Item(3, 2)}));
    // The header, the root, the id group (count 13 and its bytes), then the two bytes.
    const Bytes bytes = archivedAtRoot(Q7TimeZone(q(u"Europe/Berlin"), 1));
    // The sum is 97 bytes: the file header of 20, the root item of 10, the group header of 10, the
    // count with 10 + 2, the text with 10 + 13, and twice 10 + 1. It is an ASSERT because the
    // checks below index up to byte 96.
    ASSERT_EQ(bytes.size(), 20u + 10 + 10 + 12 + 23 + 11 + 11);
    EXPECT_EQ(bytes[30], 1);                               // key of the id group
    EXPECT_EQ(bytes[31], Q7Archive::Type::PATH);
    // The id group starts at 30 and takes 10 + 12 + 23 = 45 bytes, so the next item starts at 75
    // and its value lies 10 bytes further on, at 85.
    EXPECT_EQ(bytes[75], 2);                               // "Dst"
    EXPECT_EQ(bytes[85], 1);
    EXPECT_EQ(bytes[86], 3);                               // "DbVersion"
    EXPECT_EQ(bytes[96], 2);

    // Written and read back through an enclosing record's object item.
    Q7MemoryStream stream;
    initGrowable(stream);
    Q7Archive writer;
    writer.open(stream, true);
    writer.writeObject(7, Q7TimeZone(q(u"Australia/Lord_Howe"), 1), u"TimeZone");
    stream.seek(0);
    Q7Archive reader;
    reader.open(stream, false);
    // Starts with another id and another mode than the ones written, so neither can match by
    // accident if the read leaves them alone.
    Q7TimeZone back(q(u"Asia/Seoul"), 0);
    ASSERT_TRUE(reader.readObject(7, back));
    expectZone(back, u"Australia/Lord_Howe", 1, 2);
}

// A missing version or the value 255 marks an old form: the two renamed ids are replaced and the
// version becomes 2. With another version the id and the version stay as stored.
TEST(Q7TimeZone, UnarchiveAppliesTheLegacyRenamesOnlyWithoutAVersion) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char16_t* id;
        uint8_t dst;
        uint8_t dbVersion;
    };
    // The stored mode is not settled again after reading. The old Apia entry becomes
    // Pacific/Midway and keeps mode 0, although setZone would give 2 for a zone without daylight
    // saving.
    const Case cases[] = {
        {"legacy Newfoundland", archiveOf({stringGroup(1, "America/Newfoundland"), uint8Item(2, 1)}),
         u"Canada/Newfoundland", 1, 2},
        {"legacy Apia", archiveOf({stringGroup(1, "Pacific/Apia"), uint8Item(2, 0)}), u"Pacific/Midway", 0, 2},
        {"legacy other id", archiveOf({stringGroup(1, "Europe/Berlin"), uint8Item(2, 1)}), u"Europe/Berlin", 1, 2},
        {"version 255 counts as legacy", archiveOf({stringGroup(1, "Pacific/Apia"), uint8Item(2, 1), uint8Item(3, 255)}),
         u"Pacific/Midway", 1, 2},
        {"version 2 keeps Apia", archiveOf({stringGroup(1, "Pacific/Apia"), uint8Item(2, 1), uint8Item(3, 2)}),
         u"Pacific/Apia", 1, 2},
        {"other versions are kept", archiveOf({stringGroup(1, "America/Newfoundland"), uint8Item(2, 1), uint8Item(3, 7)}),
         u"America/Newfoundland", 1, 7},
        {"renames are case-sensitive", archiveOf({stringGroup(1, "pacific/apia"), uint8Item(2, 1)}), u"pacific/apia", 1, 2},
        // The id is taken as stored, known or not.
        {"unknown id", archiveOf({stringGroup(1, "Mars/Olympus"), uint8Item(2, 1), uint8Item(3, 2)}), u"Mars/Olympus", 1, 2},
        {"empty id", archiveOf({stringGroup(1, ""), uint8Item(2, 0), uint8Item(3, 2)}), u"", 0, 2},
        // Missing items leave the members as they were.
        {"nothing stored", archiveOf({}), u"Asia/Seoul", 2, 2},
        {"only the version", archiveOf({uint8Item(3, 2)}), u"Asia/Seoul", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from Seoul, mode 2, version 2. This is the state that the rows with
        // missing items expect to find again.
        expectZone(unarchivedFrom(c.bytes, Q7TimeZone(q(u"Asia/Seoul"), 1)), c.id, c.dst, c.dbVersion);
    }
    // An unknown id read back falls back only where it is used.
    const Q7TimeZone unknown = unarchivedFrom(cases[7].bytes);
    // Index 7 is the "unknown id" row, so a row added before it shifts the index.
    EXPECT_EQ(Q7TimeZone::minutesFromGmt(unknown.id()), 0);
    // The text keeps the unknown id as it was read and only the offset falls back to 0. London
    // does not come in here, as that replacement belongs to setZone and the constructor.
    EXPECT_EQ(unknown.toString(), q(u"id=Mars/Olympus (min-from-gmt=0), dst=used"));
}

TEST(Q7TimeZone, DamagedArchivesFailAsArchiveErrors) {
    // "Dst" stored with the wrong width, the id as a plain number, a chain cut short.
    const Bytes wrongType = archiveOf({stringGroup(1, "Europe/Berlin"), {2, Q7Archive::Type::UINT32, {1, 0, 0, 0}, {}}});
    // A missing item is accepted, but one that is present with another type than expected is an
    // error. Here key 1 holds a number where the group of the string should be.
    const Bytes idNotAGroup = archiveOf({uint8Item(1, 5), uint8Item(2, 1)});
    Bytes cut = archivedAtRoot(Q7TimeZone(q(u"Europe/Berlin"), 1));
    // The whole archive has 97 bytes. The item with the id's text starts at 52, so a cut at 60
    // falls inside its ten-byte header.
    cut.resize(60);
    for (const Bytes& bytes : {wrongType, idNotAGroup, cut}) {
        Q7TimeZone zone;
        EXPECT_THROW(zone = unarchivedFrom(bytes), Q7Exception);
    }
}

// Gives the complete document, including the frame that document() puts round the expected items.
std::string xmlOf(const Q7TimeZone& zone) {
    return writeXml([&](Q7XmlArchive& archive) { zone.archive(archive); });
}

// As with the binary form, the zone passed in supplies the values of items that the text does not
// hold.
Q7TimeZone fromXml(const std::string& text, Q7TimeZone zone = Q7TimeZone()) {
    XmlReader reader(text);
    zone.unarchive(reader.archive);
    return zone;
}

TEST(Q7TimeZone, XmlArchiveForm) {
    const std::string text = xmlOf(Q7TimeZone(q(u"America/New_York"), 1));
    // The keys 1, 2 and 3 are those of the binary form, but the id is a single string element
    // here, with no byte count and no group.
    EXPECT_EQ(text, document("\n\t<Id type=\"string\" key=\"1\">America/New_York</Id>"
                             "\n\t<Dst type=\"uint8\" key=\"2\">1</Dst>"
                             "\n\t<DbVersion type=\"uint8\" key=\"3\">2</DbVersion>"));
    expectZone(fromXml(text), u"America/New_York", 1, 2);

    struct Case {
        const char* name;
        // Only the items themselves; document() adds the frame round them before reading.
        std::string content;
        const char16_t* id;
        uint8_t dst;
        uint8_t dbVersion;
    };
    // The same rename rules as in the binary form. These items follow each other without the line
    // breaks and tabs of the writer, so reading must not depend on them.
    const Case cases[] = {
        {"legacy Newfoundland",
         "<Id type=\"string\" key=\"1\">America/Newfoundland</Id><Dst type=\"uint8\" key=\"2\">1</Dst>",
         u"Canada/Newfoundland", 1, 2},
        {"legacy Apia", "<Id type=\"string\" key=\"1\">Pacific/Apia</Id><Dst type=\"uint8\" key=\"2\">0</Dst>",
         u"Pacific/Midway", 0, 2},
        {"version 2 keeps Apia",
         "<Id type=\"string\" key=\"1\">Pacific/Apia</Id><Dst type=\"uint8\" key=\"2\">1</Dst>"
         "<DbVersion type=\"uint8\" key=\"3\">2</DbVersion>",
         u"Pacific/Apia", 1, 2},
        {"empty id", "<Id type=\"string\" key=\"1\"></Id><Dst type=\"uint8\" key=\"2\">0</Dst>"
                     "<DbVersion type=\"uint8\" key=\"3\">2</DbVersion>",
         u"", 0, 2},
        {"nothing stored", "", u"Asia/Seoul", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectZone(fromXml(document(c.content), Q7TimeZone(q(u"Asia/Seoul"), 1)), c.id, c.dst, c.dbVersion);
    }

    // An empty id read back writes and reads again.
    const Q7TimeZone empty = fromXml(document(cases[3].content));
    // The empty id comes from row 3 of the cases. It has to survive writing and a second read; had
    // it gone through setZone on the way, London would appear here.
    expectZone(fromXml(xmlOf(empty)), u"", 0, 2);
}

TEST(Q7TimeZone, BinaryAndXmlArchivesHoldTheSameZone) {
    // The three zones cover an id with an older spelling, a zone with daylight saving switched
    // off, and an id with a space in it. The constructor settles the modes to 2, 0 and 2 before
    // anything is written.
    for (const Q7TimeZone& zone : {Q7TimeZone(q(u"Asia/Katmandu"), 1), Q7TimeZone(q(u"Europe/Berlin"), 0),
                                   Q7TimeZone(q(u"UTC-02 DST"), 1)}) {
        // Both readers start from Seoul, an id that none of the three zones has, so the id must
        // come from the stored form.
        const Q7TimeZone fromBinary = unarchivedFrom(archivedAtRoot(zone), Q7TimeZone(q(u"Asia/Seoul"), 1));
        const Q7TimeZone fromText = fromXml(xmlOf(zone), Q7TimeZone(q(u"Asia/Seoul"), 1));
        expectZone(fromBinary, zone.id().c_str(), zone.dst(), zone.dbVersion());
        expectZone(fromText, zone.id().c_str(), zone.dst(), zone.dbVersion());
    }
}

// The plain stream has no keys or types, only fixed order: two bytes of length, the text, the
// mode, the version. "Europe/Berlin" takes 2 + 13 + 1 + 1 = 17 bytes.
Bytes streamOf(const std::string& utf8, uint8_t dst, uint8_t dbVersion) {
    Bytes bytes;
    appendLittleEndian(bytes, utf8.size(), 2);
    bytes.insert(bytes.end(), utf8.begin(), utf8.end());
    bytes.push_back(dst);
    bytes.push_back(dbVersion);
    return bytes;
}

Q7TimeZone readFrom(const Bytes& bytes) {
    Q7MemoryStream stream;
    load(stream, bytes);
    Q7TimeZone zone;
    zone.read(stream);
    // The read has to stop exactly behind the version byte, otherwise whatever follows the zone in
    // a longer stream would be read from the wrong place.
    EXPECT_EQ(stream.position(), bytes.size());
    return zone;
}

TEST(Q7TimeZone, StreamForm) {
    const auto written = [](const Q7TimeZone& zone) {
        Q7MemoryStream stream;
        initGrowable(stream);
        zone.write(stream);
        return bytesOf(stream);
    };
    EXPECT_EQ(written(Q7TimeZone(q(u"Europe/Berlin"), 1)), streamOf("Europe/Berlin", 1, 2));
    EXPECT_EQ(written(Q7TimeZone(q(u"Asia/Seoul"), 1)), streamOf("Asia/Seoul", 2, 2));
    // The constructor has already replaced the unknown id, so London and mode 2 are what reaches
    // the stream.
    EXPECT_EQ(written(Q7TimeZone(q(u"Mars/Olympus"), 0)), streamOf("Europe/London", 2, 2));

    expectZone(readFrom(streamOf("Europe/Berlin", 1, 2)), u"Europe/Berlin", 1, 2);
    // The version byte has a fixed place in this form and cannot be left out as in the archives,
    // so the old entries carry 255 here.
    expectZone(readFrom(streamOf("Pacific/Apia", 1, 255)), u"Pacific/Midway", 1, 2);
    expectZone(readFrom(streamOf("America/Newfoundland", 0, 255)), u"Canada/Newfoundland", 0, 2);
    expectZone(readFrom(streamOf("Pacific/Apia", 1, 2)), u"Pacific/Apia", 1, 2);
    expectZone(readFrom(streamOf("America/Newfoundland", 1, 3)), u"America/Newfoundland", 1, 3);
    expectZone(readFrom(streamOf("Mars/Olympus", 1, 2)), u"Mars/Olympus", 1, 2);
    expectZone(readFrom(streamOf("", 0, 2)), u"", 0, 2);

    // A stream that ends early is the stream's range failure.
    Bytes cut = streamOf("Europe/Berlin", 1, 2);
    // Takes away the version byte only. The id and the mode can still be read from the remaining
    // 16 bytes, and the failure comes at the very last field.
    cut.pop_back();
    Q7MemoryStream shortStream;
    shortStream.initWithBuffer(cut.data(), static_cast<uint32_t>(cut.size()), static_cast<uint32_t>(cut.size()));
    Q7TimeZone zone;
    EXPECT_THROW(zone.read(shortStream), Q7RangeException);
}

// ---------------------------------------------------------------------------------------
// The computer's zone.

const char16_t* const zonesKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones";

// The test machine takes its clock as a distance from the real one, so the wanted moment is turned
// into a difference in milliseconds. It is negative for a moment in the past: five seconds ago
// gives -5000.
int64_t offsetTo(int64_t utcMs) {
    const int64_t nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return utcMs - nowMs;
}

// Mid-month dates in winter and summer, well away from the clock changes of the northern zones
// used here: Berlin and New York are on standard time in the first and on daylight time in the
// second.
const int64_t midJanuary2025 = 1736942400000LL;  // 2025-01-15 12:00 UTC
const int64_t midJuly2025 = 1752580800000LL;     // 2025-07-15 12:00 UTC

// Returns the raw bytes of a value, whatever its type; for a string this includes the stored
// terminating zero. The query replaces size with the number of bytes read, and the value has to
// fit in the 256 bytes.
std::string valueOf(HKEY key, const char16_t* name) {
    char data[256];
    DWORD size = sizeof data;
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(data), &size), ERROR_SUCCESS);
    return std::string(data, size);
}

// The data goes in as it is, so a string must already be UTF-16 with its terminating zero counted
// in. A failed ASSERT leaves this helper only, and the caller carries on.
void setValue(HKEY key, const char16_t* name, DWORD type, const std::string& data) {
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
}

// Two bytes for each UTF-16 unit plus two for the terminating zero, which c_str() guarantees:
// "Other Standard Time" with 19 characters gives 40 bytes.
std::string wideValue(const std::u16string& text) {
    return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 2);
}

// A further zone under "Time Zones": the values of an existing one, with other names when given.
void copyZone(const char16_t* from, const char16_t* to, const char16_t* standardName = nullptr,
              const char16_t* daylightName = nullptr) {
    HKEY zones = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, zonesKey, 0, KEY_READ | KEY_WRITE, &zones), ERROR_SUCCESS);
    HKEY source = nullptr;
    ASSERT_EQ(RegOpenKeyExW(zones, from, 0, KEY_READ, &source), ERROR_SUCCESS);
    HKEY target = nullptr;
    // Creates the key or opens it if it is already there, so a second copy to the same name
    // overwrites the values of the first.
    ASSERT_EQ(RegCreateKeyExW(zones, to, 0, nullptr, 0, KEY_WRITE, nullptr, &target, nullptr), ERROR_SUCCESS);
    // TZI holds the offsets and the changeover dates in binary. Copied as it is, it makes the new
    // zone follow the same rules as its source, so that only the names can set them apart.
    setValue(target, u"TZI", REG_BINARY, valueOf(source, u"TZI"));
    setValue(target, u"Std", REG_SZ, standardName ? wideValue(standardName) : valueOf(source, u"Std"));
    setValue(target, u"Dlt", REG_SZ, daylightName ? wideValue(daylightName) : valueOf(source, u"Dlt"));
    RegCloseKey(target);
    RegCloseKey(source);
    RegCloseKey(zones);
}

TEST(Q7TimeZoneComputer, ZoneOfTheWindowsSettings) {
    struct Case {
        const char* name;
        // The zone whose rules the machine follows, and below it the name under which Windows
        // knows it. They are set separately, so a row can pair real rules with a name that the
        // table lacks.
        const char* zone;
        const char* windowsZone;
        int64_t when;
        bool daylightDisabled;
        uint32_t windowsMajor;
        const char16_t* id;
        uint8_t dst;
    };
    // The mode tells whether the computer uses daylight saving at all, not whether it is in force
    // now: Berlin gives 1 in January as well as in July, and 0 once the adjustment is switched
    // off. The last row gives London with mode 0, as the default constructor does, and not the 2
    // of an unknown id in setZone.
    const Case cases[] = {
        {"Korea", "Asia/Seoul", "Korea Standard Time", midJanuary2025, false, 10, u"Asia/Seoul", 2},
        {"Berlin in winter", "Europe/Berlin", "W. Europe Standard Time", midJanuary2025, false, 10, u"Europe/Berlin", 1},
        {"Berlin in summer", "Europe/Berlin", "W. Europe Standard Time", midJuly2025, false, 10, u"Europe/Berlin", 1},
        {"Berlin without the adjustment", "Europe/Berlin", "W. Europe Standard Time", midJuly2025, true, 10,
         u"Europe/Berlin", 0},
        {"New York on Windows XP", "America/New_York", "Eastern Standard Time", midJuly2025, false, 5,
         u"America/New_York", 1},
        {"New York on Windows XP without the adjustment", "America/New_York", "Eastern Standard Time", midJuly2025, true,
         5, u"America/New_York", 0},
        {"Kathmandu", "Asia/Kathmandu", "Nepal Standard Time", midJuly2025, false, 10, u"Asia/Katmandu", 2},
        {"a zone the table does not name", "Asia/Seoul", "Mars Standard Time", midJanuary2025, false, 10,
         u"Europe/London", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The Windows version follows from the major number: 5 gives 5.1 with build 2600, 10 gives
        // 10.0 with build 19045.
        auto machine = wsi::testkit::MachineBuilder()
                           .timeZone(c.zone, c.windowsZone)
                           .dynamicDaylightDisabled(c.daylightDisabled)
                           .windowsVersion(c.windowsMajor, c.windowsMajor == 5 ? 1 : 0, c.windowsMajor == 5 ? 2600 : 19045)
                           .wallClockOffsetMs(offsetTo(c.when))
                           .build();
        const Q7TimeZone zone = Q7TimeZone::currentWindowsZone();
        expectZone(zone, c.id, c.dst, 2);
    }
}

TEST(Q7TimeZoneComputer, WithoutTheTimeZonesKeyTheZoneIsLondon) {
    auto machine = wsi::testkit::MachineBuilder().timeZone("Asia/Seoul", "Korea Standard Time").build();
    HKEY zones = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, zonesKey, 0, KEY_READ | KEY_WRITE, &zones), ERROR_SUCCESS);
    // RegDeleteKeyW refuses a key that still has subkeys, so the zone has to go before its parent
    // can be deleted further down.
    ASSERT_EQ(RegDeleteKeyW(zones, u"Korea Standard Time"), ERROR_SUCCESS);
    RegCloseKey(zones);
    // With no zone left nothing matches.
    expectZone(Q7TimeZone::currentWindowsZone(), u"Europe/London", 0, 2);
    // An empty zones key and a missing one are different paths, the second failing already when
    // the key is opened, but both have to end in the default zone.
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, zonesKey), ERROR_SUCCESS);
    expectZone(Q7TimeZone::currentWindowsZone(), u"Europe/London", 0, 2);
}

// Several registry zones match: the first in enumeration order whose name the table holds wins.
TEST(Q7TimeZoneComputer, FirstMatchingZoneOfTheTableWins) {
    auto machine = wsi::testkit::MachineBuilder().timeZone("Asia/Seoul", "Korea Standard Time").build();
    copyZone(u"Korea Standard Time", u"AAA Local Zone");             // first, but not in the table
    copyZone(u"Korea Standard Time", u"Zulu Standard Time");         // last, not in the table
    copyZone(u"Korea Standard Time", u"Tokyo Standard Time");        // after Korea
    copyZone(u"Korea Standard Time", u"Afghanistan Standard Time", u"Other Standard Time");  // names differ
    // The AAA entry has the same rules and names as Korea and comes first, but its key name is not
    // in the table, so the search must go on. Afghanistan is passed over because its standard name
    // differs from the computer's.
    expectZone(Q7TimeZone::currentWindowsZone(), u"Asia/Seoul", 2, 2);

    // Writes over the earlier copy and so restores Korea's own standard name. The key now wins
    // although it was created after Korea, since the enumeration goes by name.
    copyZone(u"Korea Standard Time", u"Afghanistan Standard Time");  // now a match before Korea
    // The id comes from the name of the matching key, not from its offset: the copied rules are
    // those of Seoul at 540 minutes, yet the result is Kabul.
    expectZone(Q7TimeZone::currentWindowsZone(), u"Asia/Kabul", 2, 2);
}

// In daylight time the daylight names and dates must match too; in standard time they need not.
TEST(Q7TimeZoneComputer, DaylightNamesCountOnlyInDaylightTime) {
    // The Egypt copy is enumerated before W. Europe and differs in its daylight name alone. In
    // January that name is ignored and the copy wins with Africa/Cairo; in July it rules the copy
    // out, and the search goes on to Berlin.
    for (const auto& [when, id] : {std::pair{midJanuary2025, u"Africa/Cairo"}, std::pair{midJuly2025, u"Europe/Berlin"}}) {
        auto machine = wsi::testkit::MachineBuilder()
                           .timeZone("Europe/Berlin", "W. Europe Standard Time")
                           .wallClockOffsetMs(offsetTo(when))
                           .build();
        copyZone(u"W. Europe Standard Time", u"Egypt Standard Time", nullptr, u"Other Daylight Time");
        const Q7TimeZone zone = Q7TimeZone::currentWindowsZone();
        EXPECT_EQ(zone.id(), q(id));
    }
}

// The zone names are read with the system's user-interface language; the thread keeps its own.
TEST(Q7TimeZoneComputer, ThreadLanguageIsKept) {
    // The user's language, the system's language and the one set on the thread are three different
    // values, so going back to the wrong one would show.
    auto machine = wsi::testkit::MachineBuilder()
                       .timeZone("Asia/Seoul", "Korea Standard Time")
                       .set("locale", "uiLanguage", "0x0407")
                       .set("locale", "systemUiLanguage", "0x0409")
                       .build();
    // On a thread of its own, so that the language set here goes with it.
    std::thread([] {
        SetThreadUILanguage(0x0412);
        // The zone has to be found although the thread runs in another language than the system,
        // as the names compared depend on the language.
        expectZone(Q7TimeZone::currentWindowsZone(), u"Asia/Seoul", 2, 2);
        // Checked after the call, as a change of language made during the search must have been
        // undone by then.
        EXPECT_EQ(GetThreadUILanguage(), 0x0412);
    }).join();
}

}  // namespace
