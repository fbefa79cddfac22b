// The complete setup of one of the suite's administration-type services (the administration
// service, its failover twin, the federation service and the federation failover service): a
// configuration set for the service's own product with a fixed category table, filled with
// defaults taken from the computer it runs on, and the administration extra settings beside it.
// The install side creates one when it converts a service's older configuration file.
#pragma once

#include <cstdint>
#include <vector>

#include "Q7Foundation/Q7TimeZone.h"
#include "Q7Setup/ConfigurationSet.h"
#include "admin/AdminExtraSetup.h"
#include "admin/ServiceNetworkInterface.h"
#include "admin/VersionInfo.h"

namespace Morv {

class AdministrationServiceSetup : public ConfigurationSet, public ServiceNetworkInterface {
public:
    // Rows of the suite's service table.
    enum ServiceType : int32_t {
        administrationService = 1,
        administrationFailoverService = 2,
        federationService = 11,
        federationFailoverService = 17,
    };

    // The version only decides whether the event configuration is listed; none lists it.
    AdministrationServiceSetup(int32_t serviceType, const VersionInfo* version);
    ~AdministrationServiceSetup() override;

    // System (general, NTP), network (common, LAN, name service, upgrade server, master/slave,
    // mail) and, without a version or for one that supports it, event (system, video loss).
    static std::vector<ConfigurationCategory::Category> defaultCategories(const VersionInfo* version);

    // Network, system and event defaults from the computer, and the backup schedule of OEM 42.
    void fillDefaultsFromComputer();
    void fillNetworkDefaults();
    void fillSystemDefaults();

    // Port type 7 of the LAN port table, 0 without one.
    uint16_t port() const override;
    // The first network interface's external address, port and switch; empty, 0 and false
    // without an interface.
    const Q7String& address() const override;
    uint16_t secondaryPort() const override;
    bool secondaryFlag() const override;

    // The DNS servers recorded for an adapter: the first two of its "NameServer" value. An
    // adapter name holding a "\" would name another key and gets none.
    static void readAdapterDnsServers(const Q7String& adapterName, Q7String& first, Q7String& second);
    // The zone whose "Time Zones" entry has the computer's standard name and bias and whose
    // name the Windows zone table knows; "Europe/London" without daylight saving otherwise.
    static Q7TimeZone timeZoneFromRegistry();

    int32_t serviceType;
    AdminExtraSetup adminExtraSetup;

private:
    bool isFederation() const { return serviceType == federationService || serviceType == federationFailoverService; }
    void fillEventDefaults();
    const NetworkConfig::Lan& lanRecord() const;
};

}  // namespace Morv
