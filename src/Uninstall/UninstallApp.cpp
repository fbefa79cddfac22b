#include "Uninstall/UninstallApp.h"

#include <msi.h>
#include <shellapi.h>
#include <uikit.h>

#include <cstdio>
#include <vector>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7Path.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7Utf8.h"
#include "Q7Foundation/Q7XmlArchive.h"
#include "Uninstall/Cleanup.h"
#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/PackageCatalogue.h"
#include "Uninstall/RegistryValues.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/ServiceHelpers.h"
#include "Uninstall/SuiteFolder.h"
#include "Uninstall/UninstallDlg.h"
#include "Uninstall/resource.h"
#include "ui/AlertDlg.h"
#include "ui/ProductIdentity.h"
#include "ui/SkinLoader.h"
#include "ui/StringTable.h"
#include "ui/gr1/os_version.h"
#include "ui/gr1/wildcard.h"

using namespace Morv;

namespace {

const char16_t* const launcherUiKey = u"SOFTWARE\\MALVO\\MALVO_Launcher\\UI";
const char16_t* const userSuiteKey = u"Software\\MALVO";
const char16_t* const singleInstanceMutexName = u"__ZELBO_UNINSTALLER__";
constexpr DWORD skinApplyAll = xtpSkinApplyFrame | xtpSkinApplyColors | xtpSkinApplyMetrics | xtpSkinApplyMenus;

// Text ids of the administrator alert.
constexpr uint32_t textFailedAsAdministrator = 3850;
constexpr uint32_t textLogInAsAdministrator = 6781;
constexpr uint32_t textOk = 283;

constexpr uint32_t textRemovedNamed = 3118;
constexpr uint32_t textNotRemovedNamed = 7385;

// A run with dialogs that ends before the removal says why, beside the log's line; one that
// found nothing of the suite left says the product is gone.
void showRunEndedAlert(const Q7String& why, const Q7String& folder, bool nothingLeft) {
    const Q7String name =
        productDisplayName(productIdentity.oemCode, productIdentity.productType, productIdentity.certFlags);
    CString text;
    if (nothingLeft)
        text.Format(currentStringTable[textRemovedNamed], name.c_str());
    else
        text.Format(currentStringTable[textNotRemovedNamed], name.c_str(), folder.c_str());
    const Q7String message(text.GetString());
    showAlert(nullptr, name, message, why, nothingLeft ? alertIconInformation : alertIconError,
              currentStringTable[textOk], Q7String(), Q7String(), 0, 0, nullptr, nullptr, true, nullptr, false, nullptr);
}

}  // namespace

CUninstallApp::CUninstallApp() : CWinApp(nullptr) {}

CUninstallApp::~CUninstallApp() = default;

std::vector<Q7String> commandLineArguments(const char16_t* commandLine) {
    std::vector<Q7String> list;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(commandLine, &count);
    if (argv == nullptr) return list;
    for (int i = 1; i < count; ++i) list.emplace_back(argv[i]);
    LocalFree(argv);
    return list;
}

int32_t updateModeFor(const std::vector<Q7String>& arguments) {
    return arguments.size() == 1 && arguments[0] == Q7String(u"UPDATE") ? 1 : 0;
}

void applySwitches(UninstallInfo& info, const std::vector<Q7String>& arguments) {
    for (Q7String arg : arguments) {
        arg.trimRight();
        arg.trimLeft();
        if (arg.equalsIgnoreCase(u"/quiet"))
            info.quiet = true;
        else if (arg.equalsIgnoreCase(u"/purge"))
            info.purge = true;
    }
}

