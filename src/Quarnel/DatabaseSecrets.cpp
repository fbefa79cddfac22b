/*
 * Loads, stores and drops the database layer's two secrets through one process-wide holder. The
 * first databaseSecrets() call runs load(), and later calls share the object it made until
 * storeDatabaseSecrets() replaces it or forgetDatabaseSecrets() drops it.
 */
#include "Quarnel/DatabaseSecrets.h"

#include <vector>

#include "Quarnel/InstallationSecrets.h"
#include "Quarnel/SecretMemory.h"

namespace Morv {

const char16_t* const databaseSecretsRegistryKey = u"SOFTWARE\\MALVO\\DatabaseSecrets";

namespace {

// The order is fixed: load() and storeDatabaseSecrets() pair values[0] with the passphrase and
// values[1] with the archive key.
const SecretForm forms[2] = {
    {u"SQLitePassphrase", secret_alphabets::alphanumeric, DatabaseSecrets::passphraseLength},
    {u"ArchiveKey", secret_alphabets::alphanumeric, DatabaseSecrets::archiveKeyLength},
};

SecretsOfProcess<DatabaseSecrets>& held() {
    // Never deleted, so it stays usable while other static objects are destroyed.
    static auto* secrets = new SecretsOfProcess<DatabaseSecrets>;
    return *secrets;
}

std::shared_ptr<const DatabaseSecrets> load() {
    std::vector<std::string> values;
    CleansedOnExit wiped(values);
    if (!loadInstallationSecrets(databaseSecretsRegistryKey, forms, 2, values)) return nullptr;
    auto secrets = std::make_shared<DatabaseSecrets>();
    secrets->sqlitePassphrase = values[0];
    secrets->archiveKey = Q7String(values[1].c_str());
    return secrets;
}

}  // namespace

DatabaseSecrets::~DatabaseSecrets() {
    cleanse(sqlitePassphrase);
    cleanse(archiveKey);
}

std::shared_ptr<const DatabaseSecrets> databaseSecrets() {
    return held().get(load);
}

bool storeDatabaseSecrets(const DatabaseSecrets& secrets) {
    std::vector<std::string> values;
    CleansedOnExit wiped(values);
    values.reserve(2);
    values.push_back(secrets.sqlitePassphrase);
    values.push_back(secrets.archiveKey.toStdString());
    if (!storeInstallationSecrets(databaseSecretsRegistryKey, forms, 2, values)) return false;
    // Holders of an earlier pointer keep the old values; later calls get these.
    held().set(std::make_shared<DatabaseSecrets>(secrets));
    return true;
}

void forgetDatabaseSecrets() {
    held().forget();
}

}  // namespace Morv
