/*
 * Runs one program package through the Windows Installer silently and turns the installer's
 * messages into progress calls. A package is first copied and checked by PreparedMsiPackage, and
 * only then does installPrepared build the log path and property line and hand the copy over. The
 * reinstall overloads decide between first install, repair and removal followed by install, from
 * the product code found in the registry. While a call runs, the Windows Installer calls uiHandler
 * with the object as context, and the parsers keep what they read in its members. These members
 * outlast a message, so reset has to run before each new installer call.
 */
#include "Uninstall/PackageInstallerMsi.h"

#include <msi.h>

#include <cstdint>
#include <string>

#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7String.h"
#include "Uninstall/InstallerHelpers.h"
#include "Uninstall/RegistryValues.h"
#include "ui/gr1/win32.h"
#include "ui/ProductIdentity.h"

namespace Morv {

namespace {

// The installer receives progress messages only (INSTALLLOGMODE_PROGRESS).
constexpr DWORD kProgressFilter = 0x400;
// Fatal exit, error and warning lines.
constexpr DWORD kLogMode = 7;
// A size in bytes: 520 bytes are 260 UTF-16 units, which is why the arrays divide it by
// sizeof(char16_t).
constexpr uint32_t kProductCodeBytes = 520;
// The sizes of the buffers the texts were formatted into: a longer path or property line is
// refused rather than cut, since a cut one would name another package or log.
constexpr size_t kMaxPath = 259;
constexpr size_t kMaxPropertyLine = 1023;
constexpr const char16_t* kExcludeViewerVariable = u"Q7Client.0776EFBF545305B2";

void debugOutput(const std::u16string& text) { OutputDebugStringW(text.c_str()); }

// The folder of the package below the source folder: the remote-management program's for its
// brand, else the package's own.
std::u16string middleFolderOf(const char16_t* package) {
    // Only the folder changes with the product type; the .msi inside keeps the package's own name.
    return productIdentity.productType == productTypeClient ? rmsProgramName(productIdentity).str()
                                                            : std::u16string(package);
}

// {source}\{middle}\{package}.msi.
std::u16string packagePathOf(const std::u16string& source, const char16_t* package) {
    // With source C:\Src and package Agent this gives C:\Src\Agent\Agent.msi; for the client
    // product type the middle part is the program name instead. It serves the original media as
    // well as the work folder, so both must have the same layout.
    return source + u"\\" + middleFolderOf(package) + u"\\" + package + u".msi";
}

std::u16string decimal(UINT value) {
    // The digits are plain ASCII, so widening them unit by unit gives the same number: 1603
    // becomes u"1603".
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The field's value starts three units after its digit (digit, colon, blank); null when the
// text ends before.
const char16_t* fieldValue(const char16_t* field) {
    // The caller has seen that field[0] is not zero, and the tests run left to right, so nothing
    // behind the terminator is read. For "1: " the result points at the terminator, which is an
    // empty value and not null.
    if (field[1] == 0 || field[2] == 0) return nullptr;
    return field + 3;
}

// Two units after the start of a one-unit value, never past the end of the text.
const char16_t* afterDigitValue(const char16_t* value) { return value[1] == 0 ? value + 1 : value + 2; }

// Steps over the blank at which parseDecimalField stopped, so the next field's digit comes first;
// at the end of the text it stays put.
const char16_t* afterCut(const char16_t* cut) { return *cut == 0 ? cut : cut + 1; }

// Stop and Ignore both end the walk, but after Stop the caller acts on the fields read so far,
// while Ignore makes walkFields return false and the caller drops the message.
enum class FieldStep { Next, Stop, Ignore };

// Walks the fields "<digit>: <value>" of a message from its first unit: `take` gets each
// field's digit and its value's position, moves the position to where the next field starts
// and says whether to go on, stop parsing, or ignore the message (false).
template <typename Take>
bool walkFields(const char16_t* message, Take take) {
    // For "1: 2 2: 25" the walk hands over '1' with the position at "2 2: 25"; the callback moves
    // it to "2: 25", which is the next field. Each round starts at least three units further on,
    // because fieldValue has already skipped the digit, colon and blank, so the loop ends as long
    // as the callback does not move backwards.
    const char16_t* p = message;
    while (*p != 0) {
        const char16_t* value = fieldValue(p);
        if (value == nullptr) break;
        const FieldStep step = take(*p, value);
        if (step == FieldStep::Ignore) return false;
        if (step == FieldStep::Stop) break;
        p = value;
    }
    // A text that ends in the middle of a field counts as parsed too; only Ignore gives false.
    return true;
}

// The debugger lines of a package refused before the Windows Installer got it, named where the
// media hold it.
UINT refused(const char16_t* source, const char16_t* package, UINT status) {
    // The source can be null here, since a null source is one of the reasons for a refusal; the
    // path is then left out and only the code is written.
    if (source != nullptr) debugOutput(u"[MSI] package = " + packagePathOf(source, package) + u"\n");
    debugOutput(u"[MSI] error code = " + decimal(status) + u"\n");
    return status;
}

}  // namespace

// The number is read through a copy of the pointer, and the caller's position is moved separately
// over everything that is not a blank. Text stuck to the digits is therefore skipped with them:
// "12ab 3" gives 12 and leaves the position at the blank before 3. Without any digits the result
// is 0.
int parseDecimalField(const char16_t*& position) {
    const char16_t* p = position;
    while (*p == u' ' || *p == u'\t') ++p;
    bool negative = false;
    if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
    int64_t value = 0;
    while (isDigit(*p)) {
        value = value * 10 + (*p++ - u'0');
        // Holding the value at 2147483648 keeps the 64-bit sum from overflowing however many
        // digits follow. It is one above INT32_MAX so that -2147483648 still comes out exactly
        // after the sign is applied.
        if (value > INT32_MAX) value = int64_t{INT32_MAX} + 1;
    }
    if (negative) value = -value;
    // Out-of-range numbers end at the nearest limit: 9999999999 gives 2147483647 and -9999999999
    // gives -2147483648.
    const int32_t result = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
    while (*position != 0 && *position != u' ') ++position;
    return result;
}

// The handler registration belongs to the process and holds this object's address, so the object
// must stay where it is until removeUiHandler has run; copying is deleted for the same reason. A
// second instance would replace the handler of the first.
PackageInstallerMsi::PackageInstallerMsi() {
    reset();
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    MsiSetExternalUIW(&PackageInstallerMsi::uiHandler, kProgressFilter, this);
}

// The handler has to go before the object does, or the Windows Installer would call back with a
// dangling context.
PackageInstallerMsi::~PackageInstallerMsi() {
    OutputDebugStringW(u"[END] ~PackageInstallerMsi");
    removeUiHandler();
}

// Leaves the process without an external handler; one that was set before this object is not put
// back.
void PackageInstallerMsi::removeUiHandler() { MsiSetExternalUIW(nullptr, 0, nullptr); }

// Puts the message state back to its start: counting forward, action data allowed to move the bar,
// no total known yet. Without it a repair or install would go on with the total and direction of
// the previous run. The listener is not touched.
void PackageInstallerMsi::reset() {
    commonDataKind = commonDataValue = 0;
    language = 0;
    progressKind = progressField2 = progressField3 = progressField4 = 0;
    progressTotal = progressPosition = 0;
    forward = 1;
    scriptInProgress = 0;
    actionDataEnabled = 1;
}

// Null arguments are replaced by empty strings in the initializer, because a string cannot be
// built from a null pointer; the body then reports them as ERROR_INVALID_PARAMETER.
PreparedMsiPackage::PreparedMsiPackage(const char16_t* source, const char16_t* package)
    : copy_(source != nullptr && package != nullptr ? std::u16string(source) + u"\\" + middleFolderOf(package)
                                                    : std::u16string(),
            package != nullptr ? middleFolderOf(package) : std::u16string()) {
    if (source == nullptr || package == nullptr) {
        status_ = ERROR_INVALID_PARAMETER;
        return;
    }
    const std::u16string file = std::u16string(package) + u".msi";
    // The Windows Installer runs the package, and takes its files from beside it, with the
    // system's rights.
    if (!copy_.holds(file)) {
        // The file's presence in the copy's folder tells the two failures apart: there but not
        // accepted means rejected, not there means it could not be opened.
        status_ = pathExists(Q7String(copy_.folder() + u"\\" + file)) ? ERROR_INSTALL_PACKAGE_REJECTED
                                                                       : ERROR_INSTALL_PACKAGE_OPEN_FAILED;
        return;
    }
    // The path is built on the work folder, so the Windows Installer checks the very file that is
    // installed later and not the one on the media.
    status_ = MsiVerifyPackageW(packagePathOf(copy_.workFolder(), package).c_str());
}

UINT PackageInstallerMsi::install(const char16_t* source, const char16_t* target, const char16_t* logFolder,
                                  const char16_t* package, bool hideFromProgramsList) {
    if (source == nullptr || target == nullptr || logFolder == nullptr || package == nullptr)
        return ERROR_INVALID_PARAMETER;
    // This local owns the copy and source() returns a reference into it, so it has to live until
    // installPrepared has returned.
    const PreparedMsiPackage prepared(source, package);
    if (prepared.status() != ERROR_SUCCESS) return refused(source, package, prepared.status());
    return installPrepared(prepared.source(), target, logFolder, package, hideFromProgramsList);
}

// Expects a source whose package has been checked already, and does no check of the package
// itself. The log is switched on before the installer call, so that the call's errors and warnings
// land in it.
UINT PackageInstallerMsi::installPrepared(const std::u16string& source, const char16_t* target,
                                          const char16_t* logFolder, const char16_t* package,
                                          bool hideFromProgramsList) {
    if (target == nullptr || logFolder == nullptr || package == nullptr) return ERROR_INVALID_PARAMETER;
    // The trailing blank separates this property from the next one; the property keeps the product
    // out of the installed programs list.
    const std::u16string arp = hideFromProgramsList ? u"ARPSYSTEMCOMPONENT=1 " : u"";
    const std::u16string logPath = std::u16string(logFolder) + u"\\" + package + u".log";
    if (logPath.size() > kMaxPath) return ERROR_FILENAME_EXCED_RANGE;
    // Attribute 0 means neither append nor flush per line, so a log left by an earlier run is
    // overwritten.
    MsiEnableLogW(kLogMode, logPath.c_str(), 0);
    const std::u16string packagePath = packagePathOf(source, package);
    // The paths are quoted because they may hold blanks, which would otherwise end the property
    // value. REBOOT=ReallySuppress keeps the installer from restarting the machine or asking for
    // it.
    std::u16string properties = u"TARGETDIR=\"" + std::u16string(target) + u"\" " + arp +
                                u" UILevel=2 MsiLogging=v MsiLogFileLocation=\"" + logPath +
                                u"\" REBOOT=\"ReallySuppress\"";
    if (gr1::getEnvironmentVariable(kExcludeViewerVariable) == Q7String(u"True")) properties += u" EXCLUDE_VNCVIEWER=1";
    // Measured only now, since the optional viewer property adds to the length as well.
    if (packagePath.size() > kMaxPath || properties.size() > kMaxPropertyLine) return ERROR_FILENAME_EXCED_RANGE;
    reset();
    const UINT result = MsiInstallProductW(packagePath.c_str(), properties.c_str());
    // Any code but 0 is logged and returned as it is, including 3010
    // (ERROR_SUCCESS_REBOOT_REQUIRED), with which the Windows Installer reports a success that
    // still needs a restart.
    if (result != ERROR_SUCCESS) {
        debugOutput(u"[MSI] package = " + packagePath + u"\n");
        debugOutput(u"[MSI] cmd = " + properties + u"\n");
        debugOutput(u"[MSI] error code = " + decimal(result) + u"\n");
    }
    return result;
}

namespace {

// The product code of the registered version of the package; false when none is registered.
bool registeredVersion(const char16_t* package, char16_t (&productCode)[kProductCodeBytes / sizeof(char16_t)]) {
    // For a package named Agent the value is AgentVersionCode, under the suite's key.
    const std::u16string valueName = std::u16string(package) + u"VersionCode";
    // The size passed is one unit short of the array, 518 of 520 bytes. The callers zero the array
    // first, so the code stays terminated even if the stored value fills all it may.
    return readRegistryValue(suiteRegistryKey, valueName.c_str(), productCode, sizeof productCode - sizeof(char16_t),
                             HKEY_LOCAL_MACHINE, KEY_READ, false) == ERROR_SUCCESS;
}

}  // namespace

// The registry is asked first because two of the three ways need no preparation here: a first
// install prepares its own copy, and a repair works from the product code without looking at the
// source, target or log folder.
UINT PackageInstallerMsi::reinstall(const char16_t* source, const char16_t* target, const char16_t* logFolder,
                                    const char16_t* package, bool hideFromProgramsList, int mode) {
    if (package == nullptr) return ERROR_INVALID_PARAMETER;
    char16_t productCode[kProductCodeBytes / sizeof(char16_t)] = {};
    if (!registeredVersion(package, productCode)) return install(source, target, logFolder, package, hideFromProgramsList);
    if (mode == kMsiRepairMode) return repair(package, productCode);
    // A package that would be refused does not cost the installed version first.
    const PreparedMsiPackage prepared(source, package);
    if (prepared.status() != ERROR_SUCCESS) return refused(source, package, prepared.status());
    return reinstall(prepared, target, logFolder, package, hideFromProgramsList, mode);
}

// Reads the product code again instead of taking it from the other overload, since it can also be
// called directly with a copy prepared earlier. A refused copy returns its status before anything
// is removed.
UINT PackageInstallerMsi::reinstall(const PreparedMsiPackage& prepared, const char16_t* target,
                                    const char16_t* logFolder, const char16_t* package, bool hideFromProgramsList,
                                    int mode) {
    if (package == nullptr) return ERROR_INVALID_PARAMETER;
    if (prepared.status() != ERROR_SUCCESS) return prepared.status();
    char16_t productCode[kProductCodeBytes / sizeof(char16_t)] = {};
    if (!registeredVersion(package, productCode))
        return installPrepared(prepared.source(), target, logFolder, package, hideFromProgramsList);
    if (mode == kMsiRepairMode) return repair(package, productCode);
    reset();
    const UINT removal =
        MsiConfigureProductExW(productCode, INSTALLLEVEL_MAXIMUM, INSTALLSTATE_ABSENT, u"REBOOT=\"ReallySuppress\"");
    // A failed removal is logged but does not end the run: the install is still tried, and its
    // result is the one returned.
    if (removal != ERROR_SUCCESS) {
        debugOutput(u"[MSI] Uninstall and package = " + std::u16string(package) + u"\n");
        debugOutput(u"[MSI] Uninstall Component = " + std::u16string(productCode));
        debugOutput(u"[MSI] Uninstall error code = " + decimal(removal) + u"\n");
    }
    return installPrepared(prepared.source(), target, logFolder, package, hideFromProgramsList);
}

UINT PackageInstallerMsi::repair(const char16_t* package, const char16_t* productCode) {
    reset();
    OutputDebugStringW(u"VERIFY");
    // 928 is 32 + 128 + 256 + 512, the Windows Installer's bits for file verify, machine data,
    // user data and shortcuts. The product code alone names the product, so no package path is
    // passed.
    const UINT result = MsiReinstallProductW(productCode, kMsiRepairMode);
    debugOutput(u"[MSI] Reinstall package = " + std::u16string(package) + u"\n");
    debugOutput(u"[MSI] Reinstall Component = " + std::u16string(productCode));
    debugOutput(u"[MSI] Reinstall error code = " + decimal(result) + u"\n");
    return result;
}

// Static because the Windows Installer takes a plain function pointer; the context leads back to
// the object. Returning 0 says that the message was not handled here.
int PackageInstallerMsi::uiHandler(LPVOID context, UINT messageType, LPCWSTR message) {
    if (context == nullptr || message == nullptr) return 0;
    return static_cast<PackageInstallerMsi*>(context)->handle(messageType, message);
}

int PackageInstallerMsi::handle(UINT messageType, const char16_t* message) {
    // The top byte of the message type is the kind of message and the lower 24 bits are message
    // box flags. 0x01000010 is thus an error message with the stop icon, and its style 0x10 can go
    // to the message box unchanged.
    const UINT style = messageType & 0xFFFFFF;
    switch (messageType & 0xFF000000u) {
        case INSTALLMESSAGE_FATALEXIT:
            return MessageBoxW(nullptr, message, u"FatalError", style);
        case INSTALLMESSAGE_ERROR:
            // The mask 0xF0 keeps only the icon bits, which also select the system sound.
            MessageBeep(messageType & 0xF0);
            // The button pressed is the answer to the installer; the language is the one
            // parseCommonData stored, 0 until then.
            return MessageBoxExW(nullptr, message, u"Error", style, language);
        case INSTALLMESSAGE_WARNING:
            return MessageBoxW(nullptr, message, u"Warning", style);
        case INSTALLMESSAGE_USER:
        case INSTALLMESSAGE_INFO:
        case INSTALLMESSAGE_OUTOFDISKSPACE:
        case INSTALLMESSAGE_ACTIONSTART:
        case INSTALLMESSAGE_INITIALIZE:
        case INSTALLMESSAGE_TERMINATE:
        case INSTALLMESSAGE_SHOWDIALOG:
            return 1;
        case INSTALLMESSAGE_FILESINUSE:
        case INSTALLMESSAGE_RESOLVESOURCE:
            return 0;
        case INSTALLMESSAGE_ACTIONDATA:
            // Action data moves the bar only after a reset message has given a total, and not
            // while a kind 1 message has switched it off.
            if (progressTotal != 0 && actionDataEnabled != 0 && listener != nullptr) listener->stepIt();
            return 1;
        case INSTALLMESSAGE_PROGRESS:
            return parseProgress(message);
        case INSTALLMESSAGE_COMMONDATA:
            return parseCommonData(message);
        default:
            return 0;
    }
}

int PackageInstallerMsi::parseProgress(const char16_t* message) {
    // Field 1 comes first and decides how many fields follow: kinds 2 and 3 end after field 2,
    // kind 1 after field 3, the others after field 4. The values go straight into members, so a
    // field that a message lacks keeps its earlier value.
    const bool parsed = walkFields(message, [this](char16_t field, const char16_t*& value) {
        switch (field) {
            case u'1':
                if (!isDigit(*value)) return FieldStep::Ignore;
                progressKind = *value - u'0';
                value = afterDigitValue(value);
                return FieldStep::Next;
            case u'2':
                progressField2 = parseDecimalField(value);
                value = afterCut(value);
                return progressKind == 2 || progressKind == 3 ? FieldStep::Stop : FieldStep::Next;
            case u'3':
                progressField3 = parseDecimalField(value);
                value = afterCut(value);
                return progressKind == 1 ? FieldStep::Stop : FieldStep::Next;
            case u'4':
                progressField4 = parseDecimalField(value);
                return FieldStep::Stop;
            default:
                return FieldStep::Ignore;
        }
    });
    // A message with an unexpected field is still answered as handled, but it neither changes the
    // total nor reaches the listener.
    if (!parsed) return 1;
    switch (progressKind) {
        case 0: {
            progressTotal = progressField2;
            // Field 3 gives the direction, 0 for forward. "1: 0 2: 100 3: 1 4: 0" sets a total of
            // 100 counted backward, so the position starts at 100 and not at 0.
            forward = progressField3 == 0 ? 1 : 0;
            progressPosition = forward != 0 ? 0 : progressTotal;
            if (listener != nullptr) listener->setRange(0, scriptInProgress != 0 ? progressTotal : progressPosition);
            scriptInProgress = progressField4 == 1 ? 1 : 0;
            break;
        }
        case 1:
            // With field 3 set, field 2 is the step for each following action data message: "1: 1
            // 2: 5 3: 1" gives steps of 5, or -5 when counting backward. With field 3 at 0, action
            // data stops moving the bar until another kind 1 message or a reset.
            if (progressField3 != 0) {
                if (listener != nullptr) listener->setStep(forward != 0 ? progressField2 : -progressField2);
                actionDataEnabled = 1;
            } else {
                actionDataEnabled = 0;
            }
            break;
        case 2:
            // Here field 2 is the distance to move at once. Without a total there is no range to
            // move in, so the report is passed over.
            if (progressTotal != 0 && listener != nullptr)
                listener->offsetPosition(forward != 0 ? progressField2 : -progressField2);
            break;
        default:
            break;
    }
    return 1;
}

int PackageInstallerMsi::parseCommonData(const char16_t* message) {
    const bool parsed = walkFields(message, [this](char16_t field, const char16_t*& value) {
        switch (field) {
            case u'1':
                // The kind is a single digit and is taken straight from its unit, without
                // parseDecimalField.
                commonDataKind = *value - u'0';
                // The caption message: nothing more to read.
                if (commonDataKind == 1) return FieldStep::Ignore;
                value = afterDigitValue(value);
                return FieldStep::Next;
            case u'2':
                commonDataValue = parseDecimalField(value);
                return FieldStep::Stop;
            default:
                return FieldStep::Ignore;
        }
    });
    if (!parsed) return 1;
    // Kind 0 carries the language: "1: 0 2: 1033 3: 1252" stores 1033, and the walk stops before
    // field 3. The mask keeps the 16 bits of a language identifier.
    if (commonDataKind == 0) language = static_cast<uint16_t>(commonDataValue & 0xFFFF);
    return 1;
}

}  // namespace Morv
