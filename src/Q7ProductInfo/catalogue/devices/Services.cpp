// The suite services and their edition lines (Dolmir, Vesnar) and editions.
#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv::catalogue {

namespace {

// The service base alone: model line [30000].
Q7ProductInfo* buildServiceBase(const Entry&, const Input& in) {
    // release() gives up the smart pointer's ownership, so the object outlives this statement and
    // whoever calls the builder has to take charge of the raw pointer. Without it the service
    // would be destroyed on return.
    return Q7ProductInfo_Zelbo_Service::bare(in.oem, in.name).release();
}

// The base entry is written out in full because it needs its own builder; the others come from
// service<T>. In the edition lines the hundreds digit carries the edition: Dolmir's admin service
// is 31011, its first edition 31111 and its second 31211, while Vesnar runs from 32011 up to 32411
// for its fourth. The tens digit tells the role there: 1 admin, 2 recording, 3 monitoring, 4
// streaming and, for Dolmir, 5 federation. Keep to this pattern when adding an edition, since it
// also keeps the table in order.
constexpr std::array services = {
    Entry{Q7ProductInfo::TYPE_SERVICE, 30000, Shape::Service, {}, 0, &buildServiceBase},
    service<Q7ProductInfo_Zelbo_FederationService>(30001),
    service<Q7ProductInfo_Zelbo_FederationFailoverService>(30002),
    service<Q7ProductInfo_Zelbo_AdminService>(30011),
    service<Q7ProductInfo_Zelbo_AdminFailoverService>(30012),
    service<Q7ProductInfo_Zelbo_RecordingService>(30021),
    service<Q7ProductInfo_Zelbo_RecordingFailoverService>(30022),
    service<Q7ProductInfo_Zelbo_RecordingRedundantService>(30023),
    service<Q7ProductInfo_Zelbo_RecordingServiceBasic>(30024),
    service<Q7ProductInfo_Zelbo_MonitoringService>(30031),
    service<Q7ProductInfo_Zelbo_MonitoringFailoverService>(30032),
    service<Q7ProductInfo_Zelbo_MonitoringFederationService>(30033),
    service<Q7ProductInfo_Zelbo_StreamingService>(30041),
    service<Q7ProductInfo_Zelbo_StreamingFailoverService>(30042),
    service<Q7ProductInfo_Zelbo_BackupService>(30051),
    service<Q7ProductInfo_Zelbo_VideoWallService>(30061),
    service<Q7ProductInfo_Zelbo_VideoWallFailoverService>(30062),
    service<Q7ProductInfo_Zelbo_AnalyticsService>(30071),
    service<Q7ProductInfo_Zelbo_WebService>(30081),
    // An older code of the streaming service, which keeps its own code.
    alias(30091, service<Q7ProductInfo_Zelbo_StreamingService>(30041)),
    service<Q7ProductInfo_Zelbo_MobileCameraService>(30092),
    service<Q7ProductInfo_Zelbo_MediaService>(30101),
    service<Q7ProductInfo_Zelbo_PersonMatchService>(30102),
    // Lines: the edition constructor, records at their defaults.
    service<Q7ProductInfo_Dolmir_AdminService>(31011),
    service<Q7ProductInfo_Dolmir_RecordingService>(31021),
    service<Q7ProductInfo_Dolmir_MonitoringService>(31031),
    service<Q7ProductInfo_Dolmir_StreamingService>(31041),
    service<Q7ProductInfo_Dolmir_FederationService>(31051),
    // Editions: the line's constructor with the edition's code and the line's values.
    service<Q7ProductInfo_Dolmir1_AdminService>(31111),
    service<Q7ProductInfo_Dolmir1_RecordingService>(31121),
    service<Q7ProductInfo_Dolmir1_MonitoringService>(31131),
    service<Q7ProductInfo_Dolmir1_StreamingService>(31141),
    service<Q7ProductInfo_Dolmir1_FederationService>(31151),
    service<Q7ProductInfo_Dolmir2_AdminService>(31211),
    service<Q7ProductInfo_Dolmir2_RecordingService>(31221),
    service<Q7ProductInfo_Dolmir2_MonitoringService>(31231),
    service<Q7ProductInfo_Dolmir2_StreamingService>(31241),
    service<Q7ProductInfo_Dolmir2_FederationService>(31251),
    service<Q7ProductInfo_Vesnar_AdminService>(32011),
    service<Q7ProductInfo_Vesnar_RecordingService>(32021),
    service<Q7ProductInfo_Vesnar_MonitoringService>(32031),
    service<Q7ProductInfo_Vesnar_StreamingService>(32041),
    service<Q7ProductInfo_Vesnar1_AdminService>(32111),
    service<Q7ProductInfo_Vesnar1_RecordingService>(32121),
    service<Q7ProductInfo_Vesnar1_MonitoringService>(32131),
    service<Q7ProductInfo_Vesnar1_StreamingService>(32141),
    service<Q7ProductInfo_Vesnar2_AdminService>(32211),
    service<Q7ProductInfo_Vesnar2_RecordingService>(32221),
    service<Q7ProductInfo_Vesnar2_MonitoringService>(32231),
    service<Q7ProductInfo_Vesnar2_StreamingService>(32241),
    service<Q7ProductInfo_Vesnar3_AdminService>(32311),
    service<Q7ProductInfo_Vesnar3_RecordingService>(32321),
    service<Q7ProductInfo_Vesnar3_MonitoringService>(32331),
    service<Q7ProductInfo_Vesnar3_StreamingService>(32341),
    service<Q7ProductInfo_Vesnar4_AdminService>(32411),
    service<Q7ProductInfo_Vesnar4_RecordingService>(32421),
    service<Q7ProductInfo_Vesnar4_MonitoringService>(32431),
    service<Q7ProductInfo_Vesnar4_StreamingService>(32441),
};
// The table mixes services, an alias, lines and editions, yet it is one sorted list by stored
// code. The alias takes its place by 30091, between 30081 and 30092, and not by the 30041 of the
// service it wraps. An entry placed beside a related service instead of at its code stops the
// build.
static_assert(sortedAndUnique(services));

}  // namespace

// The span points into a constant with static storage, so it stays valid for the whole run and
// copies nothing.
std::span<const Entry> serviceEntries() { return services; }

}  // namespace Morv::catalogue