BOOL CUninstallApp::InitInstance() {
    // Narrow text (file names, archives, engine messages) converts in the user's code page
    // from here on, and new locales and streams take the user's conventions.
    {
        Q7ScopedLock guard(&conversionLock());
        setConversionLocale(userDefaultLocale());
    }
    std::locale::global(userDefaultLocale());

    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    XTPGlobalServicesStart(0);

    m_mutex = CreateMutexW(nullptr, TRUE, singleInstanceMutexName);
    // A run of other rights (an elevated one, whose mutex keeps the others out) is refused the
    // mutex rather than told it exists: it is running all the same.
    const DWORD instanceError = GetLastError();
    if ((m_mutex != nullptr && instanceError == ERROR_ALREADY_EXISTS) ||
        (m_mutex == nullptr && instanceError == ERROR_ACCESS_DENIED)) {
        if (m_mutex != nullptr) CloseHandle(m_mutex);
        m_mutex = nullptr;
        // Another run is at work: this one changes nothing, and says so with the installer's own
        // answer for it, never with the 0 of a removal that is done.
        failed = ERROR_INSTALL_ALREADY_RUNNING;
        return FALSE;
    }

    // One unit more than the value may fill, so that the text always ends.
    char16_t root[MAX_PATH + 1] = {};
    const LSTATUS rootRead = readInstallRootPath(root, MAX_PATH * sizeof(char16_t));
    // The root is checked once, here: every path of the removal is built from it. A root that
    // is no folder of the suite's own ends the run before anything is touched.
    Q7String unsoundRoot;
    Q7String rootNote;
    Q7String reason;
    const Q7String program = modulePath(true);
    // The program's own place, "<root>\InstallUpdate\Uninstall.exe", tells the root only where
    // the machine's records of the suite put it there too: a copy of the install folder elsewhere
    // (a user's downloads) is no suite.
    auto takeProgramPlace = [&](const Q7String& why) {
        Q7String placeReason;
        uninstallInfo.installRoot = installRootOfProgramPlace(program, &placeReason);
        if (uninstallInfo.installRoot.isEmpty())
            unsoundRoot = why + u"; nor is the program's place: " + placeReason;
        else
            rootNote = Q7String(u"The install root is taken from the program's place, ") + uninstallInfo.installRoot +
                       u", since " + why;
    };
    if (rootRead == ERROR_SUCCESS) {
        const Q7String value(root);
        uninstallInfo.installRoot = checkedInstallRoot(value, &reason, program);
        if (!uninstallInfo.installRoot.isEmpty()) {
            const Q7String why = pathRootDisagreement(uninstallInfo.installRoot);
            if (!why.isEmpty()) {
                uninstallInfo.installRoot.clear();
                reason = why;
            }
        }
        if (uninstallInfo.installRoot.isEmpty())
            takeProgramPlace(Q7String(u"the value \"Path\" (\"") + value + u"\") is no install root: " + reason);
    } else {
        // The executable lies in "<root>\InstallUpdate".
        Q7String path = program;
        pathRemoveLastComponent(path);
        pathRemoveLastComponent(path);
        if (path.isEmpty()) return FALSE;
        takeProgramPlace(registryKeyOpenError(suiteRegistryKey, HKEY_LOCAL_MACHINE, false) == ERROR_FILE_NOT_FOUND
                             ? Q7String(u"the suite's key HKEY_LOCAL_MACHINE\\SOFTWARE\\MALVO is not there")
                             : Q7String(u"the suite's key holds no value \"Path\""));
    }
    uninstallInfo.updateMode = updateModeFor(commandLineArguments(GetCommandLineW()));

    if (!loadSetupConfig()) {
        DWORD oem = 0;
        DWORD type = 1;
        DWORD cert = 0;
        readRegistryDword(launcherUiKey, u"OEM", oem, HKEY_LOCAL_MACHINE, false);
        readRegistryDword(launcherUiKey, u"TYPE", type, HKEY_LOCAL_MACHINE, false);
        readRegistryDword(launcherUiKey, u"CERT", cert, HKEY_LOCAL_MACHINE, false);
        productIdentity.set(static_cast<int32_t>(oem), type);
        productIdentity.certFlags = cert;
    }

    // Without an agreed root nothing is removed; where no record of the suite is left at all,
    // there is nothing to remove either, unless the product's Start-menu folder, which a run
    // knows by the product's name alone, is still there.
    Q7String suiteLeft;
    if (!unsoundRoot.isEmpty()) {
        suiteLeft = suiteRecordLeft();
        const std::u16string menu = productStartMenuFolder();
        if (suiteLeft.isEmpty() && !menu.empty() && pathExists(Q7String(menu.c_str())))
            suiteLeft = Q7String(u"the Start-menu folder ") + menu.c_str();
    }

    if (isVistaOrLater()) {
        XTPSkinManager()->SetApplyOptions(skinApplyAll);
        const Q7String executable = modulePath(true);
        // A failed load leaves the program unskinned.
        SkinLoaderFn::loadSkin(XTPSkinManager(), executable.c_str(), SkinLoaderFn::skinIniForOem(productIdentity.oemCode),
                               nullptr, true);
    }

    parseCommandLine();

    // Without a root, or when the root has no install folder to hold the log, the log stays
    // beside the program, the one folder the run may write to: a run without a log could not
    // say why its exit code is what it is. Older logs are cleared only from the suite's own
    // install folder: beside a program that is no suite's (a copy in a user's folder) they are
    // the user's files, and a run that ends before the removal touches nothing.
    Q7String logFolder = uninstallInfo.installFolder();
    const DWORD logFolderAttributes = GetFileAttributesW(logFolder.c_str());
    if (!unsoundRoot.isEmpty() || logFolderAttributes == INVALID_FILE_ATTRIBUTES ||
        (logFolderAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        logFolder = program;
        pathRemoveLastComponent(logFolder);
    }
    // A machine whose registry cannot be read is not a machine without the suite: acting on
    // it would end programs and delete shortcuts while the product stays.
    const Q7String unreadable = unsoundRoot.isEmpty() ? unreadableRegistry(rootRead) : unsoundRoot;
    const bool administrator = isUserAdministrator();
    installLog.startKeepingOlder(logFolder,
                                 unreadable.isEmpty() && isSameFolder(logFolder.str(), uninstallInfo.installFolder().str()));
    if (!rootNote.isEmpty()) logRemovalNote(rootNote);

    if (!administrator) {
        if (!uninstallInfo.quiet) {
            showAlert(nullptr,
                      productDisplayName(productIdentity.oemCode, productIdentity.productType, productIdentity.certFlags),
                      currentStringTable[textFailedAsAdministrator], currentStringTable[textLogInAsAdministrator],
                      alertIconError, currentStringTable[textOk], Q7String(), Q7String(), 0, 0, nullptr, nullptr, true,
                      nullptr, false, nullptr);
        }
        logRemovalNote(Q7String(currentStringTable[textFailedAsAdministrator]));
        failed = 1;
        return FALSE;
    }

    if (!unreadable.isEmpty()) {
        const bool nothingLeft = !unsoundRoot.isEmpty() && suiteLeft.isEmpty();
        const Q7String line =
            nothingLeft ? Q7String(u"There is nothing to remove: no key, service or installed product of the suite is left "
                                   u"on this machine, and ") + unreadable
                        : Q7String(u"Nothing was removed: ") + unreadable +
                              (suiteLeft.isEmpty() ? Q7String() : Q7String(u"; left of the suite: ") + suiteLeft);
        logRemovalNote(line);
        // A user's own preference is no installed suite: it stays, the user's as before.
        if (nothingLeft && registryKeyOpenError(userSuiteKey, HKEY_CURRENT_USER, false) == ERROR_SUCCESS)
            logRemovalNote(u"The preference HKEY_CURRENT_USER\\Software\\MALVO of this user stays: it is no installed suite");
        if (!uninstallInfo.quiet && uninstallInfo.updateMode != 1) showRunEndedAlert(line, logFolder, nothingLeft);
        // The run ends at once: on a busy machine the log's writer may not get its turn before
        // the log stops, and this line is the only account of why nothing was done.
        FileLog::drainAllBeforeFatalExit();
        failed = nothingLeft ? 0 : kRemovalIncompleteExitCode;
        CloseHandle(m_mutex);
        m_mutex = nullptr;
        return FALSE;
    }

    // The main flow, under the hidden main dialog, which owns the managers for the run.
    {
        Morv::CUninstallDlg dialog;
        m_pMainWnd = &dialog;
        dialog.Create(IDD_UNINSTALL_DIALOG, nullptr);
        failed = dialog.runUninstall();
        dialog.DestroyWindow();
        m_pMainWnd = nullptr;
    }
    CloseHandle(m_mutex);
    m_mutex = nullptr;
    return FALSE;
}

bool CUninstallApp::parseCommandLine() {
    uninstallInfo.programType = 2;
    setupProgramType = updateServiceProgramType;
    applySwitches(uninstallInfo, commandLineArguments(GetCommandLineW()));
    return true;
}

bool CUninstallApp::loadSetupConfig() {
    char16_t executable[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(nullptr, executable, MAX_PATH);
    if (length == 0) return false;
    for (DWORD i = length - 1; i > 0; --i) {
        if (executable[i] == u'\\') {
            executable[i] = 0;
            break;
        }
    }
    const Q7String path = withFormat(u"%S\\..\\setup.config", executable);
    if (path.length() >= MAX_PATH) return false;
    FILE* file = _wfopen(path.c_str(), u"r");
    if (file == nullptr) return false;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    if (size < 1) {
        std::fclose(file);
        return false;
    }
    std::fseek(file, 0, SEEK_SET);
    std::vector<uint8_t> bytes(static_cast<size_t>(size) + 1, 0);
    const size_t read = std::fread(bytes.data(), 1, static_cast<size_t>(size), file);
    std::fclose(file);

    // A damaged file, or one without the identity object, counts as absent: the registry
    // then gives the identity instead of a crash or a made-up one.
    SetupType setup;
    try {
        Q7MemoryStream stream;
        stream.initWithBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(read));
        Q7XmlArchive archive;
        archive.open(stream, false);
        const bool found = archive.readObject(1, setup);
        archive.close();
        if (!found) return false;
    } catch (const Q7Exception&) {
        return false;
    }
    productIdentity.set(setup.oem, static_cast<uint32_t>(setup.type));
    productIdentity.certFlags = setup.cert;
    return true;
}

void CUninstallApp::unloadSkin() {
    CXTPSkinManager* skins = XTPSkinManager();
    if (!skins->IsSkinLoaded()) return;
    SkinLoaderFn::loadSkin(skins, nullptr, nullptr, nullptr, true);
    for (HWND window : skins->GetSkinnedWindows()) skins->RemoveSkinnedWindow(window);
}

int CUninstallApp::ExitInstance() {
    unloadSkin();
    XTPGlobalServicesStop();
    installLog.stop();
    CWinApp::ExitInstance();
    if (failed == 0) removeOwnTracesWhenSuiteGone(uninstallInfo);
    return failed;
}

Q7String unreadableRegistry(LSTATUS rootRead) {
    auto explain = [](const char16_t* what, LSTATUS rc) {
        Q7String text(what);
        text.appendFormat(u" cannot be read (Windows error %u)", static_cast<unsigned>(rc));
        return text;
    };
    // Present or truly absent are the two answers the removal can act on; anything else
    // (a damaged hive, a key the administrator may not read) leaves the machine unknown.
    const LSTATUS suite = registryKeyOpenError(suiteRegistryKey, HKEY_LOCAL_MACHINE, false);
    if (suite != ERROR_SUCCESS && suite != ERROR_FILE_NOT_FOUND)
        return explain(u"the suite's key HKEY_LOCAL_MACHINE\\SOFTWARE\\MALVO", suite);
    if (suite == ERROR_SUCCESS && rootRead != ERROR_SUCCESS && rootRead != ERROR_FILE_NOT_FOUND)
        return explain(u"the value \"Path\" of the suite's key", rootRead);
    const LSTATUS user = registryKeyOpenError(userSuiteKey, HKEY_CURRENT_USER, false);
    if (user != ERROR_SUCCESS && user != ERROR_FILE_NOT_FOUND)
        return explain(u"the user's key HKEY_CURRENT_USER\\Software\\MALVO", user);
    return Q7String();
}

void removeOwnTracesWhenSuiteGone(const UninstallInfo& info) {
    if (info.installRoot.isEmpty()) return;
    // Only a key that is truly gone says the product is gone; a key that cannot be read
    // (access denied, a damaged hive) may still belong to an installed suite.
    if (registryKeyOpenError(suiteRegistryKey, HKEY_LOCAL_MACHINE, false) != ERROR_FILE_NOT_FOUND) return;
    const Q7String folder = info.installFolder();
    const Q7String list = folder + u"\\" + additionalFileListName;
    // Behind a link that leads out of the suite's folder nothing is the suite's: the link goes alone.
    if (!reachesIntoSuite(folder.str(), info.installRoot.str())) {
        deleteDirectoryTree(folder, true);
    } else {
        // The day's log stays, the account of the run, and so does the list of unpacked files
        // (a run ends with 0 only when none it could judge is left; one it cannot read stays
        // to be looked at).
        const Q7String logPrefix = Q7String(uninstallLogName) + u"_log_";
        std::vector<std::u16string> entries;
        gr1::find_files(folder.str(), gr1::tstring(u"*"), entries);
        for (const std::u16string& entry : entries) {
            const Q7String path(entry.c_str());
            if (path.equalsIgnoreCase(list)) continue;
            const DWORD attributes = GetFileAttributesW(path.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                deleteDirectoryTree(path, true);
                continue;
            }
            const Q7String name(entry.substr(entry.find_last_of(u'\\') + 1).c_str());
            if (name.length() > logPrefix.length() &&
                Q7String(name.str().substr(0, logPrefix.length()).c_str()).equalsIgnoreCase(logPrefix))
                continue;
            deleteFileClearingReadOnly(path);
        }
        RemoveDirectoryW(folder.c_str());  // only when nothing stayed in it
    }
    removeFolderIfEmpty(installRootMarker.toString());
}
