/*
 * Keeps the description of each service type as a compile-time array of plain rows and turns it,
 * once, into an array of ServiceBasicInfo objects. buildTable makes element i from row i,
 * serviceBasicInfoTable holds the result in a local static, and serviceTable points to its first
 * element. The position in the array is the service type, so rows must not be reordered or removed
 * from the middle.
 */
#include "admin/ServiceBasicInfo.h"

#include <array>
#include <utility>

namespace Morv {

// The first four parameters share one type, as do the four file names and the two flags, so
// arguments swapped within such a group still compile.
ServiceBasicInfo::ServiceBasicInfo(int32_t displayNameTextId_, int32_t kind_, int32_t firstCode_, int32_t secondCode_,
                                   const Q7String& keyFileName_, const Q7String& configFileName_,
                                   const Q7String& programFileName_, const Q7String& cacheFileName_,
                                   int32_t orderValue_, uint8_t failoverFlag1_, uint8_t failoverFlag2_,
                                   int32_t lastCode_)
    : displayNameTextId(displayNameTextId_),
      kind(kind_),
      firstCode(firstCode_),
      secondCode(secondCode_),
      keyFileName(keyFileName_),
      configFileName(configFileName_),
      programFileName(programFileName_),
      cacheFileName(cacheFileName_),
      orderValue(orderValue_),
      failoverFlag1(failoverFlag1_),
      failoverFlag2(failoverFlag2_),
      lastCode(lastCode_) {}

ServiceBasicInfo::~ServiceBasicInfo() = default;

namespace {

// Holds only numbers and pointers to literals, so the rows can be constexpr, which
// ServiceBasicInfo with its ordinary constructor cannot. Rows are filled by position: a value left
// out at the end of a row compiles and becomes zero.
struct Row {
    // The kind equals the row index up to row 15 and departs from it after: row 16 has kind 17 and
    // row 17 has kind 11. Kinds also repeat, 6 being at rows 6, 19 and 20, so a kind must not be
    // used as an index. The codes repeat too: rows 17 and 18 both have 30 and 31.
    int32_t textId, kind, firstCode, secondCode;
    // Some names are shared: rows 1 and 2 have the same key and configuration files, and rows 1,
    // 2, 11 and 17 the same cache file. The program name differs in every row.
    const char16_t *keyFile, *configFile, *program, *cacheFile;
    // Neither unique nor rising with the type: rows 7, 8 and 21 share 40, and row 4 has 70 where
    // row 5 has 50. A sort by it needs a second key for a fixed order.
    int32_t order;
    // Both flags are equal in every row, and set in rows 2, 4, 8, 16, 17 and 20.
    uint8_t failover1, failover2;
    // Signed, since row 7 holds -1.
    int32_t lastCode;
};

// One row per service type, in type order.
constexpr Row rows[serviceTypeCount] = {
    {911, 0, 0, 0, u"", u"", u"", u"", 0, 0, 0, 0},
    {690, 1, 1, 2, u"adminServiceKey.dat", u"AdministrationServiceRegistry.dat", u"AdministrationService.exe", u"ServiceCommonConfig.conf", 20, 0, 0, 0},
    {2553, 2, 20, 21, u"adminServiceKey.dat", u"AdministrationServiceRegistry.dat", u"AdminFailoverService.exe", u"ServiceCommonConfig.conf", 20, 1, 1, 2},
    {1317, 3, 101, 104, u"recordingServiceKey.dat", u"RecordingServiceConfig.conf", u"RecordingService.exe", u"RecordingServiceCache.conf", 30, 0, 0, 3},
    {2529, 4, 111, 114, u"recordingFailoverServiceKey.dat", u"RecordingFailoverServiceConfig.conf", u"RecordingFailoverService.exe", u"RecordingFailoverServiceCache.conf", 70, 1, 1, 2},
    {798, 5, 401, 403, u"backupServiceKey.dat", u"BackupServiceConfig.conf", u"BackupService.exe", u"BackupServiceCache.conf", 50, 0, 0, 6},
    {1455, 6, 201, 202, u"streamingServiceKey.dat", u"StreamingServiceConfig.conf", u"StreamingService.exe", u"StreamingServiceCache.conf", 60, 0, 0, 2},
    {1132, 7, 301, 303, u"monitoringserviceKey.dat", u"MonitoringServiceConfig.conf", u"MonitoringService.exe", u"MonitoringServiceCache.conf", 40, 0, 0, -1},
    {2719, 8, 311, 313, u"monitoringfailoverserviceKey.dat", u"MonitoringFailoverServiceConfig.conf", u"MonitoringFailoverService.exe", u"MonitoringFailoverServiceCache.conf", 40, 1, 1, 6},
    {911, 9, 501, 502, u"transserviceKey.dat", u"TransServiceconfig.conf", u"TranscodingService.exe", u"TranscodingServiceCache.conf", 0, 0, 0, 0},
    {2726, 10, 601, 602, u"webserviceKey.dat", u"WebServiceConfig.conf", u"WebService.exe", u"WebServiceCache.conf", 100, 0, 0, 6},
    {2214, 11, 10, 11, u"federationServiceKey.dat", u"FederationServiceRegistry.dat", u"FederationService.exe", u"ServiceCommonConfig.conf", 20, 0, 0, 0},
    {2530, 12, 121, 124, u"recordingRedundantServiceKey.dat", u"RecordingRedundantServiceConfig.conf", u"RecordingRedundantService.exe", u"RecordingRedundantServiceCache.conf", 80, 0, 0, 2},
    {2683, 13, 701, 702, u"analyticsServiceKey.dat", u"AnalyticsServiceConfig.conf", u"VideoAnalyticsService.exe", u"VideoAnalyticsServiceCache.conf", 90, 0, 0, 2},
    {5869, 14, 801, 802, u"rtpserviceKey.dat", u"RTPServiceConfig.conf", u"RTPService.exe", u"RTPServiceCache.conf", 110, 0, 0, 2},
    {2915, 15, 901, 902, u"videoWallServiceKey.dat", u"VideoWallServiceConfig.conf", u"VideoWallService.exe", u"VideoWallServiceCache.conf", 120, 0, 0, 6},
    {3646, 17, 911, 912, u"videoWallFailoverServiceKey.dat", u"VideoWallFailoverServiceConfig.conf", u"VideoWallFailoverService.exe", u"VideoWallFailoverServiceCache.conf", 120, 1, 1, 6},
    {4051, 11, 30, 31, u"federationFailoverServiceKey.dat", u"FederationFailoverServiceRegistry.dat", u"FederationFailoverService.exe", u"ServiceCommonConfig.conf", 20, 1, 1, 4},
    {4309, 1, 30, 31, u"mediaServiceKey.dat", u"MediaServiceConfig.conf", u"MediaService.exe", u"MediaServiceCache.conf", 130, 0, 0, 0},
    {4130, 6, 921, 922, u"mobileServiceKey.dat", u"MobileServiceRegistry.dat", u"MobileService.exe", u"MobileServiceCache.conf", 140, 0, 0, 2},
    {3661, 6, 1101, 1102, u"streamingFailoverServiceKey.dat", u"StreamingFailoverServiceConfig.conf", u"StreamingFailoverService.exe", u"StreamingFailoverServiceCache.conf", 150, 1, 1, 2},
    {3186, 7, 321, 323, u"monitoringFederationServiceKey.dat", u"MonitoringFederationServiceConfig.conf", u"MonitoringFederationService.exe", u"MonitoringFederationServiceCache.conf", 40, 0, 0, 4},
    {5492, 13, 1201, 1202, u"personMatchServiceKey.dat", u"PersonMatchServiceConfig.conf", u"PersonMatchService.exe", u"PersonMatchServiceCache.conf", 90, 0, 0, 6},
};

template <size_t... I>
std::array<ServiceBasicInfo, sizeof...(I)> buildTable(std::index_sequence<I...>) {
    // The pack expands to one constructor call per index, in order: I = 3 gives the element with
    // kind 3 and codes 101 and 104. The elements are made inside the braces because the class has
    // no default constructor, so the array could not be created first and filled later.
    return {ServiceBasicInfo(rows[I].textId, rows[I].kind, rows[I].firstCode, rows[I].secondCode, rows[I].keyFile,
                             rows[I].configFile, rows[I].program, rows[I].cacheFile, rows[I].order,
                             rows[I].failover1, rows[I].failover2, rows[I].lastCode)...};
}

}  // namespace

// The call itself builds the table, so another static initialiser may use it whatever the order in
// which source files are initialised.
const ServiceBasicInfo* serviceBasicInfoTable() {
    // Built under the run time's guard of local statics, so concurrent first calls wait.
    static const std::array<ServiceBasicInfo, serviceTypeCount> table =
        buildTable(std::make_index_sequence<serviceTypeCount>());
    // The array keeps ownership and the pointer carries no length; callers must keep the index
    // within 0 to serviceTypeCount - 1.
    return table.data();
}

// Null until this initialiser has run, so static initialisers elsewhere should call the function
// instead.
const ServiceBasicInfo* serviceTable = serviceBasicInfoTable();

}  // namespace Morv
