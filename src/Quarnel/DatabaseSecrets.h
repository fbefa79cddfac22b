// The installation's secrets of the database layer: the passphrase of encrypted SQLite files
// whose settings name no key, and the key of the archive blobs that hold records with
// passwords. Kept as the installation's secrets are (see InstallationSecrets.h): made at
// random by the first elevated program, read once per process, settable by an administrator
// for a machine that must read another's files.
#pragma once

#include <memory>
#include <string>

#include "Q7Foundation/Q7String.h"

namespace Morv {

struct DatabaseSecrets {
    static constexpr uint32_t passphraseLength = 32;
    static constexpr uint32_t archiveKeyLength = 32;

    DatabaseSecrets() = default;
    DatabaseSecrets(const DatabaseSecrets&) = default;
    DatabaseSecrets& operator=(const DatabaseSecrets&) = default;
    // Wipes both.
    ~DatabaseSecrets();

    // 32 ASCII letters and digits each.
    std::string sqlitePassphrase;
    Q7String archiveKey;
};

// The registry key (under HKEY_LOCAL_MACHINE, 32-bit view) and its values.
extern const char16_t* const databaseSecretsRegistryKey;

// This process's secrets, read (and made when absent) on first use; null when they cannot be
// had (not an elevated administrator, a damaged or too open key); the next call tries again.
std::shared_ptr<const DatabaseSecrets> databaseSecrets();

// An administrator's values for this machine: stored for every later program and used by this
// process from now on. False, nothing changed, when one is not of its form or cannot be stored.
bool storeDatabaseSecrets(const DatabaseSecrets& secrets);

// The next use reads them again.
void forgetDatabaseSecrets();

}  // namespace Morv
