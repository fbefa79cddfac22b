// The computer's time zone: the current Windows zone found among the registry's "Time Zones"
// by its names, biases and change dates, and mapped to an Olson id through the Windows zone
// table.
#include <windows.h>

#include <cstring>
#include <string_view>

#include "Q7Foundation/Q7TimeZone.h"

namespace Morv {

namespace {

const char16_t* const zonesKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones";
const char16_t* const currentZoneKey = u"SYSTEM\\CurrentControlSet\\Control\\TimeZoneInformation";

// The registry's "TZI" record.
struct ZoneRecord {
    LONG bias;
    LONG standardBias;
    LONG daylightBias;
    SYSTEMTIME standardDate;
    SYSTEMTIME daylightDate;
};
static_assert(sizeof(ZoneRecord) == 44, "the TZI record is 44 bytes");

constexpr DWORD nameUnits = 32;  // "Std" and "Dlt" hold up to 64 bytes

// One subkey of "Time Zones"; values that are missing or too large stay zero.
struct Candidate {
    ZoneRecord record{};
    WCHAR standardName[nameUnits + 1] = {};
    WCHAR daylightName[nameUnits + 1] = {};
};

void queryValue(HKEY key, const char16_t* name, void* data, DWORD size) {
    DWORD got = size;
    if (RegQueryValueExW(key, name, nullptr, nullptr, static_cast<LPBYTE>(data), &got) != ERROR_SUCCESS)
        std::memset(data, 0, size);
}

Candidate readCandidate(HKEY key) {
    Candidate candidate;
    DWORD index = 0;  // read as the registry holds it; nothing depends on it
    queryValue(key, u"Index", &index, sizeof index);
    queryValue(key, u"TZI", &candidate.record, sizeof candidate.record);
    queryValue(key, u"Dlt", candidate.daylightName, nameUnits * sizeof(WCHAR));
    queryValue(key, u"Std", candidate.standardName, nameUnits * sizeof(WCHAR));
    return candidate;
}

std::u16string_view nameOf(const WCHAR* text) {
    DWORD n = 0;
    while (n < nameUnits && text[n] != 0) ++n;
    return std::u16string_view(text, n);
}

bool sameDate(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool matches(DWORD result, const TIME_ZONE_INFORMATION& current, const Candidate& candidate) {
    const ZoneRecord& record = candidate.record;
    const bool standardMatches = nameOf(current.StandardName) == nameOf(candidate.standardName) &&
                                 current.Bias == record.bias &&
                                 (sameDate(current.StandardDate, record.standardDate) ||
                                  current.StandardBias == record.standardBias);
    switch (result) {
        case TIME_ZONE_ID_UNKNOWN:
        case TIME_ZONE_ID_STANDARD:
            return standardMatches;
        case TIME_ZONE_ID_DAYLIGHT:
            return standardMatches && nameOf(current.DaylightName) == nameOf(candidate.daylightName) &&
                   (sameDate(current.DaylightDate, record.daylightDate) || current.DaylightBias == record.daylightBias);
        default:
            return false;
    }
}

// The zone as Windows reports it, with its names in the language of the registry's texts.
DWORD currentZoneInformation(TIME_ZONE_INFORMATION& current) {
    const LANGID threadLanguage = GetThreadUILanguage();
    const LANGID systemLanguage = GetSystemDefaultUILanguage();
    const bool switched = threadLanguage != systemLanguage;
    if (switched) SetThreadUILanguage(systemLanguage);
    std::memset(&current, 0, sizeof current);
    const DWORD result = GetTimeZoneInformation(&current);
    if (switched) SetThreadUILanguage(threadLanguage);
    return result;
}

// 1 when Windows adjusts the clock for daylight saving time, 0 when that is switched off or
// cannot be read.
uint8_t daylightMode() {
    OSVERSIONINFOW version;
    std::memset(&version, 0, sizeof version);
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version)) return Q7TimeZone::dstNotUsed;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, currentZoneKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return Q7TimeZone::dstNotUsed;
    DWORD disabled = 0;
    queryValue(key, version.dwMajorVersion < 6 ? u"DisableAutoDaylightTimeSet" : u"DynamicDaylightTimeDisabled",
               &disabled, sizeof disabled);
    RegCloseKey(key);
    return disabled == 0 ? Q7TimeZone::dstUsed : Q7TimeZone::dstNotUsed;
}

}  // namespace

Q7TimeZone Q7TimeZone::currentWindowsZone() {
    TIME_ZONE_INFORMATION current;
    const DWORD result = currentZoneInformation(current);
    const WindowsZoneTable& table = windowsZoneTable();

    HKEY zones = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, zonesKey, 0, KEY_READ, &zones) == ERROR_SUCCESS) {
        for (DWORD index = 0;; ++index) {
            WCHAR name[512];
            DWORD length = 512;
            const LSTATUS rc = RegEnumKeyExW(zones, index, name, &length, nullptr, nullptr, nullptr, nullptr);
            // A name too long for the buffer is passed over; any other failure would repeat
            // at every index, so it ends the search like the end of the list.
            if (rc == ERROR_MORE_DATA) continue;
            if (rc != ERROR_SUCCESS) break;
            HKEY subkey = nullptr;
            if (RegOpenKeyExW(zones, name, 0, KEY_READ, &subkey) != ERROR_SUCCESS) continue;
            const Candidate candidate = readCandidate(subkey);
            RegCloseKey(subkey);
            if (!matches(result, current, candidate)) continue;
            const auto row = table.find(Q7String(name));
            if (row == table.end()) continue;
            RegCloseKey(zones);
            return Q7TimeZone(row->second, daylightMode());
        }
        RegCloseKey(zones);
    }
    Q7TimeZone fallback;
    fallback.setZone(Q7String(u"Europe/London"), dstNotUsed, currentDbVersion);
    return fallback;
}

}  // namespace Morv
