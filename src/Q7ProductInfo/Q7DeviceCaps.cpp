/*
 * Gives each device-feature record its destructor, stream pair and archive pair from its fields
 * table. LocalBackupSupportCaps and CloudSupportCaps have no line because they inherit the forms
 * of SupportTypeListCaps.
 */
#include "Q7ProductInfo/Q7DeviceCaps.h"

#include "Q7ProductInfo/Q7CapsForms.h"

namespace Morv::Q7ProductInfoCaps {

// For records whose table says everything; one that needs a further step writes that form out, as
// EncodingPerformanceCaps does.
#define Q7_TABLE_RECORD(Class) \
    Q7_TABLE_FORMS(Class)      \
    Q7_TABLE_ARCHIVE(Class)

Q7_TABLE_RECORD(EventCaps)
Q7_TABLE_RECORD(AnprSupportCaps)
Q7_TABLE_RECORD(CharacterSetCaps)
Q7_TABLE_RECORD(ClientSupportCaps)
Q7_TABLE_RECORD(SupportTypeListCaps)
Q7_TABLE_RECORD(CommonServerInfo)
Q7_TABLE_RECORD(StreamChannelControlCaps)
Q7_TABLE_RECORD(SivraDeviceInfoCaps)
Q7_TABLE_RECORD(IpModeCaps)
Q7_TABLE_RECORD(NetworkDeviceInfoCaps)
Q7_TABLE_RECORD(PortDeviceCaps)
Q7_TABLE_RECORD(RecordDbCaps)
Q7_TABLE_RECORD(SDRecordingCaps)
Q7_TABLE_RECORD(SnmpSupportCaps)
Q7_TABLE_RECORD(TextInSearchCaps)
Q7_TABLE_RECORD(VehicleSupportCaps)

}  // namespace Morv::Q7ProductInfoCaps
