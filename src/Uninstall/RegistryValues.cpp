/*
 * Reads, writes and deletes single registry values and answers a few questions about the system.
 * Each registry function that opens a key closes it again before it returns, so no handle outlives
 * a call. The functions for the suite's own values go through the general ones with
 * suiteRegistryKey and the 32-bit view, so that readers and writers meet in the same place.
 */
#include "Uninstall/RegistryValues.h"

#include "Q7Foundation/Q7Path.h"
#include "ui/gr1/os_version.h"

namespace Morv {

const char16_t* const suiteRegistryKey = u"SOFTWARE\\MALVO";

namespace {

// One of the two flags is always given, so the view does not depend on whether the program itself
// is 32- or 64-bit.
REGSAM viewFlag(bool view64) { return view64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY; }

}  // namespace

LSTATUS readRegistryDword(const char16_t* keyPath, const char16_t* valueName, DWORD& value, HKEY root, bool view64) {
    HKEY key = nullptr;
    LSTATUS rc = RegOpenKeyExW(root, keyPath, 0, KEY_READ | viewFlag(view64), &key);
    if (rc != ERROR_SUCCESS) return rc;
    // Caps the read at 4 bytes: an 8-byte value answers ERROR_MORE_DATA.
    DWORD size = sizeof value;
    rc = RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return rc;
}

// The buffer size counts bytes, not characters. With a null buffer the answer is 0 when the value
// exists, which checkWhatRemains uses as a test for presence.
LSTATUS readRegistryValue(const char16_t* keyPath, const char16_t* valueName, void* buffer, DWORD bufferSize,
                          HKEY root, REGSAM access, bool view64, DWORD* type) {
    HKEY key = nullptr;
    LSTATUS rc = RegOpenKeyExW(root, keyPath, 0, access | viewFlag(view64), &key);
    if (rc != ERROR_SUCCESS) return rc;
    DWORD size = bufferSize;
    rc = RegQueryValueExW(key, valueName, nullptr, type, static_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return rc;
}

// Creates a missing key, so a write after the suite's key was deleted brings the key back.
LSTATUS writeRegistryDword(const char16_t* keyPath, const char16_t* valueName, DWORD value, HKEY root, bool view64) {
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | viewFlag(view64),
                                 nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegSetValueExW(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return rc;
}

// The access must include KEY_SET_VALUE, or the deletion is refused.
LSTATUS deleteRegistryValue(const char16_t* keyPath, const char16_t* valueName, REGSAM access, HKEY root) {
    HKEY key = nullptr;
    LSTATUS rc = RegOpenKeyExW(root, keyPath, 0, access, &key);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegDeleteValueW(key, valueName);
    RegCloseKey(key);
    return rc;
}

// Any failure is passed on, access denied too, so a nonzero answer does not prove that the key is
// gone.
LSTATUS registryKeyOpenError(const char16_t* keyPath, HKEY root, bool view64) {
    HKEY key = nullptr;
    const LSTATUS rc = RegOpenKeyExW(root, keyPath, 0, KEY_READ | viewFlag(view64), &key);
    if (rc == ERROR_SUCCESS) RegCloseKey(key);
    return rc;
}

LSTATUS readInstallRootPath(char16_t* buffer, DWORD bufferSize) {
    return readRegistryValue(suiteRegistryKey, u"Path", buffer, bufferSize, HKEY_LOCAL_MACHINE, KEY_READ, false);
}

LSTATUS readProgramTypes(DWORD& programTypes) {
    return readRegistryDword(suiteRegistryKey, u"ProgramTypes", programTypes, HKEY_LOCAL_MACHINE, false);
}

LSTATUS writeProgramTypes(DWORD programTypes) {
    return writeRegistryDword(suiteRegistryKey, u"ProgramTypes", programTypes, HKEY_LOCAL_MACHINE, false);
}

// For "UpdateService" the value read is UpdateServiceVersionCode; that it can be read decides, not
// what it says.
bool isPackageInstalled(const char16_t* packageName, Q7String* versionCode) {
    const Q7String valueName = withFormat(u"%SVersionCode", packageName);
    // One character more than the value may fill, so the text always ends.
    char16_t buffer[MAX_PATH + 1] = {};
    if (readRegistryValue(suiteRegistryKey, valueName.c_str(), buffer, MAX_PATH * sizeof(char16_t),
                          HKEY_LOCAL_MACHINE, KEY_READ, false) != ERROR_SUCCESS)
        return false;
    if (versionCode != nullptr) *versionCode = Q7String(buffer);
    return true;
}

Q7String withExeExtension(const Q7String& name) {
    if (!pathExtension(name).isEmpty()) return name;
    return name + u".exe";
}

bool isNativeX64() {
    SYSTEM_INFO info{};
    // GetSystemInfo would report x86 to a 32-bit program on 64-bit Windows.
    GetNativeSystemInfo(&info);
    return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}

bool isVistaOrLater() { return gr1::os_version::instance().is_vista_or_later(); }

bool isWindows8OrLater() {
    // Read afresh (a few calls per run): the process-wide record keeps the version of the
    // first machine that asked.
    const gr1::os_version os;
    // Version 6.2 is Windows 8, so Windows 7 with 6.1 gives false.
    return os.info.wProductType >= 1 && os.is_at_least(6, 2);
}

}  // namespace Morv
