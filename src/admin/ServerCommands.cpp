/*
 * Pairs command names with numbers in one array and builds the table of commands from it. The
 * names are distinct but the numbers are not: four commands carry -1 and five carry 3, so a number
 * alone does not tell which command is meant.
 */
#include "admin/ServerCommands.h"

namespace Morv {

namespace {

// The numbers are carried unchanged.
const Q7CommandRow serverCommandRows[] = {
    {u"AnalyticsDeviceInCharge", 2051},
    {u"AssignDeviceToBackupService", 65},
    {u"AssignDeviceToRecordingService", 2559},
    {u"BuzzerOnOff", 12},
    {u"DumpDebugInfo", -1},
    {u"NetworkCameraTimeSync", 33},
    {u"NotifyQueryItem", -4},
    {u"ObjectAutoTrackingManualModeOperations", 1},
    {u"ReqDownloadFile", -1},
    {u"ReqUploadFile", 0},
    {u"RspDownloadFile", -1},
    {u"ServiceChangedEventConfigSystem", -4},
    {u"ServiceChangedNetworkConfigEmail", -4},
    {u"ServiceChangedPort", -4},
    {u"ServiceChangedSSLState", -4},
    {u"ServiceChangedTimeZone", -4},
    {u"ServiceStatus", 3},
    {u"StreamingDeviceInCharge", 3},
    {u"StreamingDeviceStatus", 0},
    {u"StreamingServiceDevicePerformance", 3},
    {u"StreamingServiceStatus", 3},
    {u"StreamingServiceWatcherInfo", 3},
    {u"UpdateAdminExtraSetup", 0},
    {u"UpdateNamvoInfo", -2},
    {u"UpdateNemloProxyInfo", -1},
    {u"UpdateSystemLocale", -4},
    {u"UpdateSystemNtp", -4},
    {u"UpdateServiceStatus", 1},
};

}  // namespace

// The rows are alphabetical except for the last, UpdateServiceStatus after UpdateSystemNtp, so
// they do not meet the precondition of a binary search by name.
const Q7ConstantTable<Q7CommandRecord> serverCommands(serverCommandRows);

}  // namespace Morv
