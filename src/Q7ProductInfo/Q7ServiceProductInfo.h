// The server services of the suite as products (product type 10000), so that a service's setup
// file carries a product information the way a device's does. Every service class derives from
// the suite-service base; the classes differ in their service code, in which of four record
// layouts they store after the remote-accessable records, and in the values they start with.
#pragma once

#include <cstdint>
#include <memory>
#include <tuple>

#include "Q7ProductInfo/Q7VideoServer.h"

namespace Morv {

class Q7ProductInfo_Zelbo_Service : public Q7ProductInfo_RemoteAccessable {
public:
    static constexpr uint32_t vendorCode = 1;
    static constexpr uint32_t baseCode = 30000;

    // Model line [30000, serviceCode]; the remote-accessable values every service shares.
    Q7ProductInfo_Zelbo_Service(uint32_t serviceCode, uint32_t oem, const Q7String& name);
    Q7ProductInfo_Zelbo_Service(const Q7ProductInfo_Zelbo_Service& other) = default;
    Q7ProductInfo_Zelbo_Service& operator=(const Q7ProductInfo_Zelbo_Service& other) = default;
    ~Q7ProductInfo_Zelbo_Service() override;

    // The base alone, for a stored model line that names no service: model line [30000] and
    // the remote-accessable defaults.
    static std::unique_ptr<Q7ProductInfo_Zelbo_Service> bare(uint32_t oem, const Q7String& name);

    Q7Object* clone() const override { return new Q7ProductInfo_Zelbo_Service(*this); }

private:
    struct Bare {};
    Q7ProductInfo_Zelbo_Service(Bare, uint32_t oem, const Q7String& name);
};

// ---- The four record layouts ----

// A layout's records follow the remote-accessable ones, in the order of the layout's table, in
// both stored forms. A missing record keeps the values it has; afterLoading(present) runs
// after every read, with the keys found in an archive, or null after a stream.
template <typename Layout>
class Q7ZelboServiceLayout : public Q7ProductInfo_Zelbo_Service {
public:
    void archiveCaps(Q7Archive& archive) const override {
        Q7ProductInfo_RemoteAccessable::archiveCaps(archive);
        record::archiveFields(archive, layout(), Layout::serviceFields);
    }
    void writeCaps(Q7Stream& stream) const override {
        Q7ProductInfo_RemoteAccessable::writeCaps(stream);
        record::writeFields(stream, layout(), Layout::serviceFields);
    }
    void unarchiveCaps(Q7Archive& archive) override {
        Q7ProductInfo_RemoteAccessable::unarchiveCaps(archive);
        const record::Presence present = record::unarchiveRows(archive, layout(), Layout::serviceFields);
        layout().afterLoading(&present);
    }
    void readCaps(Q7Stream& stream) override {
        Q7ProductInfo_RemoteAccessable::readCaps(stream);
        record::readFields(stream, layout(), Layout::serviceFields);
        layout().afterLoading(nullptr);
    }

protected:
    Q7ZelboServiceLayout(uint32_t serviceCode, uint32_t oem, const Q7String& name)
        : Q7ProductInfo_Zelbo_Service(serviceCode, oem, name) {}
    void afterLoading(const record::Presence*) {}
    void setServiceValues(uint32_t) {}

private:
    const Layout& layout() const { return static_cast<const Layout&>(*this); }
    Layout& layout() { return static_cast<Layout&>(*this); }
};

// The administration and federation services.
class Q7ZelboAdministrationLayout : public Q7ZelboServiceLayout<Q7ZelboAdministrationLayout> {
public:
    Q7ProductInfoCaps::RemoteAdminCaps remoteAdminCaps;

    using C = Q7ZelboAdministrationLayout;
    static constexpr auto serviceFields = std::tuple{
        record::row(&C::remoteAdminCaps, 80, u"remoteAdminCaps").keepWhenAbsent(),
    };

protected:
    friend Q7ZelboServiceLayout;
    using Q7ZelboServiceLayout::Q7ZelboServiceLayout;
    void setServiceValues(uint32_t serviceCode);
    // Records stored before the address configuration existed offered both kinds.
    void afterLoading(const record::Presence* present);
};

// The monitoring services.
class Q7ZelboMonitoringLayout : public Q7ZelboServiceLayout<Q7ZelboMonitoringLayout> {
public:
    Q7ProductInfoCaps::EventCaps eventCaps;

    using C = Q7ZelboMonitoringLayout;
    static constexpr auto serviceFields = std::tuple{
        record::row(&C::eventCaps, 80, u"eventCaps").keepWhenAbsent(),
    };

protected:
    friend Q7ZelboServiceLayout;
    using Q7ZelboServiceLayout::Q7ZelboServiceLayout;
    void setServiceValues(uint32_t serviceCode);
};

// Streaming, video wall, analytics, web, mobile camera, person match and the monitoring
// federation service.
class Q7ZelboClientSupportLayout : public Q7ZelboServiceLayout<Q7ZelboClientSupportLayout> {
public:
    Q7ProductInfoCaps::ClientSupportCaps clientSupportCaps;

