// The embedded zone database: every line's place and fields, and the parser's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Q7Foundation/Q7TimeZone.h"
#include "Q7Foundation/Q7TimeZoneDatabase.h"

using namespace Morv;

namespace {

using boost::posix_time::time_duration;

// The quoted fields of one zone line.
std::vector<std::string> fieldsOf(const std::string& line) {
    // The quotes alone guide the cutting: at stands on an opening quote, close on the next one.
    // For a line of the two fields UTC and GMT, the first round takes UTC, with close at 4, and
    // moves at to 6; the second takes GMT and moves at to 12, past the end. A comma inside a field
    // would stay in it; a quote inside a field is not provided for.
    std::vector<std::string> fields;
    std::string::size_type at = 0;
    while (at < line.size()) {
        EXPECT_EQ(line[at], '"') << line;
        const auto close = line.find('"', at + 1);
        // An empty field has its two quotes side by side, so the length is 0 and an empty string
        // is kept. That keeps the field numbers the same in every line.
        fields.push_back(line.substr(at + 1, close - at - 1));
        at = close + 2;  // past the quote and the comma
    }
    return fields;
}

// Gives the whole line whose first field is the id. An unknown id is reported as a failure that
// does not stop the test, and the result is then empty.
std::string lineOf(const std::string& id) {
    // Built on the first call and kept for the later ones, as the tests ask for some hundred lines
    // one at a time. Should an id occur twice, emplace keeps the first line, as the database does.
    static const std::map<std::string, std::string> lines = [] {
        std::map<std::string, std::string> byId;
        for (const char* line : embeddedZoneSpecs()) byId.emplace(fieldsOf(line).front(), line);
        return byId;
    }();
    const auto found = lines.find(id);
    if (found != lines.end()) return found->second;
    ADD_FAILURE() << "no line for " << id;
    return {};
}

// Splits at a comma followed by a space, so an id may itself contain a space, as UTC-02 DST does.
std::vector<std::string> splitIds(const std::string& list) {
    std::vector<std::string> ids;
    std::string::size_type at = 0;
    while (at <= list.size()) {
        // After the last separator find returns npos, which min turns into the end of the list, so
        // the last id is taken whole and at then moves past the end. For UTC-12 alone, comma is 6
        // and at becomes 8. An empty list would give one empty id.
        const auto comma = std::min(list.find(", ", at), list.size());
        ids.push_back(list.substr(at, comma - at));
        at = comma + 2;
    }
    return ids;
}

// "+HH:MM:SS" or "-H:MM:SS" as seconds, sign included.
long secondsOf(const std::string& text) {
    // The sign is applied to the whole sum, as it holds for the minutes and seconds too: -05:30:00
    // is -(5 * 3600 + 30 * 60) = -19800.
    const int sign = text[0] == '-' ? -1 : 1;
    const auto first = text.find(':');
    // The hours reach up to the first colon and may have one digit, as in +2:00:00, which gives
    // 7200. Minutes and seconds need two digits each, since their places are counted from that
    // colon.
    const long h = std::stol(text.substr(1, first - 1));
    const long m = std::stol(text.substr(first + 1, 2));
    const long s = std::stol(text.substr(first + 4, 2));
    return sign * (h * 3600 + m * 60 + s);
}

// A row is set by the offset text and the daylight flag together, so one offset can have two rows.
struct OffsetGroup {
    // Compared as text with field 5 of the line. That is why +02:00:00 and +2:00:00 have rows of
    // their own, although both mean 7200 seconds.
    const char* offsetField;
    // What the parsed zone reports, which its fields may not suggest: UTC-02 DST has daylight
    // rules, yet false here.
    bool hasDst;
    const char* ids;
};

// Every id by its GMT offset field and whether it has daylight saving.
const OffsetGroup offsetGroups[] = {
    {"-14:00:00", false, "Pacific/Kiritimati"},
    {"-13:00:00", false, "Pacific/Enderbury, Pacific/Tongatapu"},
    {"-12:45:00", true, "Pacific/Chatham"},
    {"-12:00:00", false, "Asia/Kamchatka, Pacific/Funafuti, Pacific/Kwajalein, Pacific/Majuro, Pacific/Nauru, Pacific/Tarawa, Pacific/Wake, Pacific/Wallis, UTC+12"},
    {"-12:00:00", true, "Antarctica/McMurdo, Antarctica/South_Pole, Asia/Anadyr, Pacific/Auckland, Pacific/Fiji"},
    {"-11:30:00", false, "Pacific/Norfolk"},
    {"-11:00:00", false, "Asia/Magadan, Pacific/Efate, Pacific/Guadalcanal, Pacific/Kosrae, Pacific/Noumea, Pacific/Ponape"},
    {"-10:30:00", true, "Australia/Lord_Howe"},
    {"-10:00:00", false, "Antarctica/DumontDUrville, Asia/Vladivostok, Australia/Brisbane, Australia/Lindeman, Pacific/Guam, Pacific/Port_Moresby, Pacific/Saipan, Pacific/Truk, Pacific/Yap"},
    {"-10:00:00", true, "Asia/Sakhalin, Australia/Hobart, Australia/Melbourne, Australia/Sydney"},
    {"-09:30:00", false, "Australia/Darwin"},
    {"-09:30:00", true, "Australia/Adelaide, Australia/Broken_Hill"},
    {"-09:00:00", false, "Asia/Choibalsan, Asia/Dili, Asia/Jayapura, Asia/Pyongyang, Asia/Seoul, Asia/Tokyo, Asia/Yakutsk, Pacific/Palau"},
    {"-08:00:00", false, "Antarctica/Casey, Asia/Beijing, Asia/Brunei, Asia/Chongqing, Asia/Harbin, Asia/Hong_Kong, Asia/Irkutsk, Asia/Kashgar, Asia/Kuala_Lumpur, Asia/Kuching, Asia/Macao, Asia/Macau, Asia/Makassar, Asia/Manila, Asia/Shanghai, Asia/Singapore, Asia/Taipei, Asia/Ujung_Pandang, Asia/Ulaanbaatar, Asia/Urumqi, Australia/Perth"},
    {"-07:00:00", false, "Antarctica/Davis, Asia/Bangkok, Asia/Hovd, Asia/Jakarta, Asia/Krasnoyarsk, Asia/Novosibirsk, Asia/Phnom_Penh, Asia/Pontianak, Asia/Saigon, Asia/Vientiane, Indian/Christmas"},
    {"-06:30:00", false, "Asia/Rangoon, Indian/Cocos"},
    {"-06:00:00", false, "Antarctica/Mawson, Antarctica/Vostok, Asia/Almaty, Asia/Colombo, Asia/Dhaka, Asia/Qyzylorda, Asia/Thimphu, Indian/Chagos"},
    {"-06:00:00", true, "Asia/Omsk"},
    {"-05:45:00", false, "Asia/Katmandu"},
    {"-05:30:00", false, "Asia/Calcutta"},
    {"-05:00:00", false, "Asia/Ashgabat, Asia/Dushanbe, Asia/Karachi, Asia/Oral, Asia/Samarkand, Asia/Tashkent, Asia/Yekaterinburg, Indian/Kerguelen, Indian/Maldives"},
    {"-05:00:00", true, "Asia/Aqtobe, Asia/Bishkek"},
    {"-04:30:00", false, "Asia/Kabul"},
    {"-04:00:00", false, "Asia/Baku, Asia/Dubai, Asia/Muscat, Indian/Mahe, Indian/Mauritius, Indian/Reunion"},
    {"-04:00:00", true, "Asia/Aqtau, Asia/Tbilisi, Asia/Yerevan, Europe/Samara"},
    {"-03:30:00", true, "Asia/Tehran"},
    {"-03:00:00", false, "Africa/Addis_Ababa, Africa/Asmera, Africa/Dar_es_Salaam, Africa/Djibouti, Africa/Kampala, Africa/Khartoum, Africa/Mogadishu, Africa/Nairobi, Antarctica/Syowa, Asia/Aden, Asia/Baghdad, Asia/Bahrain, Asia/Istanbul, Asia/Kuwait, Asia/Qatar, Asia/Riyadh, Europe/Istanbul, Europe/Minsk, Europe/Moscow, Europe/Volgograd, Indian/Antananarivo, Indian/Comoro, Indian/Mayotte"},
    {"-02:00:00", false, "Africa/Blantyre, Africa/Bujumbura, Africa/Cairo, Africa/Gaborone, Africa/Harare, Africa/Johannesburg, Africa/Kigali, Africa/Lubumbashi, Africa/Lusaka, Africa/Maputo, Africa/Maseru, Africa/Mbabane, Africa/Tripoli, Europe/Kaliningrad, Europe/Tallinn"},
    {"-02:00:00", true, "Asia/Amman, Asia/Beirut, Asia/Damascus, Asia/Gaza, Asia/Jerusalem, Asia/Nicosia, Europe/Athens, Europe/Bucharest, Europe/Chisinau, Europe/Helsinki, Europe/Kiev, Europe/Nicosia, Europe/Riga, Europe/Simferopol, Europe/Sofia, Europe/Uzhgorod, Europe/Vilnius, Europe/Zaporozhye"},
    {"-01:00:00", false, "Africa/Algiers, Africa/Bangui, Africa/Brazzaville, Africa/Douala, Africa/Kinshasa, Africa/Lagos, Africa/Libreville, Africa/Luanda, Africa/Malabo, Africa/Ndjamena, Africa/Niamey, Africa/Porto-Novo, Africa/Tunis"},
    {"-01:00:00", true, "Africa/Ceuta, Africa/Windhoek, Arctic/Longyearbyen, Atlantic/Jan_Mayen, Europe/Amsterdam, Europe/Andorra, Europe/Belgrade, Europe/Berlin, Europe/Bratislava, Europe/Brussels, Europe/Budapest, Europe/Copenhagen, Europe/Gibraltar, Europe/Ljubljana, Europe/Luxembourg, Europe/Madrid, Europe/Malta, Europe/Monaco, Europe/Oslo, Europe/Paris, Europe/Prague, Europe/Rome, Europe/San_Marino, Europe/Sarajevo, Europe/Skopje, Europe/Stockholm, Europe/Tirane, Europe/Vaduz, Europe/Vatican, Europe/Vienna, Europe/Warsaw, Europe/Zagreb, Europe/Zurich"},
    {"-00:00:00", false, "Africa/Abidjan, Africa/Accra, Africa/Bamako, Africa/Banjul, Africa/Bissau, Africa/Conakry, Africa/Dakar, Africa/El_Aaiun, Africa/Freetown, Africa/Lome, Africa/Monrovia, Africa/Nouakchott, Africa/Ouagadougou, Africa/Sao_Tome, Africa/Timbuktu, America/Danmarkshavn, Atlantic/Reykjavik, Atlantic/St_Helena, UTC"},
    {"-00:00:00", true, "Africa/Casablanca, Atlantic/Canary, Atlantic/Faeroe, Atlantic/Madeira, Europe/Belfast, Europe/Dublin, Europe/Lisbon, Europe/London"},
    {"+01:00:00", false, "Atlantic/Cape_Verde"},
    {"+01:00:00", true, "America/Scoresbysund, Atlantic/Azores"},
    {"+02:00:00", false, "America/Noronha, Atlantic/South_Georgia, UTC-02"},
    {"+2:00:00", false, "UTC-02 DST"},
    {"+03:00:00", false, "America/Belem, America/Buenos_Aires, America/Catamarca, America/Cayenne, America/Cordoba, America/Jujuy, America/Mendoza, America/Montevideo, America/Paramaribo, America/Rosario"},
    {"+03:00:00", true, "America/Araguaina, America/Fortaleza, America/Godthab, America/Maceio, America/Miquelon, America/Recife, America/Sao_Paulo"},
    {"+03:30:00", true, "America/St_Johns, Canada/Newfoundland"},
    {"+04:00:00", false, "America/Anguilla, America/Antigua, America/Aruba, America/Barbados, America/Boa_Vista, America/Caracas, America/Curacao, America/Dominica, America/Grenada, America/Guadeloupe, America/Guyana, America/La_Paz, America/Manaus, America/Martinique, America/Montserrat, America/Port_of_Spain, America/Porto_Velho, America/Puerto_Rico, America/Santo_Domingo, America/St_Kitts, America/St_Lucia, America/St_Thomas, America/St_Vincent, America/Thule, America/Tortola"},
    {"+04:00:00", true, "America/Asuncion, America/Cuiaba, America/Glace_Bay, America/Goose_Bay, America/Halifax, America/Santiago, Antarctica/Palmer, Atlantic/Bermuda, Atlantic/Stanley"},
    {"+05:00:00", false, "America/Bogota, America/Cancun, America/Cayman, America/Eirunepe, America/Guayaquil, America/Jamaica, America/Lima, America/Panama, America/Port-au-Prince, America/Rio_Branco"},
    {"+05:00:00", true, "America/Detroit, America/Grand_Turk, America/Havana, America/Indiana/Indianapolis, America/Indiana/Marengo, America/Indiana/Vevay, America/Indianapolis, America/Iqaluit, America/Kentucky/Louisville, America/Kentucky/Monticello, America/Louisville, America/Montreal, America/Nassau, America/New_York, America/Nipigon, America/Pangnirtung, America/Thunder_Bay"},
    {"+06:00:00", false, "America/Belize, America/Costa_Rica, America/El_Salvador, America/Guatemala, America/Managua, America/Regina, America/Swift_Current, America/Tegucigalpa, Pacific/Galapagos"},
    {"+06:00:00", true, "America/Chicago, America/Indiana/Knox, America/Menominee, America/Merida, America/Mexico_City, America/Monterrey, America/North_Dakota/Center, America/Rainy_River, America/Rankin_Inlet, America/Winnipeg, Pacific/Easter"},
    {"+07:00:00", false, "America/Dawson_Creek, America/Hermosillo, America/Phoenix"},
    {"+07:00:00", true, "America/Boise, America/Cambridge_Bay, America/Chihuahua, America/Denver, America/Edmonton, America/Inuvik, America/Mazatlan, America/Shiprock, America/Yellowknife"},
    {"+08:00:00", false, "Pacific/Pitcairn"},
    {"+08:00:00", true, "America/Dawson, America/Los_Angeles, America/Tijuana, America/Vancouver, America/Whitehorse"},
    {"+09:00:00", false, "Pacific/Gambier"},
    {"+09:00:00", true, "America/Anchorage, America/Juneau, America/Nome, America/Yakutat"},
    {"+09:30:00", false, "Pacific/Marquesas"},
    {"+10:00:00", false, "Pacific/Fakaofo, Pacific/Honolulu, Pacific/Johnston, Pacific/Rarotonga, Pacific/Tahiti"},
    {"+10:00:00", true, "America/Adak"},
    {"+11:00:00", false, "Pacific/Midway, Pacific/Niue, Pacific/Pago_Pago, UTC-11"},
    {"+11:00:00", true, "Pacific/Apia"},
    {"+12:00:00", false, "UTC-12"},
};

// Takes each id of the table through three sources, the raw line, the zone parsed from it and
// Q7TimeZone, and all of them have to agree with its row.
TEST(Q7TimeZoneDatabase, EveryIdHasItsOffsetAndDaylightSaving) {
    const TimeZoneDatabase& database = timeZoneDatabase();
    size_t total = 0;
    for (const OffsetGroup& group : offsetGroups) {
        for (const std::string& id : splitIds(group.ids)) {
            SCOPED_TRACE(id);
            ++total;
            const auto zone = database.time_zone_from_region(id);
            // Ends the test at an unknown id, since the next checks go through the pointer.
            ASSERT_TRUE(zone);
            EXPECT_EQ(fieldsOf(lineOf(id))[5], group.offsetField);
            EXPECT_EQ(zone->has_dst(), group.hasDst);
            // For Asia/Calcutta both sides are -19800 seconds; with the sign turned and divided by
            // 60, that makes the 330 minutes expected of Q7TimeZone below.
            EXPECT_EQ(zone->base_utc_offset().total_seconds(), secondsOf(group.offsetField));
            // The field counts west of Greenwich; the zone's minutes count east.
            EXPECT_EQ(Q7TimeZone::minutesFromGmt(Q7String(id.c_str())), -secondsOf(group.offsetField) / 60);
        }
    }
    // Each id of the table was found, and the database must hold as many ids as the table lists. A
    // zone added to the data without a row here therefore fails the test.
    EXPECT_EQ(total, 390u);
    EXPECT_EQ(database.region_list().size(), 390u);
}

// The order of the lines is checked as well: eleven region blocks, themselves in alphabetical
// order, and six fixed offsets at the end.
TEST(Q7TimeZoneDatabase, LinesComeInRegionBlocksThenTheFixedOffsets) {
    const auto specs = embeddedZoneSpecs();
    // Has to hold before the rest, as the steps below count six lines back from the end.
    ASSERT_EQ(specs.size(), 390u);
    std::vector<std::string> ids;
    for (const char* line : specs) {
        const auto fields = fieldsOf(line);
        // Empty fields count too, so a zone without daylight saving also has eleven.
        EXPECT_EQ(fields.size(), 11u) << line;
        ids.push_back(fields.front());
    }
    // The order is that of the data and does not follow the offsets: UTC-02 DST stands between
    // UTC-12 and UTC-11.
    const std::vector<std::string> fixed = {"UTC-12", "UTC-02 DST", "UTC-11", "UTC-02", "UTC", "UTC+12"};
    EXPECT_EQ(std::vector<std::string>(ids.end() - 6, ids.end()), fixed);

    const std::vector<std::string> regions = {"Africa", "America", "Antarctica", "Arctic", "Asia", "Atlantic",
                                              "Australia", "Canada", "Europe", "Indian", "Pacific"};
    // One cursor runs over all regions, and each block starts where the one before it ended. A
    // region that is split or out of turn shows up as an empty block or at the final check.
    auto at = ids.begin();
    for (const std::string& region : regions) {
        SCOPED_TRACE(region);
        // rfind with position 0 looks only at the start of the id, so this finds the first id
        // without the prefix. The slash makes sure that the whole region name matches, and the
        // search stops before the fixed offsets.
        const auto end = std::find_if(at, ids.end() - 6, [&](const std::string& id) { return id.rfind(region + "/", 0) != 0; });
        std::vector<std::string> block(at, end);
        ASSERT_FALSE(block.empty());
        std::vector<std::string> sorted = block;
        // Sorts by byte value, where the hyphen comes before the underscore and both before small
        // letters: Port-au-Prince, Port_of_Spain, Porto_Velho.
        std::sort(sorted.begin(), sorted.end());
        if (region == "Asia") {
            // The one id out of alphabetical order.
            sorted.erase(std::find(sorted.begin(), sorted.end(), "Asia/Qyzylorda"));
            // The data has Asia/Qyzylorda just before Asia/Qatar, where sorting would put it
            // after. Moving this one id in the sorted copy keeps the check strict for the rest of
            // the block.
            sorted.insert(std::find(sorted.begin(), sorted.end(), "Asia/Qatar"), "Asia/Qyzylorda");
        }
        EXPECT_EQ(block, sorted);
        at = end;
    }
    // Nothing may be left between the Pacific block and the fixed offsets; an id of another region
    // there would have stopped the cursor earlier.
    EXPECT_EQ(at, ids.end() - 6);
}

TEST(Q7TimeZoneDatabase, TellingLinesFieldByField) {
    // The fields are the id, the standard abbreviation and name, the daylight abbreviation and
    // name, the offset, the daylight shift, then the start rule with its time of day and the end
    // rule with its time of day. A rule gives the week, the weekday and the month, with -1 for the
    // last week and 0 for Sunday: 2;0;3 is the second Sunday of March.
    const std::vector<std::vector<std::string>> lines = {
        {"Europe/London", "GMT", "GMT", "BST", "BST", "-00:00:00", "+01:00:00", "-1;0;3", "+01:00:00", "-1;0;10", "+02:00:00"},
        {"America/New_York", "EST", "EST", "EDT", "EDT", "+05:00:00", "+01:00:00", "2;0;3", "+02:00:00", "1;0;11", "+02:00:00"},
        {"Asia/Seoul", "KST", "KST", "", "", "-09:00:00", "+00:00:00", "", "", "", "+00:00:00"},
        {"Asia/Calcutta", "IST", "IST", "", "", "-05:30:00", "+00:00:00", "", "", "", "+00:00:00"},
        {"Australia/Lord_Howe", "LHST", "LHST", "LHST", "LHST", "-10:30:00", "+00:30:00", "-1;0;10", "+02:00:00", "-1;0;3", "+02:00:00"},
        {"Africa/Casablanca", "WET", "WET", "WEST", "WEST", "-00:00:00", "+01:00:00", "2;0;7", "+02:00:00", "-1;0;10", "+03:00:00"},
        {"America/Cancun", "EST", "EST", "", "", "+05:00:00", "", "", "", "", ""},
        {"UTC-12", "GMT", "GMT", "", "", "+12:00:00", "+00:00:00", "", "", "", "+00:00:00"},
        {"UTC-02 DST", "GMT", "GMT", "", "", "+2:00:00", "+01:00:00", "-1;0;3", "+02:00:00", "-1;0;9", "+02:00:00"},
        {"UTC-11", "GMT", "GMT", "", "", "+11:00:00", "+00:00:00", "", "", "", "+00:00:00"},
        {"UTC-02", "GMT", "GMT", "", "", "+02:00:00", "+00:00:00", "", "", "", "+00:00:00"},
        {"UTC", "GMT", "GMT", "", "", "-00:00:00", "+00:00:00", "", "", "", "+00:00:00"},
        {"UTC+12", "GMT", "GMT", "", "", "-12:00:00", "+00:00:00", "", "", "", "+00:00:00"},
    };
    for (const auto& expected : lines) {
        SCOPED_TRACE(expected.front());
        // The raw text is compared first, so a failure here points to the data, and one further
        // down alone points to the parsing.
        EXPECT_EQ(fieldsOf(lineOf(expected.front())), expected);
        // What the parser made of the line.
        const auto zone = timeZoneDatabase().time_zone_from_region(expected.front());
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->std_zone_abbrev(), expected[1]);
        EXPECT_EQ(zone->std_zone_name(), expected[2]);
        EXPECT_EQ(zone->dst_zone_abbrev(), expected[3]);
        EXPECT_EQ(zone->dst_zone_name(), expected[4]);
        EXPECT_EQ(zone->base_utc_offset().total_seconds(), secondsOf(expected[5]));
        // The daylight abbreviation alone decides: UTC-02 DST fills in both rules and their times
        // but leaves this field empty.
        EXPECT_EQ(zone->has_dst(), !expected[3].empty());
        // The shift is read only for zones with daylight saving. America/Cancun leaves field 6
        // empty, and secondsOf cannot work on an empty text. For Australia/Lord_Howe, +00:30:00
        // gives 1800 seconds.
        if (zone->has_dst()) {
            EXPECT_EQ(zone->dst_offset().total_seconds(), secondsOf(expected[6]));
        }
    }
    // The rules of a line with daylight saving are parsed: London changes on the last Sundays
    // of March and October 2024.
    const auto london = timeZoneDatabase().time_zone_from_region("Europe/London");
    // The date comes from the rule -1;0;3 and the hour from the +01:00:00 after it; the end on the
    // next line comes from -1;0;10 and +02:00:00 in the same way. Both are local times.
    EXPECT_EQ(boost::posix_time::to_simple_string(london->dst_local_start_time(2024)), "2024-Mar-31 01:00:00");
    EXPECT_EQ(boost::posix_time::to_simple_string(london->dst_local_end_time(2024)), "2024-Oct-27 02:00:00");
}

