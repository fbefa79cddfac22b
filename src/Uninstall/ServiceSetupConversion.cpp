// The install step that carries the administration or federation service's port from the
// service's older configuration file into a fresh setup file of the service.
#include <windows.h>

#include <memory>

#include "Q7Foundation/Q7FileSystem.h"
#include "Q7ProductInfo/Q7ServiceProductInfo.h"
#include "Q7Setup/Q7SetupFile.h"
#include "Uninstall/PackageWorkers.h"
#include "Uninstall/RemovalLog.h"
#include "admin/AdministrationServiceSetup.h"
#include "admin/ConfigFile.h"
#include "admin/ServiceBasicInfo.h"
#include "ui/ProductIdentity.h"
#include "ui/StringTable.h"

namespace Morv {

namespace {

// The packages whose service may still have its settings in the older file.
struct ConvertedService {
    int32_t packageId;
    const char16_t* oldFileName;
    int32_t serviceType;
};
constexpr ConvertedService kConvertedServices[] = {
    {AdministrationServicePackage, u"AdministrationServiceConfig.conf", serviceTypeAdministration},
    {FederationServicePackage, u"FederationServiceConfig.conf", serviceTypeFederation},
};

const ConvertedService* convertedService(int32_t packageId) {
    for (const ConvertedService& service : kConvertedServices)
        if (service.packageId == packageId) return &service;
    return nullptr;
}

// The old file's service port; a file that cannot be read gives the service's default.
int32_t oldServicePort(const ConvertedService& service, const Q7String& folder) {
    const Q7String name(service.oldFileName);
    const std::unique_ptr<AdministrationServiceConfig> config =
        service.serviceType == serviceTypeFederation ? std::make_unique<FederationServiceConfig>(name, folder)
                                                     : std::make_unique<AdministrationServiceConfig>(name, folder);
    return config->port();
}

// The service's product for its setup file: the OEM's number and the service's display name.
std::unique_ptr<Q7ProductInfo> serviceProductInfo(const ConvertedService& service, const ServiceBasicInfo& row) {
    const uint32_t oem = static_cast<uint32_t>(oemSiteCode(productIdentity.oemCode, productIdentity.productType));
    const char16_t* text = currentStringTable != nullptr ? currentStringTable[row.displayNameTextId] : nullptr;
    const Q7String name(text != nullptr ? text : u"");
    if (service.serviceType == serviceTypeFederation)
        return std::make_unique<Q7ProductInfo_Zelbo_FederationService>(oem, name);
    return std::make_unique<Q7ProductInfo_Zelbo_AdminService>(oem, name);
}

// The old file goes once its settings are safe in the setup file, so that a later run does not
// convert it again over the setup the service has kept since. A read-only file is made
// writable for that, as the suite's other deletions do (never one with a second name, which may
// be a user's); when it still cannot go, it keeps its attributes. 0 or the Windows error.
DWORD deleteOldFile(const Q7String& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (deleteFileClearingReadOnly(path)) return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    if (attributes != INVALID_FILE_ATTRIBUTES && GetFileAttributesW(path.c_str()) != attributes)
        SetFileAttributesW(path.c_str(), attributes);
    return error;
}

}  // namespace

bool ZelboBaseQpv::convertServiceConfiguration() {
    const ConvertedService* service = convertedService(catalogueId);
    if (service == nullptr) return true;
    const Q7String folder = serverFolder(rootPath);
    const Q7String oldPath = folder + u"\\" + service->oldFileName;
    if (!pathExists(oldPath)) return true;

    AdministrationServiceSetup setup(service->serviceType, nullptr);
    setup.fillDefaultsFromComputer();
    setup.networkConfig().lan.setServicePort(oldServicePort(*service, folder));

    const ServiceBasicInfo& row = serviceBasicInfoTable()[service->serviceType];
    const Q7String setupPath = folder + u"\\" + row.configFileName;
    Q7SetupFile file(Q7SetupFile::FORMAT_BINARY);
    file.setProductInfo(*serviceProductInfo(*service, row));
    // The file is written under a temporary name and moved into place at close: only a close
    // without error leaves a complete setup file, and only then may the old file go.
    const bool created = file.create(setupPath, 1);
    const bool saved = created && file.save(setup);
    file.close();
    if (!saved || file.lastError() != Q7SetupFile::ERROR_NONE) {
        logRemovalNote(withFormat(u"ZelboBaseQpv::convertServiceConfiguration - %@ not written (error %d), %@ kept",
                                  &setupPath, file.lastError(), &oldPath));
        return false;
    }
    if (const DWORD error = deleteOldFile(oldPath))
        logRemovalNote(withFormat(u"ZelboBaseQpv::convertServiceConfiguration - %@ could not be deleted (error %u)",
                                  &oldPath, static_cast<unsigned>(error)));
    return true;
}

}  // namespace Morv
