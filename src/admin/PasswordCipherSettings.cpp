#include "admin/PasswordCipherSettings.h"

#include <aclapi.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sddl.h>
#include <windows.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace Morv {

const char16_t* const passwordCipherRegistryKey = u"SOFTWARE\\MALVO\\PasswordCipher";

namespace {

const char16_t* const valueNames[3] = {u"PasswordKey0", u"PasswordKey1", u"PasswordIV"};

constexpr uint32_t keyLength = 32;
constexpr uint32_t ivLength = 16;

// Printable ASCII without the blank: letters, digits and punctuation.
const char printableAlphabet[] =
    "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
const char hexAlphabet[] = "0123456789ABCDEF";
const char alphanumericAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

struct ValueForm {
    const char* alphabet;
    uint32_t alphabetSize;
    uint32_t length;
};

const ValueForm forms[3] = {
    {printableAlphabet, sizeof printableAlphabet - 1, keyLength},
    {hexAlphabet, sizeof hexAlphabet - 1, keyLength},
    {alphanumericAlphabet, sizeof alphanumericAlphabet - 1, ivLength},
};

bool ofForm(const std::string& value, const ValueForm& form) {
    if (value.size() != form.length) return false;
    for (char c : value)
        if (std::memchr(form.alphabet, c, form.alphabetSize) == nullptr || c == '\0') return false;
    return true;
}

// Keeps no copy of a secret once it is dropped.
struct Cleansed {
    std::string bytes;
    ~Cleansed() {
        if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
    }
};

std::mutex& secretsLock() {
    static std::mutex lock;
    return lock;
}

std::optional<PasswordCipherSecrets>& loadedSecrets() {
    static std::optional<PasswordCipherSecrets> secrets;
    return secrets;
}

// A stored value: absent (empty), or its bytes; false when the key cannot be read.
bool readValue(HKEY key, const char16_t* name, Cleansed& value) {
    DWORD type = 0;
    DWORD size = 0;
    const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return true;
    if (status != ERROR_SUCCESS || type != REG_BINARY || size > 256) return false;
    value.bytes.assign(size, '\0');
    return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(value.bytes.data()), &size) ==
               ERROR_SUCCESS &&
           size == value.bytes.size();
}

