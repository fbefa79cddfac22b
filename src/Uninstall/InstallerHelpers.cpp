#include "Uninstall/InstallerHelpers.h"

#include <msi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Q7Foundation/Q7FileSystem.h"
#include "Quarnel/ProtectedDescriptor.h"
#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/ProcessHelpers.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/SecurityHelpers.h"

namespace Morv {

namespace {

constexpr size_t kMaxCommandLine = MAX_PATH - 1;

// Names tried for a work folder before giving up; each is drawn afresh.
constexpr int kWorkFolderNamesTried = 8;

std::u16string installerPath(LPCWSTR folder, LPCWSTR installerFile) {
    return std::u16string(folder) + u"\\" + std::u16string(installerFile);
}

std::u16string quoted(const std::u16string& text) { return u"\"" + text + u"\""; }

// 32 hex digits from the system's cryptographic generator; empty when it fails.
std::u16string randomName() {
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    std::u16string text;
    for (int i = 0; i < 4; ++i) {
        unsigned int value = 0;
        if (rand_s(&value) != 0) return {};
        for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
    }
    return text;
}

// The work folder of an installer run with administrator rights: in the root of the Windows
// drive under a fresh name, created with a list protected from inheritance that lets in only
// the system and the administrators. (Made there with the inherited list, every signed-in
// user could change what is put in it before it runs.) The current folder while it lives; it
// goes with its contents, and the previous current folder comes back, when it ends.
class AdministratorsWorkFolder {
public:
    explicit AdministratorsWorkFolder(const std::u16string& name) {
        const std::u16string windows = windowsFolderPath();
        const size_t cut = windows.find(u'\\');
        if (cut == std::u16string::npos) return;
        const WellKnownSids sids;
        std::vector<uint8_t> descriptor = protectedDescriptor({sids.localSystem, sids.administrators}, GENERIC_ALL,
                                                              SUB_CONTAINERS_AND_OBJECTS_INHERIT);
        if (descriptor.empty()) return;
        SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor.data(), FALSE};
        // Created exclusively: a folder someone prepared at the name is never taken over.
        for (int attempt = 0; attempt < kWorkFolderNamesTried && !created_; ++attempt) {
            const std::u16string random = randomName();
            if (random.empty()) return;
            path_ = windows.substr(0, cut + 1) + name + u"_" + random;
            created_ = CreateDirectoryW(path_.c_str(), &attributes) != FALSE;
        }
        if (!created_) return;
        WCHAR current[MAX_PATH] = {};
        const DWORD length = GetCurrentDirectoryW(MAX_PATH, current);
        if (length > 0 && length < MAX_PATH) previous_.assign(current, length);
        SetCurrentDirectoryW(path_.c_str());
    }
    ~AdministratorsWorkFolder() {
        if (!created_) return;
        if (!previous_.empty()) SetCurrentDirectoryW(previous_.c_str());
        deleteDirectoryTree(Q7String(path_));
    }
    AdministratorsWorkFolder(const AdministratorsWorkFolder&) = delete;
    AdministratorsWorkFolder& operator=(const AdministratorsWorkFolder&) = delete;

    bool created() const { return created_; }
    const std::u16string& path() const { return path_; }

private:
    std::u16string path_;
    std::u16string previous_;
    bool created_ = false;
};

bool stillRelated(LPCWSTR upgradeCode, const std::u16string& productCode) {
    WCHAR product[1024] = {};
    for (DWORD index = 0; MsiEnumRelatedProductsW(upgradeCode, 0, index, product) == ERROR_SUCCESS; ++index)
        if (productCode == product) return true;
    return false;
}

}  // namespace

bool uninstallMsiProduct(LPCWSTR upgradeCode, MsiRemoval* removal) {
    MsiRemoval outcome;
    WCHAR product[1024] = {};
    if (MsiEnumRelatedProductsW(upgradeCode, 0, 0, product) == ERROR_SUCCESS) {
        outcome.productCode = product;
        const std::u16string msiexec = systemProgramPath(u"msiexec.exe");
        const std::u16string commandLine =
            u"\"" + msiexec + u"\" /x \"" + outcome.productCode + u"\" /qn REBOOT=\"ReallySuppress\"";
        if (msiexec.empty() || commandLine.size() > kMaxCommandLine)
            outcome.startError = ERROR_FILENAME_EXCED_RANGE;
        else
            outcome.startError = runProcessAndWait(commandLine.c_str(), nullptr, SW_SHOW, kWaitForExit, INFINITE,
                                                   &outcome.exitCode);
        outcome.remains = stillRelated(upgradeCode, outcome.productCode);
    }
    if (removal != nullptr) *removal = outcome;
    return true;
}

bool mayRunElevated(const std::u16string& installer) {
    if (!othersThanAdministratorsCanChangeProgram(installer.c_str())) return true;
    logRemovalNote(Q7String(u"Not run: users who are not administrators may change the installer or its folder: ") +
                   Q7String(installer));
    return false;
}

bool installVcredist2005(LPCWSTR folder, LPCWSTR installerFile, WORD showCommand, DWORD* exitCode) {
    if (folder == nullptr || installerFile == nullptr) return false;
    const std::u16string installer = installerPath(folder, installerFile);
    if (!mayRunElevated(installer)) return false;
    const std::u16string msiexec = systemProgramPath(u"msiexec.exe");
    const AdministratorsWorkFolder work(u"Zelbo_temp_xdpr");
    const std::u16string package = work.path() + u"\\vcredist.msi";
    // The installer runs its command as written, inside its own quotes: msiexec and the package
    // by their full paths, each without blank or quote so that it stays one argument, and no
    // program or package of the name beside the installer or in a current folder stands in.
    const bool plain = !msiexec.empty() && msiexec.find_first_of(u" \"") == std::u16string::npos &&
                       package.find_first_of(u" \"") == std::u16string::npos;
    const std::u16string commandLine = quoted(installer) + u" /q:a /T:" + quoted(work.path()) + u" /c:" +
                                       quoted(msiexec + u" /i " + package + u" /qn /norestart");
    return work.created() && plain && commandLine.size() <= kMaxCommandLine &&
           runProcessAndWait(commandLine.c_str(), folder, showCommand, kWaitForExit, INFINITE, exitCode) ==
               ERROR_SUCCESS;
}

bool runRuntimeInstaller(LPCWSTR folder, LPCWSTR installerFile, WORD showCommand, DWORD* exitCode) {
    if (folder == nullptr || installerFile == nullptr) return false;
    const std::u16string installer = installerPath(folder, installerFile);
    const std::u16string commandLine = quoted(installer) + u" /quiet /norestart";
    return commandLine.size() <= kMaxCommandLine && mayRunElevated(installer) &&
           runProcessAndWait(commandLine.c_str(), folder, showCommand, kWaitForExit, INFINITE, exitCode) ==
               ERROR_SUCCESS;
}

}  // namespace Morv