TEST(Q7TimeZoneDatabase, NamedZones) {
    const TimeZoneDatabase& database = timeZoneDatabase();
    // Two ids with the same offset and daylight saving. The offset is positive because the
    // database counts the hours west of Greenwich, as the field does.
    for (const char* id : {"America/St_Johns", "Canada/Newfoundland"}) {
        const auto zone = database.time_zone_from_region(id);
        ASSERT_TRUE(zone) << id;
        EXPECT_TRUE(zone->has_dst());
        EXPECT_EQ(zone->base_utc_offset(), time_duration(3, 30, 0));
    }
    // An id that is not in the data gives a null pointer and no exception.
    EXPECT_FALSE(database.time_zone_from_region("America/Newfoundland"));
    // Both zones have the offset +11:00:00, so only the daylight fields tell them apart.
    EXPECT_TRUE(database.time_zone_from_region("Pacific/Apia")->has_dst());
    EXPECT_FALSE(database.time_zone_from_region("Pacific/Midway")->has_dst());
    // Daylight fields without a daylight abbreviation are not daylight saving.
    EXPECT_FALSE(database.time_zone_from_region("UTC-02 DST")->has_dst());
    // The one-digit hour of +2:00:00 is parsed like +02:00:00.
    EXPECT_EQ(database.time_zone_from_region("UTC-02 DST")->base_utc_offset(), time_duration(2, 0, 0));
    // The minus covers hours and minutes together: -(5 * 3600 + 45 * 60) = -20700 seconds.
    EXPECT_EQ(database.time_zone_from_region("Asia/Katmandu")->base_utc_offset(), -time_duration(5, 45, 0));
    EXPECT_EQ(boost::posix_time::to_simple_string(database.time_zone_from_region("Asia/Katmandu")->base_utc_offset()),
              "-05:45:00");
    // Look-up is exact.
    EXPECT_FALSE(database.time_zone_from_region("europe/london"));
    // A trailing space is not trimmed, and the empty id is as unknown as any other that is not in
    // the data.
    EXPECT_FALSE(database.time_zone_from_region("Europe/London "));
    EXPECT_FALSE(database.time_zone_from_region(""));
    // A second call returns the same object and does not build another.
    EXPECT_EQ(&timeZoneDatabase(), &database);
}

