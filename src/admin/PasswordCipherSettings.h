// The installation's secrets of the password cipher: the key of each password kind and the
// IV used when a password has no salt. They are kept as the installation's secrets are (see
// Quarnel/InstallationSecrets.h): binary values under the suite's key in HKEY_LOCAL_MACHINE
// that only administrators and the system may open, made once from the cryptographic random
// source when absent, so every program of the suite reads the same ones. A process reads them
// once and hands them out without copying them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Q7Foundation/Q7String.h"
#include "Quarnel/InstallationSecrets.h"

namespace Morv {

struct PasswordCipherSecrets {
    PasswordCipherSecrets() = default;
    PasswordCipherSecrets(const PasswordCipherSecrets&) = default;
    PasswordCipherSecrets& operator=(const PasswordCipherSecrets&) = default;
    // Wipes all three.
    ~PasswordCipherSecrets();

    // Kind 0: 32 printable ASCII characters; kind 1: 32 upper-case hexadecimal digits.
    Q7String kindKey[2];
    // 16 ASCII letters and digits.
    std::string defaultIv;
};

// The registry key (under HKEY_LOCAL_MACHINE) and its values.
extern const char16_t* const passwordCipherRegistryKey;

// The secrets of this process, read (and made when absent) on the first call. Null when they
// cannot be read or made (not an elevated administrator, a key open to others, stored values
// damaged); the next call tries again.
std::shared_ptr<const PasswordCipherSecrets> passwordCipherSecrets();

// Replaces the secrets of this process (tests, and programs that hold them elsewhere); false,
// nothing changed, when one of them is not of its form.
bool setPasswordCipherSecrets(const PasswordCipherSecrets& secrets);
// An administrator's secrets for this machine (one that must read another's passwords): stored
// for every later program and used by this process from now on; false, nothing changed, when
// one is not of its form or they cannot be stored.
bool storePasswordCipherSecrets(const PasswordCipherSecrets& secrets);
// Forgets the secrets of this process: the next use reads them again.
void forgetPasswordCipherSecrets();

}  // namespace Morv