// The key's descriptor: full control for the system and the administrators, nobody else, and
// nothing inherited from the suite's key.
class AdministratorsOnly {
public:
    AdministratorsOnly() {
        PSID system = nullptr;
        PSID administrators = nullptr;
        if (!ConvertStringSidToSidW(u"S-1-5-18", &system) || !ConvertStringSidToSidW(u"S-1-5-32-544", &administrators)) {
            LocalFree(system);
            LocalFree(administrators);
            return;
        }
        EXPLICIT_ACCESS_W entries[2] = {};
        PSID sids[2] = {system, administrators};
        for (int i = 0; i < 2; ++i) {
            entries[i].grfAccessPermissions = KEY_ALL_ACCESS;
            entries[i].grfAccessMode = SET_ACCESS;
            entries[i].grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
            entries[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
            entries[i].Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
            entries[i].Trustee.ptstrName = static_cast<LPWSTR>(sids[i]);
        }
        PACL acl = nullptr;
        if (SetEntriesInAclW(2, entries, nullptr, &acl) == ERROR_SUCCESS && acl != nullptr) {
            SECURITY_DESCRIPTOR_RELATIVE header = {};
            header.Revision = 1;
            header.Control = SE_DACL_PRESENT | SE_DACL_PROTECTED | SE_SELF_RELATIVE;
            header.Dacl = sizeof header;
            m_descriptor.resize(sizeof header + acl->AclSize);
            std::memcpy(m_descriptor.data(), &header, sizeof header);
            std::memcpy(m_descriptor.data() + sizeof header, acl, acl->AclSize);
        }
        LocalFree(acl);
        LocalFree(system);
        LocalFree(administrators);
    }
    // Null when the descriptor could not be built: the key is then not created at all.
    LPSECURITY_ATTRIBUTES attributes() {
        if (m_descriptor.empty()) return nullptr;
        m_attributes = {sizeof(SECURITY_ATTRIBUTES), m_descriptor.data(), FALSE};
        return &m_attributes;
    }

private:
    std::vector<uint8_t> m_descriptor;
    SECURITY_ATTRIBUTES m_attributes = {};
};

std::optional<PasswordCipherSecrets> loadSecrets() {
    Cleansed values[3];
    bool complete = true;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, passwordCipherRegistryKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        for (int i = 0; i < 3; ++i) {
            const bool read = readValue(key, valueNames[i], values[i]);
            if (!read) {
                RegCloseKey(key);
                return std::nullopt;
            }
            complete = complete && !values[i].bytes.empty();
        }
        RegCloseKey(key);
    } else {
        complete = false;
    }
    if (!complete) {
        // Made once, by the first program of the installation that runs as an administrator.
        AdministratorsOnly descriptor;
        LPSECURITY_ATTRIBUTES attributes = descriptor.attributes();
        if (attributes == nullptr) return std::nullopt;
        DWORD disposition = 0;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, passwordCipherRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_READ | KEY_WRITE, attributes, &key, &disposition) != ERROR_SUCCESS)
            return std::nullopt;
        bool written = true;
        for (int i = 0; i < 3 && written; ++i) {
            if (!values[i].bytes.empty()) continue;
            written = randomCharacters(forms[i].alphabet, forms[i].alphabetSize, forms[i].length, values[i].bytes) &&
                      RegSetValueExW(key, valueNames[i], 0, REG_BINARY,
                                     reinterpret_cast<const BYTE*>(values[i].bytes.data()),
                                     static_cast<DWORD>(values[i].bytes.size())) == ERROR_SUCCESS;
        }
        RegCloseKey(key);
        if (!written) return std::nullopt;
    }
    PasswordCipherSecrets secrets;
    for (int i = 0; i < 3; ++i)
        if (!ofForm(values[i].bytes, forms[i])) return std::nullopt;
    secrets.kindKey[0] = Q7String(values[0].bytes.c_str());
    secrets.kindKey[1] = Q7String(values[1].bytes.c_str());
    secrets.defaultIv = values[2].bytes;
    return secrets;
}

}  // namespace

bool randomCharacters(const char* alphabet, uint32_t alphabetSize, uint32_t count, std::string& out) {
    if (alphabetSize == 0) return false;
    const uint64_t limit = (uint64_t{1} << 32) / alphabetSize * alphabetSize;
    out.clear();
    out.reserve(count);
    // One draw from the source per batch of characters; rejected values are drawn again.
    std::vector<uint32_t> values;
    while (out.size() < count) {
        values.assign(count - out.size(), 0);
        if (RAND_bytes(reinterpret_cast<unsigned char*>(values.data()), static_cast<int>(values.size() * 4)) != 1) {
            OPENSSL_cleanse(out.data(), out.size());
            out.clear();
            return false;
        }
        for (uint32_t value : values)
            if (value < limit) out.push_back(alphabet[value % alphabetSize]);
    }
    OPENSSL_cleanse(values.data(), values.size() * 4);
    return true;
}

bool passwordCipherSecrets(PasswordCipherSecrets& secrets) {
    std::lock_guard<std::mutex> guard(secretsLock());
    std::optional<PasswordCipherSecrets>& loaded = loadedSecrets();
    if (!loaded) loaded = loadSecrets();
    if (!loaded) return false;
    secrets = *loaded;
    return true;
}

bool setPasswordCipherSecrets(const PasswordCipherSecrets& secrets) {
    for (int i = 0; i < 2; ++i)
        if (!ofForm(secrets.kindKey[i].toStdString(), forms[i])) return false;
    if (!ofForm(secrets.defaultIv, forms[2])) return false;
    std::lock_guard<std::mutex> guard(secretsLock());
    loadedSecrets() = secrets;
    return true;
}

void forgetPasswordCipherSecrets() {
    std::lock_guard<std::mutex> guard(secretsLock());
    loadedSecrets().reset();
}

}  // namespace Morv
