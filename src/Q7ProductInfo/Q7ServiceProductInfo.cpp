/*
 * Sets up the product records of the plain services. The base constructor appends the service code
 * to the model line and sets the remote access flags common to these services; each layout then
 * has its own starting values, which for recording come from a table keyed by service code. The
 * afterLoading steps correct records once stored values have been read into them. Four
 * administration and federation records are also kept as process-wide constants, built during
 * program start.
 */
#include "Q7ProductInfo/Q7ServiceProductInfo.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace Morv {

// ---- The base ----

Q7ProductInfo_Zelbo_Service::Q7ProductInfo_Zelbo_Service(uint32_t serviceCode, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_RemoteAccessable(TYPE_SERVICE, vendorCode, baseCode, oem, name) {
    // The order of the codes in the model line matters, since edition lines and their models
    // append theirs behind this one. A Dolmir1 recording service ends in 31021, 31121.
    modelLine.push_back(serviceCode);
    auto& caps = remoteAccessableCaps;
    caps.encryptPassword = true;
    caps.supportAdmin = true;
    caps.supportNamvo = true;
    caps.saveEncryptionType = 1;
    caps.supportSSL = caps.supportRtp = caps.supportRtsp = false;
    // Each of these is switched off explicitly, so the outcome does not depend on the defaults of
    // the capability record.
    caps.supportWatch = caps.supportSearch = caps.supportAudio = caps.supportRecord = false;
    caps.supportPelvane = caps.supportDdns = caps.supportOnvif = caps.supportVnc = false;
    characterSetCaps.characterSet = 1;
}

// The Bare tag selects a constructor that appends no service code and leaves the capability
// records at their defaults.
Q7ProductInfo_Zelbo_Service::Q7ProductInfo_Zelbo_Service(Bare, uint32_t oem, const Q7String& name)
    : Q7ProductInfo_RemoteAccessable(TYPE_SERVICE, vendorCode, baseCode, oem, name) {}

Q7ProductInfo_Zelbo_Service::~Q7ProductInfo_Zelbo_Service() = default;

// The caller owns the result, which carries the OEM and name but no service code or service
// values.
std::unique_ptr<Q7ProductInfo_Zelbo_Service> Q7ProductInfo_Zelbo_Service::bare(uint32_t oem, const Q7String& name) {
    return std::unique_ptr<Q7ProductInfo_Zelbo_Service>(new Q7ProductInfo_Zelbo_Service(Bare{}, oem, name));
}

// ---- Administration ----

void Q7ZelboAdministrationLayout::setServiceValues(uint32_t) {
    remoteAdminCaps.dulvSetupType = 1;
    remoteAdminCaps.dulvSetupTypeDefault = 1;
    remoteAdminCaps.addressConfigurationTypes = {0, 1};
}

// An empty set does not survive loading: it becomes {0, 1}, the same as in a new model, while a
// loaded {1} stays {1}. The presence flags are not needed, since the content alone decides.
void Q7ZelboAdministrationLayout::afterLoading(const record::Presence*) {
    if (remoteAdminCaps.addressConfigurationTypes.empty()) remoteAdminCaps.addressConfigurationTypes = {0, 1};
}

// ---- Monitoring ----

namespace {

// Both ends are included, so 1 to 4 adds four codes, and a first above last adds none. The last
// code must stay below the largest int32_t, or the final increment would overflow; the highest
// used here is 1210000003.
template <typename Set>
void insertRange(Set& set, int32_t first, int32_t last) {
    for (int32_t code = first; code <= last; ++code) set.insert(code);
}

}  // namespace

void Q7ZelboMonitoringLayout::setServiceValues(uint32_t) {
    auto& events = eventCaps.events;
    insertRange(events, 1, 4);
    insertRange(events, 100, 105);
    events.insert({120, 121});
    insertRange(events, 200, 206);
    // Listed one by one because the codes have gaps: 302 is not among them, so a range from 300 to
    // 304 would add too much.
    events.insert({300, 301, 303, 304, 400, 401, 600, 601, 700, 701});
    insertRange(events, 100000, 100003);
    insertRange(events, 200000, 200008);
    insertRange(events, 300000, 300014);
    events.insert({400000, 400001, 1000000, 1000001, 1000010, 1000011});
    insertRange(events, 1100000000, 1100000004);
    events.insert({1100000100, 1100000101, 1100000200, 1100000201, 1200000000, 1200000001});
    insertRange(events, 1210000000, 1210000003);
    eventCaps.networkEventSupportType = {3};
}

// ---- Client support ----

void Q7ZelboClientSupportLayout::afterLoading(const record::Presence* present) {
    // A null pointer means that no presence information is available, and the version is then left
    // as loaded. Otherwise a missing item 80 sets it to 0. The null test has to come first.
    if (present && !(*present)[80]) clientSupportCaps.vaMetadataObjectPackVersion = 0;
}

// ---- Recording ----

namespace {

// The event codes of the recording services, in three sets.
constexpr std::array<int32_t, 16> eventSetS = {1,   5,   100, 104,    120,     201,     203,     205,
                                               300, 400, 600, 700, 500000, 1000010, 1000011, 1100000200};
// The array size must match the list exactly. A larger size would fill the rest with zeros, and
// code 0 would then be inserted as an event. This set is the first one without 300, 400, 600, 700
// and 1100000200.
constexpr std::array<int32_t, 11> eventSetK = {1, 5, 100, 104, 120, 201, 203, 205, 500000, 1000010, 1000011};
constexpr std::array<int32_t, 12> eventSetB = {1, 100, 104, 201, 203, 205, 400, 600, 700, 500000, 1000010, 1000011};

enum class EventSet : uint8_t { S, K, B };

// One row of the table below. The rows are filled by position, so a new or moved field must be
// matched in every row. For 30021 the row reads as set S, extra event 1100000201, includeData 13,
// and archive and sfo versions of 2.
struct RecordingValues {
    uint32_t serviceCode;
    EventSet events;
    // Added to the event capabilities only.
    int32_t extraEvent;
    uint8_t snapshotSearch;
    uint8_t multiStreamSearchVersion;
    uint8_t vaMetadataSearchVersion;
    uint8_t anprSearchVersion;
    uint8_t localAudioRecordVersion;
    bool includeTextIn;
    uint32_t includeData;
    int32_t archiveVersion;
    uint8_t sfoSupportVersion;
    // Whether OEM 10001 adds the code 1000000 to both event sets.
    bool oemEvent;
};

// clang-format off
constexpr std::array<RecordingValues, 6> recordingServices = {{
    // code   events        extra       snap multi va  anpr audio textIn data arch sfo  oem
    {30021, EventSet::S, 1100000201,  1,   1,    1,  1,   0,    true,  13,  2,   2,  true},
    {30022, EventSet::S, 1100000201,  1,   1,    1,  0,   0,    true,  13,  2,   0,  true},
    {30023, EventSet::S, 1100000201,  1,   1,    1,  0,   0,    true,  13,  2,   0,  true},
    {30024, EventSet::B, 0,           1,   0,    0,  0,   0,    false, 12,  2,   0,  false},
    {30051, EventSet::K, 0,           0,   0,    0,  0,   1,    true,  5,   0,   0,  true},
    {30101, EventSet::K, 0,           0,   0,    0,  0,   0,    false, 0,   0,   0,  true},
}};
// clang-format on

template <size_t N>
void insertAll(std::set<int32_t>& set, const std::array<int32_t, N>& codes) {
    set.insert(codes.begin(), codes.end());
}

void insertEventSet(std::set<int32_t>& set, EventSet which) {
    switch (which) {
    case EventSet::S: insertAll(set, eventSetS); break;
    case EventSet::K: insertAll(set, eventSetK); break;
    case EventSet::B: insertAll(set, eventSetB); break;
    }
}

}  // namespace

// Values shared by all recording services are written here directly, and those that differ come
// from the row for the code.
void Q7ZelboRecordingLayout::setServiceValues(uint32_t serviceCode) {
    const auto row = std::find_if(recordingServices.begin(), recordingServices.end(),
                                  [&](const RecordingValues& v) { return v.serviceCode == serviceCode; });
    // A code without a row, such as 31021, changes nothing at all, not even the shared values
    // below.
    if (row == recordingServices.end()) return;
    const RecordingValues& v = *row;

    auto& search = remoteSearchCaps;
    search.version = 3;
    search.tickType = 1;
    search.recInfoType = 2;
    search.audioPlay = true;
    // Removes the default pairs {3: 6} and {9: 2}, which a new search record would otherwise
    // offer.
    search.serverSideLoaderVersion.clear();
    insertEventSet(search.events, v.events);
    search.snapshotSearch = v.snapshotSearch;
    search.multiStreamSearchVersion = v.multiStreamSearchVersion;
    search.vaMetadataSearchVersion = v.vaMetadataSearchVersion;
    search.anprSearchVersion = v.anprSearchVersion;
    search.localAudioRecordVersion = v.localAudioRecordVersion;

    auto& clip = remoteClipCopyCaps;
    clip.version = 2;
    clip.savePassword = clip.encryptPassword = clip.excludePlayer = clip.existPlayer = true;
    clip.partialClip = clip.assignOffset = true;
    clip.availableChannels = false;
    clip.sizeMeasurerVersion = 1;
    clip.includeTextIn = v.includeTextIn;
    clip.includeData = v.includeData;

    eventCaps.type = 2;
    insertEventSet(eventCaps.events, v.events);
    // Zero marks a row without an extra event and must not be inserted as a code. The extra one is
    // not added to the search events.
    if (v.extraEvent != 0) eventCaps.events.insert(v.extraEvent);

    // The row and the OEM must both allow it: 30024 does not get the code even for OEM 10001.
    if (v.oemEvent && oem == 10001) {
        search.events.insert(1000000);
        eventCaps.events.insert(1000000);
    }
    remoteArchiveCaps.version = v.archiveVersion;
    clientSupportCaps.sfoSupportVersion = v.sfoSupportVersion;
}

// ---- The process-wide constants ----

const Q7ProductInfo_Zelbo_AdminService& sharedAdminServiceInfo() {
    // Built on the first call with OEM 0 and an empty name. The language makes this initialization
    // happen once even with concurrent callers, and every call returns the same object.
    static const Q7ProductInfo_Zelbo_AdminService info(0, Q7String());
    return info;
}

const Q7ProductInfo_Zelbo_AdminFailoverService& sharedAdminFailoverServiceInfo() {
    static const Q7ProductInfo_Zelbo_AdminFailoverService info(0, Q7String());
    return info;
}

const Q7ProductInfo_Zelbo_FederationService& sharedFederationServiceInfo() {
    static const Q7ProductInfo_Zelbo_FederationService info(0, Q7String());
    return info;
}

const Q7ProductInfo_Zelbo_FederationFailoverService& sharedFederationFailoverServiceInfo() {
    static const Q7ProductInfo_Zelbo_FederationFailoverService info(0, Q7String());
    return info;
}

namespace {

// Builds the four constants while the program starts, before any thread of it can ask.
[[maybe_unused]] const bool sharedServiceInfosBuilt = [] {
    // The calls matter for their effect, not their results. An initializer elsewhere that asks
    // earlier still gets a finished object, because each constant is built inside its function.
    sharedAdminServiceInfo();
    sharedAdminFailoverServiceInfo();
    sharedFederationServiceInfo();
    sharedFederationFailoverServiceInfo();
    return true;
}();

}  // namespace

}  // namespace Morv
