/*
 * Gives the process one shared set of cipher secrets and lets callers replace, store or drop it
 * through the single holder in held(). The secrets travel as three strings in the order of forms:
 * load builds the struct from them, and valuesOf turns a struct back and checks it. Setting and
 * storing touch the holder only after that check passes.
 */
#include "admin/PasswordCipherSettings.h"

#include <vector>

#include "Quarnel/SecretMemory.h"

namespace Morv {

const char16_t* const passwordCipherRegistryKey = u"SOFTWARE\\MALVO\\PasswordCipher";

namespace {

constexpr uint32_t keyLength = 32;
constexpr uint32_t ivLength = 16;

// The row order is a contract: load and valuesOf use indexes 0 and 1 for the kind keys and 2 for
// the IV.
const SecretForm forms[3] = {
    {u"PasswordKey0", secret_alphabets::printable, keyLength},
    {u"PasswordKey1", secret_alphabets::upperHex, keyLength},
    {u"PasswordIV", secret_alphabets::alphanumeric, ivLength},
};

SecretsOfProcess<PasswordCipherSecrets>& held() {
    // Never deleted, so code running during static destruction can still reach it.
    static auto* secrets = new SecretsOfProcess<PasswordCipherSecrets>;
    return *secrets;
}

std::shared_ptr<const PasswordCipherSecrets> load() {
    std::vector<std::string> values;
    CleansedOnExit wiped(values);
    if (!loadInstallationSecrets(passwordCipherRegistryKey, forms, 3, values)) return nullptr;
    auto secrets = std::make_shared<PasswordCipherSecrets>();
    secrets->kindKey[0] = Q7String(values[0].c_str());
    secrets->kindKey[1] = Q7String(values[1].c_str());
    secrets->defaultIv = values[2];
    return secrets;
}

// The three values in stored form; false when one is not of its form.
bool valuesOf(const PasswordCipherSecrets& secrets, std::vector<std::string>& values) {
    // With room for all three, push_back does not reallocate, which could leave secret characters
    // in freed memory.
    values.reserve(3);
    values.push_back(secrets.kindKey[0].toStdString());
    values.push_back(secrets.kindKey[1].toStdString());
    values.push_back(secrets.defaultIv);
    for (int i = 0; i < 3; ++i)
        if (!ofSecretForm(values[i], forms[i])) return false;
    return true;
}

}  // namespace

PasswordCipherSecrets::~PasswordCipherSecrets() {
    cleanse(kindKey[0]);
    cleanse(kindKey[1]);
    cleanse(defaultIv);
}

std::shared_ptr<const PasswordCipherSecrets> passwordCipherSecrets() {
    return held().get(load);
}

bool setPasswordCipherSecrets(const PasswordCipherSecrets& secrets) {
    std::vector<std::string> values;
    CleansedOnExit wiped(values);
    if (!valuesOf(secrets, values)) return false;
    held().set(std::make_shared<PasswordCipherSecrets>(secrets));
    return true;
}

bool storePasswordCipherSecrets(const PasswordCipherSecrets& secrets) {
    std::vector<std::string> values;
    CleansedOnExit wiped(values);
    // The holder changes only after storing succeeds, so a failure leaves this process on its
    // previous secrets.
    if (!valuesOf(secrets, values) || !storeInstallationSecrets(passwordCipherRegistryKey, forms, 3, values))
        return false;
    held().set(std::make_shared<PasswordCipherSecrets>(secrets));
    return true;
}

void forgetPasswordCipherSecrets() {
    held().forget();
}

}  // namespace Morv
