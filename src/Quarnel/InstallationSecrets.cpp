#include "Quarnel/InstallationSecrets.h"

#include <aclapi.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sddl.h>
#include <windows.h>

#include <cstring>

#include "Q7Foundation/ProtectedDescriptor.h"
#include "Quarnel/SecretMemory.h"

namespace Morv {

namespace secret_alphabets {
const char* const printable =
    "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
const char* const upperHex = "0123456789ABCDEF";
const char* const alphanumeric = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
}  // namespace secret_alphabets

namespace {

// The suite is a 32-bit program: its keys live in the 32-bit view on every machine.
constexpr REGSAM suiteView = KEY_WOW64_32KEY;
constexpr DWORD largestValue = 256;
// How long a program waits for the values of a key that another program has just made.
constexpr int settleAttempts = 250;
constexpr DWORD settleStepMs = 20;

const char16_t* const systemSid = u"S-1-5-18";
const char16_t* const administratorsSid = u"S-1-5-32-544";

// Values wiped when dropped.
struct Values {
    std::vector<std::string> texts;
    explicit Values(size_t count) : texts(count) {}
    ~Values() { cleanse(texts); }
};

// A stored value: absent (empty), or its bytes; false when the key cannot be read.
bool readValue(HKEY key, const char16_t* name, std::string& value) {
    DWORD type = 0;
    DWORD size = 0;
    const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) return true;
    if (status != ERROR_SUCCESS || type != REG_BINARY || size > largestValue) return false;
    value.assign(size, '\0');
    return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(value.data()), &size) ==
               ERROR_SUCCESS &&
           size == value.size();
}

bool readValues(HKEY key, const SecretForm* forms, size_t count, Values& values, bool& complete) {
    complete = true;
    for (size_t i = 0; i < count; ++i) {
        cleanse(values.texts[i]);
        if (!readValue(key, forms[i].valueName, values.texts[i])) return false;
        complete = complete && !values.texts[i].empty();
    }
    return true;
}

// A SID made from its text form, freed with the object.
class Sid {
public:
    explicit Sid(const char16_t* text) { ConvertStringSidToSidW(text, &m_sid); }
    ~Sid() { LocalFree(m_sid); }
    Sid(const Sid&) = delete;
    Sid& operator=(const Sid&) = delete;
    PSID get() const { return m_sid; }

private:
    PSID m_sid = nullptr;
};

// Whether the key's access list grants nothing to anybody but the system and the
// administrators. A key without a list (everybody may open it) is not.
bool closedToOthers(HKEY key) {
    DWORD size = 0;
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    if (size < sizeof(SECURITY_DESCRIPTOR_RELATIVE)) return false;
    std::vector<uint8_t> bytes(size);
    if (RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, bytes.data(), &size) != ERROR_SUCCESS) return false;
    SECURITY_DESCRIPTOR_RELATIVE header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if ((header.Control & SE_DACL_PRESENT) == 0 || (header.Control & SE_SELF_RELATIVE) == 0 || header.Dacl == 0 ||
        header.Dacl + sizeof(ACL) > bytes.size())
        return false;
    auto* acl = reinterpret_cast<PACL>(bytes.data() + header.Dacl);
    if (header.Dacl + acl->AclSize > bytes.size() || !IsValidAcl(acl)) return false;
    const Sid system(systemSid);
    const Sid administrators(administratorsSid);
    if (system.get() == nullptr || administrators.get() == nullptr) return false;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(acl, i, &entry)) return false;
        const auto* ace = static_cast<const ACE_HEADER*>(entry);
        if (ace->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;  // denials narrow, never widen
        if ((ace->AceFlags & INHERIT_ONLY_ACE) != 0) continue;  // for keys below, not this one
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        PSID sid = &allowed->SidStart;
        if (allowed->Mask != 0 && !EqualSid(sid, system.get()) && !EqualSid(sid, administrators.get())) return false;
    }
    return true;
}

// The key's descriptor: full control for the system and the administrators, nobody else, and
// nothing inherited from the suite's key.
class AdministratorsOnly {
public:
    AdministratorsOnly() {
        const Sid system(systemSid);
        const Sid administrators(administratorsSid);
        if (system.get() == nullptr || administrators.get() == nullptr) return;
        m_descriptor = protectedDescriptor({system.get(), administrators.get()}, KEY_ALL_ACCESS,
                                           SUB_CONTAINERS_AND_OBJECTS_INHERIT);
    }
    // Null when the descriptor could not be built: the key is then not made at all.
    LPSECURITY_ATTRIBUTES attributes() {
        if (m_descriptor.empty()) return nullptr;
        m_attributes = {sizeof(SECURITY_ATTRIBUTES), m_descriptor.data(), FALSE};
        return &m_attributes;
    }

private:
    std::vector<uint8_t> m_descriptor;
    SECURITY_ATTRIBUTES m_attributes = {};
};

