// The installation's secrets: random values kept under a key of HKEY_LOCAL_MACHINE, in the
// suite's 32-bit view, that only administrators and the system may open. The first elevated
// program that needs them makes them from the cryptographic random source; every later
// program reads the same ones, and a program reads them once. An administrator can store
// given values instead, for a machine that must read another's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Morv {

namespace secret_alphabets {
// Printable ASCII without the blank: letters, digits and punctuation.
extern const char* const printable;
extern const char* const upperHex;
extern const char* const alphanumeric;
}  // namespace secret_alphabets

// What one stored value is: its name, the characters it is drawn from and its length.
struct SecretForm {
    const char16_t* valueName;
    const char* alphabet;
    uint32_t length;
};

bool ofSecretForm(const std::string& value, const SecretForm& form);

// The values of the forms under keyPath (below HKEY_LOCAL_MACHINE), read as stored, the
// missing ones made. False (values wiped) when the key cannot be opened or made (not an
// elevated administrator), when an existing key is open to anybody but the administrators and
// the system, or when a stored value is not of its form: such values are never replaced, as
// what was enciphered with them would be lost.
bool loadInstallationSecrets(const char16_t* keyPath, const SecretForm* forms, size_t count,
                             std::vector<std::string>& values);

// Stores the given values (one per form) under keyPath, made closed to all but the
// administrators and the system when it is made. False when a value is not of its form or the
// key cannot be written.
bool storeInstallationSecrets(const char16_t* keyPath, const SecretForm* forms, size_t count,
                              const std::vector<std::string>& values);

// count characters drawn uniformly from alphabet with the cryptographic random source
// (values at or above the largest multiple of the alphabet's size are drawn again). False when
// the source fails.
bool randomCharacters(const char* alphabet, uint32_t alphabetSize, uint32_t count, std::string& out);

// The secrets of one kind that this process holds: loaded on first use, shared (never copied)
// with their users, replaced or forgotten on demand. A failed load is tried again next time.
template <typename Secrets>
class SecretsOfProcess {
public:
    template <typename Load>
    std::shared_ptr<const Secrets> get(Load load) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_secrets) m_secrets = load();
        return m_secrets;
    }
    void set(std::shared_ptr<const Secrets> secrets) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_secrets = std::move(secrets);
    }
    void forget() { set(nullptr); }

private:
    std::mutex m_lock;
    std::shared_ptr<const Secrets> m_secrets;
};

}  // namespace Morv