// Works on an empty database of its own, so the test lines never reach the shared one. A line with
// fewer or more than eleven fields has to be dropped without an exception, or the test would end
// right there.
TEST(Q7TimeZoneDatabase, LinesOfTheWrongFieldCountAreSkipped) {
    TimeZoneDatabase database;
    addZoneSpecLine(database, R"("Test/Ten","A","A","","","-01:00:00","+00:00:00","","","")");
    addZoneSpecLine(database, R"("Test/Twelve","A","A","","","-01:00:00","+00:00:00","","","","+00:00:00","x")");
    addZoneSpecLine(database, "");
    // A date rule of two numbers is a wrong field count too.
    addZoneSpecLine(database, R"("Test/Rule","A","A","B","B","-01:00:00","+01:00:00","-1;0","+02:00:00","-1;0;10","+03:00:00")");
    // Four lines have gone in and none has left an id behind.
    EXPECT_TRUE(database.region_list().empty());

    // Apart from its id, this line differs from the one before only by the third number of the
    // start rule, so that number alone made the difference.
    addZoneSpecLine(database, R"("Test/Good","A","A","B","B","-01:00:00","+01:00:00","-1;0;3","+02:00:00","-1;0;10","+03:00:00")");
    ASSERT_TRUE(database.time_zone_from_region("Test/Good"));
    EXPECT_TRUE(database.time_zone_from_region("Test/Good")->has_dst());
    // The same id again keeps the first.
    addZoneSpecLine(database, R"("Test/Good","C","C","","","-02:00:00","+00:00:00","","","","+00:00:00")");
    // The repeated line had the abbreviation C, so A shows that it replaced nothing.
    EXPECT_EQ(database.time_zone_from_region("Test/Good")->std_zone_abbrev(), "A");
    // Other errors are not the loader's to hide: a month 13 in a rule.
    EXPECT_THROW(addZoneSpecLine(database, R"("Test/Month","A","A","B","B","-01:00:00","+01:00:00","-1;0;13","+02:00:00","-1;0;10","+03:00:00")"),
                 std::exception);
    // Neither the repeated id nor the line that threw has added an entry; Test/Good is still
    // alone.
    EXPECT_EQ(database.region_list().size(), 1u);
    // One line at a time: what follows a line break is not parsed.
    addZoneSpecLine(database, "\"Test/First\",\"A\",\"A\",\"\",\"\",\"-01:00:00\",\"+00:00:00\",\"\",\"\",\"\",\"+00:00:00\"\n"
                              "\"Test/Second\",\"A\",\"A\",\"\",\"\",\"-01:00:00\",\"+00:00:00\",\"\",\"\",\"\",\"+00:00:00\"");
    // Both texts are complete lines of eleven fields, so only the line break can keep Test/Second
    // out.
    EXPECT_TRUE(database.time_zone_from_region("Test/First"));
    EXPECT_FALSE(database.time_zone_from_region("Test/Second"));
}