class OpenKey {
public:
    OpenKey() = default;
    ~OpenKey() {
        if (key != nullptr) RegCloseKey(key);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY key = nullptr;
};

// Opens the key as its own: made closed to others when absent; an existing key must already
// be so. created tells whether this call made it.
bool openOwnKey(const char16_t* keyPath, REGSAM rights, OpenKey& opened, bool& created) {
    AdministratorsOnly descriptor;
    LPSECURITY_ATTRIBUTES attributes = descriptor.attributes();
    if (attributes == nullptr) return false;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, rights | suiteView,
                        attributes, &opened.key, &disposition) != ERROR_SUCCESS) {
        opened.key = nullptr;
        return false;
    }
    created = disposition == REG_CREATED_NEW_KEY;
    return created || closedToOthers(opened.key);
}

bool writeValue(HKEY key, const char16_t* name, const std::string& value) {
    return RegSetValueExW(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(value.data()),
                          static_cast<DWORD>(value.size())) == ERROR_SUCCESS;
}

// Reads the values of a key closed to others; false when it is not, or cannot be read.
bool readClosedKey(const char16_t* keyPath, const SecretForm* forms, size_t count, Values& values, bool& complete) {
    OpenKey opened;
    complete = false;
    const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ | suiteView, &opened.key);
    if (status == ERROR_FILE_NOT_FOUND) {
        opened.key = nullptr;
        return true;
    }
    if (status != ERROR_SUCCESS) {
        opened.key = nullptr;
        return false;
    }
    return closedToOthers(opened.key) && readValues(opened.key, forms, count, values, complete);
}

}  // namespace

bool ofSecretForm(const std::string& value, const SecretForm& form) {
    if (value.size() != form.length) return false;
    for (char c : value)
        if (c == '\0' || std::strchr(form.alphabet, c) == nullptr) return false;
    return true;
}

bool loadInstallationSecrets(const char16_t* keyPath, const SecretForm* forms, size_t count,
                             std::vector<std::string>& values) {
    cleanse(values);
    Values read(count);
    bool complete = false;
    if (!readClosedKey(keyPath, forms, count, read, complete)) return false;
    if (!complete) {
        // Made once, by the first elevated program of the installation. Two of them starting
        // together: one makes the key and writes the values, the other waits for them.
        OpenKey opened;
        bool created = false;
        if (!openOwnKey(keyPath, KEY_READ | KEY_WRITE, opened, created)) return false;
        // A key found without all its values may be one another program is still filling.
        if (!created) {
            for (int attempt = 0; attempt < settleAttempts; ++attempt) {
                if (!readValues(opened.key, forms, count, read, complete)) return false;
                if (complete) break;
                Sleep(settleStepMs);
            }
        }
        // A key left without some of its values (its maker ended early) gets them now.
        for (size_t i = 0; i < count; ++i) {
            if (!read.texts[i].empty()) continue;
            const uint32_t size = static_cast<uint32_t>(std::strlen(forms[i].alphabet));
            if (!randomCharacters(forms[i].alphabet, size, forms[i].length, read.texts[i]) ||
                !writeValue(opened.key, forms[i].valueName, read.texts[i]))
                return false;
        }
        // What the key holds now is what every program reads.
        if (!readValues(opened.key, forms, count, read, complete) || !complete) return false;
    }
    for (size_t i = 0; i < count; ++i)
        if (!ofSecretForm(read.texts[i], forms[i])) return false;
    values = read.texts;
    return true;
}

bool storeInstallationSecrets(const char16_t* keyPath, const SecretForm* forms, size_t count,
                              const std::vector<std::string>& values) {
    if (values.size() != count) return false;
    for (size_t i = 0; i < count; ++i)
        if (!ofSecretForm(values[i], forms[i])) return false;
    OpenKey opened;
    bool created = false;
    if (!openOwnKey(keyPath, KEY_READ | KEY_WRITE, opened, created)) return false;
    for (size_t i = 0; i < count; ++i)
        if (!writeValue(opened.key, forms[i].valueName, values[i])) return false;
    return true;
}

bool randomCharacters(const char* alphabet, uint32_t alphabetSize, uint32_t count, std::string& out) {
    if (alphabetSize == 0) return false;
    const uint64_t limit = (uint64_t{1} << 32) / alphabetSize * alphabetSize;
    cleanse(out);
    out.reserve(count);
    // One draw from the source per batch of characters; rejected values are drawn again.
    std::vector<uint32_t> drawn;
    bool ok = true;
    while (ok && out.size() < count) {
        drawn.assign(count - out.size(), 0);
        ok = RAND_bytes(reinterpret_cast<unsigned char*>(drawn.data()), static_cast<int>(drawn.size() * 4)) == 1;
        if (ok)
            for (uint32_t value : drawn)
                if (value < limit) out.push_back(alphabet[value % alphabetSize]);
    }
    if (!drawn.empty()) OPENSSL_cleanse(drawn.data(), drawn.size() * 4);
    if (!ok) cleanse(out);
    return ok;
}

}  // namespace Morv
