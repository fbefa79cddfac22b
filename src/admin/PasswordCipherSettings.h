// The installation's secrets of the password cipher: the key of each password kind and the
// IV used when a password has no salt. They are binary values under the suite's key in
// HKEY_LOCAL_MACHINE that only administrators and the system may open, made once from the
// cryptographic random source when absent, so every program of the suite reads the same ones.
// A process reads them once.
#pragma once

#include <cstdint>
#include <string>

#include "Q7Foundation/Q7String.h"

namespace Morv {

struct PasswordCipherSecrets {
    // Kind 0: 32 printable ASCII characters; kind 1: 32 upper-case hexadecimal digits.
    Q7String kindKey[2];
    // 16 ASCII letters and digits.
    std::string defaultIv;
};

// The registry key (under HKEY_LOCAL_MACHINE) and its values.
extern const char16_t* const passwordCipherRegistryKey;

// The secrets of this process, read (and made when absent) on the first call. False when they
// cannot be read or made (not an administrator, stored values damaged); the next call tries
// again.
bool passwordCipherSecrets(PasswordCipherSecrets& secrets);

// Replaces the secrets of this process (tests, and programs that hold them elsewhere); false,
// nothing changed, when one of them is not of its form.
bool setPasswordCipherSecrets(const PasswordCipherSecrets& secrets);
// Forgets the secrets of this process: the next use reads them again.
void forgetPasswordCipherSecrets();

// count characters drawn uniformly from alphabet with the cryptographic random source
// (values at or above the largest multiple of the alphabet's size are drawn again). False when
// the source fails.
bool randomCharacters(const char* alphabet, uint32_t alphabetSize, uint32_t count, std::string& out);

}  // namespace Morv