// Compares the ids and their order with the shared database. The zones behind the ids are not
// compared here.
TEST(Q7TimeZoneDatabase, EmbeddedLinesLoadIntoAFreshDatabaseAlike) {
    TimeZoneDatabase database;
    loadEmbeddedZoneSpecs(database);
    EXPECT_EQ(database.region_list(), timeZoneDatabase().region_list());
}

}  // namespace

namespace {

// In a fresh process (the child of a thread-safe death test runs the test anew), several
// threads reach the database and the Windows zone table first at the same moment: each is
// filled once and all see the same complete object.
void reachTablesFromManyThreadsAtOnce() {
    constexpr int threads = 8;
    // Each thread adds itself and then waits until all eight are counted, so none reaches the
    // tables long before the others.
    std::atomic<int> ready{0};
    // Both vectors have their full size before the first thread starts, and thread i writes only
    // element i. So no lock is needed, and no element moves while the threads run.
    std::vector<const TimeZoneDatabase*> databases(threads);
    std::vector<const Q7TimeZone::WindowsZoneTable*> tables(threads);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        // The index is captured by value, as the loop changes it while the threads run. What is
        // captured by reference outlives them, since they are joined below.
        workers.emplace_back([&, i] {
            ++ready;
            while (ready.load() < threads) std::this_thread::yield();
            databases[i] = &timeZoneDatabase();
            tables[i] = &Q7TimeZone::windowsZoneTable();
        });
    }
    // The results may be read without a lock only after these joins.
    for (std::thread& worker : workers) worker.join();
    bool same = true;
    // A single address that differs from element 0 would mean that some thread was given another
    // object.
    for (int i = 0; i < threads; ++i) same = same && databases[i] == databases[0] && tables[i] == tables[0];
    // Equal addresses say nothing about the contents, so the sizes are checked too: 390 zones and
    // 96 entries in the Windows zone table.
    const bool complete = databases[0]->region_list().size() == 390 && tables[0]->size() == 96;
    // The parent process sees only the exit status, so both results are folded into 0 or 1.
    std::exit(same && complete ? 0 : 1);
}

TEST(Q7TimeZoneDatabase, FirstUseFromManyThreadsFillsOnce) {
    // Has to be set before EXPECT_EXIT. With this style the child starts the program anew, while a
    // plain fork could inherit tables that an earlier test had already filled, and the first use
    // would go untested.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(reachTablesFromManyThreadsAtOnce(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