    using C = Q7ZelboClientSupportLayout;
    static constexpr auto serviceFields = std::tuple{
        record::row(&C::clientSupportCaps, 80, u"clientSupportCaps").keepWhenAbsent(),
    };

protected:
    friend Q7ZelboServiceLayout;
    using Q7ZelboServiceLayout::Q7ZelboServiceLayout;
    // An archive without the record is of a service older than the packed analytics metadata.
    void afterLoading(const record::Presence* present);
};

// The recording, backup and media services.
class Q7ZelboRecordingLayout : public Q7ZelboServiceLayout<Q7ZelboRecordingLayout> {
public:
    Q7ProductInfoCaps::RemoteSearchCaps remoteSearchCaps;
    Q7ProductInfoCaps::RemoteClipCopyCaps remoteClipCopyCaps;
    Q7ProductInfoCaps::EventCaps eventCaps;
    Q7ProductInfoCaps::RemoteArchiveCaps remoteArchiveCaps;
    Q7ProductInfoCaps::ClientSupportCaps clientSupportCaps;

    using C = Q7ZelboRecordingLayout;
    static constexpr auto serviceFields = std::tuple{
        record::row(&C::remoteSearchCaps, 80, u"remoteSearchCaps").keepWhenAbsent(),
        record::row(&C::remoteClipCopyCaps, 81, u"remoteClipCopyCaps").keepWhenAbsent(),
        record::row(&C::eventCaps, 82, u"eventCaps").keepWhenAbsent(),
        record::row(&C::remoteArchiveCaps, 83, u"remoteArchiveCaps").keepWhenAbsent(),
        record::row(&C::clientSupportCaps, 84, u"clientSupportCaps").keepWhenAbsent(),
    };

protected:
    friend Q7ZelboServiceLayout;
    using Q7ZelboServiceLayout::Q7ZelboServiceLayout;
    // The values of the service's row in the table of recording services.
    void setServiceValues(uint32_t serviceCode);
};

// The service codes whose classes have edition lines, and so an edition constructor.
constexpr bool hasEditionLines(uint32_t serviceCode) {
    return serviceCode == 30001 || serviceCode == 30011 || serviceCode == 30021 || serviceCode == 30031 ||
           serviceCode == 30041;
}

// One service class: the base with the service's code, the layout's records and the service's
// values. Its named class below clones into itself, copying every record.
template <uint32_t ServiceCode, typename Layout>
class Q7ZelboServiceClass : public Layout {
public:
    static constexpr uint32_t serviceCode = ServiceCode;

    Q7ZelboServiceClass(uint32_t oem, const Q7String& name) : Layout(ServiceCode, oem, name) {
        this->setServiceValues(ServiceCode);
    }
    // For the edition classes: the records keep their defaults and the edition code follows
    // the service code in the model line.
    Q7ZelboServiceClass(uint32_t editionCode, uint32_t oem, const Q7String& name)
        requires(hasEditionLines(ServiceCode))
        : Layout(ServiceCode, oem, name) {
        this->modelLine.push_back(editionCode);
    }
    Q7ZelboServiceClass(const Q7ZelboServiceClass& other) = default;
    Q7ZelboServiceClass& operator=(const Q7ZelboServiceClass& other) = default;
};

Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_FederationService, Q7ZelboServiceClass<30001, Q7ZelboAdministrationLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_FederationFailoverService, Q7ZelboServiceClass<30002, Q7ZelboAdministrationLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_AdminService, Q7ZelboServiceClass<30011, Q7ZelboAdministrationLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_AdminFailoverService, Q7ZelboServiceClass<30012, Q7ZelboAdministrationLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_RecordingService, Q7ZelboServiceClass<30021, Q7ZelboRecordingLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_RecordingFailoverService, Q7ZelboServiceClass<30022, Q7ZelboRecordingLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_RecordingRedundantService, Q7ZelboServiceClass<30023, Q7ZelboRecordingLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_RecordingServiceBasic, Q7ZelboServiceClass<30024, Q7ZelboRecordingLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_MonitoringService, Q7ZelboServiceClass<30031, Q7ZelboMonitoringLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_MonitoringFailoverService, Q7ZelboServiceClass<30032, Q7ZelboMonitoringLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_MonitoringFederationService, Q7ZelboServiceClass<30033, Q7ZelboClientSupportLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_StreamingService, Q7ZelboServiceClass<30041, Q7ZelboClientSupportLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_StreamingFailoverService, Q7ZelboServiceClass<30042, Q7ZelboClientSupportLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_BackupService, Q7ZelboServiceClass<30051, Q7ZelboRecordingLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_VideoWallService, Q7ZelboServiceClass<30061, Q7ZelboClientSupportLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_VideoWallFailoverService, Q7ZelboServiceClass<30062, Q7ZelboClientSupportLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_AnalyticsService, Q7ZelboServiceClass<30071, Q7ZelboClientSupportLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_WebService, Q7ZelboServiceClass<30081, Q7ZelboClientSupportLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_MobileCameraService, Q7ZelboServiceClass<30092, Q7ZelboClientSupportLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_MediaService, Q7ZelboServiceClass<30101, Q7ZelboRecordingLayout>);
Q7_CLONING_CLASS(Q7ProductInfo_Zelbo_PersonMatchService, Q7ZelboServiceClass<30102, Q7ZelboClientSupportLayout>);

// The process-wide constant product informations of the administration and federation
// services and their failover services, with OEM code 0 and an empty name. They are built
// before main runs, once even when several threads ask at the same time, and destroyed at exit.
const Q7ProductInfo_Zelbo_AdminService& sharedAdminServiceInfo();
const Q7ProductInfo_Zelbo_AdminFailoverService& sharedAdminFailoverServiceInfo();
const Q7ProductInfo_Zelbo_FederationService& sharedFederationServiceInfo();
const Q7ProductInfo_Zelbo_FederationFailoverService& sharedFederationFailoverServiceInfo();

}  // namespace Morv
