// The catalogue of the suite's 30 program packages: what each is called, to which program
// type it belongs, how it is installed and removed, which programs and Windows services it
// owns, which packages come with it and which manifest files it brings. Built once from
// constant rows and only read afterwards, except that each entry's worker is replaced when
// the package manager binds its own workers.
#pragma once

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <set>
#include <vector>

#include "Q7Foundation/Q7String.h"

namespace Morv {

class BaseQpv;

// The package ids.
enum PackageId : int32_t {
    VideoWallAgentPackage = 0,
    UpdateServicePackage = 1,
    MalvoPackage = 2,
    AdministrationServicePackage = 3,
    FederationServicePackage = 4,
    PersonMatchServicePackage = 21,
    MalvoClientPackage = 23,
    AdditionalProgramsPackage = 24,
    CommonProgramsPackage = 25,
    ServiceManagerPackage = 26,
    PreinstalledServicePackage = 27,
    AnalyticsEnginePackage = 28,
    MalvoClientCommonPackage = 29,
};

constexpr int32_t packageCount = 30;

// Bits of Command::installMethod and Command::steps that the uninstall side reads.
constexpr int32_t installMethodMsi = 0x1;
constexpr int32_t stepFirewallRules = 0x1;
constexpr int32_t stepBonjour = 0x8;
constexpr int32_t stepServiceManager = 0x10;
constexpr int32_t stepPreinstalledService = 0x100;
constexpr int32_t stepPlayerService = 0x100000;

namespace Qpv {

class QpvInfo {
public:
    // How the package is installed and removed.
    class Command {
    public:
        Command(int32_t prerequisites, int32_t installMethod, int32_t steps)
            : prerequisites(prerequisites), installMethod(installMethod), steps(steps) {}
        virtual ~Command() = default;
        Command(const Command&) = default;
        Command& operator=(const Command&) = default;

        int32_t prerequisites;
        int32_t installMethod;
        int32_t steps;
    };

    QpvInfo(int32_t id, const Q7String& name, const Command& command, int32_t typeMask, int32_t groupFlags,
            int32_t serviceType, int32_t displayNameId, const Q7String& upgradeCode);
    virtual ~QpvInfo();
    QpvInfo(const QpvInfo&) = delete;
    QpvInfo& operator=(const QpvInfo&) = delete;

    // A fresh plain worker for this entry; the previous one goes with its last reference.
    virtual void resetWorker();

    int32_t id;
    Q7String name;
    Command command;
    int32_t typeMask;
    int32_t groupFlags;
    int32_t serviceType;
    int32_t displayNameId;
    Q7String upgradeCode;
    boost::shared_ptr<BaseQpv> worker;
};

// A program of a package and the Windows service whose process hosts it (empty for a
// standalone program). Ordered by name only, so a set holds each program name once.
class ServiceInfo {
public:
    ServiceInfo(const Q7String& name, const Q7String& host) : name(name), host(host) {}
    virtual ~ServiceInfo() = default;
    ServiceInfo(const ServiceInfo&) = default;
    ServiceInfo& operator=(const ServiceInfo&) = default;

    virtual bool operator<(const ServiceInfo& other) const { return name.str() < other.name.str(); }

    Q7String name;
    Q7String host;
};

// Names ordered by UTF-16 code units.
using NameSet = std::set<Q7String>;

class ZelboQpvInfo : public QpvInfo {
public:
    ZelboQpvInfo(int32_t id, const Q7String& name, int32_t typeMask, int32_t groupFlags, int32_t serviceType,
                 int32_t displayNameId, const Q7String& upgradeCode, int32_t tier, bool extraFlag1,
                 bool extraFlag2, const Command& command, bool extraFlag3);
    ~ZelboQpvInfo() override;

    // Adding a firewall program also selects the firewall step.
    void addFirewallProgram(const Q7String& name);

    NameSet firewallPrograms;
    std::set<int32_t> requiredPackages;
    std::set<int32_t> fileIds;
    NameSet terminatePrograms;
    std::set<ServiceInfo> programs;
    NameSet services;
    std::set<int32_t> partnerPackages;
    std::set<int32_t> adminPackages;
    std::set<int32_t> extraFileIds;
    int32_t tier;
    bool extraFlag1;
    bool extraFlag2;
    bool extraFlag3;
};

// Thirty slots indexed by package id.
using CatalogueSlots = std::vector<ZelboQpvInfo*>;

// Fills empty (or emptied) slots with the 30 entries for the product identity given; slots
// that hold entries are kept as they are, so the identity rules apply once.
void buildCatalogue(CatalogueSlots& slots, int32_t oemCode, uint32_t certFlags);
// Deletes the entries and leaves 30 null slots.
void releaseCatalogue(CatalogueSlots& slots);

// The program-type bits of a program type: 1 the server product, 2 the update service.
std::set<int32_t> programTypeBits(int32_t programType);
// The ids whose type mask has the bit, with their required packages (transitively).
std::set<int32_t> selectPackagesByTypeBit(const CatalogueSlots& slots, int32_t bit);
std::set<int32_t> selectPackagesForType(const CatalogueSlots& slots, int32_t programType);
// The names of every service the suite's packages register.
NameSet suiteServiceNames();
// The upgrade codes of every package's installed product.
NameSet suiteUpgradeCodes();

}  // namespace Qpv

}  // namespace Morv
