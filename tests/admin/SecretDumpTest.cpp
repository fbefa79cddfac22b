// No key, IV or password the password cipher was given rests on the stack of the thread that
// used it: a crash dump written by that thread afterwards holds none of their bytes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DumpFiles.h"
#include "PasswordTestSupport.h"
#include "Quarnel/SecretMemory.h"
#include "wsi/testkit.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// Kind 0's key is printable ASCII, kind 1's upper-case hexadecimal.
std::unique_ptr<std::string> hexSecret(size_t length) {
    auto secret = testing_dumps::freshSecret(length);
    for (char& c : *secret) c = "0123456789ABCDEF"[static_cast<unsigned char>(c) % 16];
    return secret;
}

}  // namespace

TEST_F(PasswordTest, NoSecretOfThePasswordCipherIsInADumpWrittenAfterItsUse) {
    auto machine = wsi::testkit::MachineBuilder().build();
    const auto kindKey = testing_dumps::freshSecret(32);
    const auto hexKey = hexSecret(32);
    const auto defaultIv = testing_dumps::freshSecret(16);
    const auto archiveKey = testing_dumps::freshSecret(32);
    // As short as people choose: held inside a text object.
    const auto password = testing_dumps::freshSecret(6);
    {
        auto secrets = std::make_unique<PasswordCipherSecrets>();
        secrets->kindKey[0] = Q7String(kindKey->c_str());
        secrets->kindKey[1] = Q7String(hexKey->c_str());
        secrets->defaultIv = *defaultIv;
        ASSERT_TRUE(setPasswordCipherSecrets(*secrets));
    }
    auto text = std::make_unique<Q7String>(password->c_str());
    auto key = std::make_unique<Q7String>(archiveKey->c_str());
    // What the test's own conversions left goes before the cipher has the secrets.
    wipeStackBelow();

    auto deciphered = std::make_unique<Q7String>();
    for (uint8_t kind : {0, 1}) {
        auto stored = std::make_unique<PasswordString>();
        stored->kind = kind;
        ASSERT_TRUE(stored->set(*text));
        ASSERT_TRUE(stored->tryGet(*deciphered));
        EXPECT_TRUE(*deciphered == *text);
        *deciphered = stored->get();
        EXPECT_TRUE(*deciphered == *text);
    }
    auto cipher = std::make_unique<Q7String>();
    ASSERT_EQ(encryptText(*cipher, *key, *text, Q7String()), cipherSucceeded);
    ASSERT_EQ(decryptText(*deciphered, *key, *cipher, Q7String()), cipherSucceeded);
    EXPECT_TRUE(*deciphered == *text);
    const Bytes bytes = keyedBytes(*key, [&](Q7Archive& archive) {
        writePassword(static_cast<EncryptionArchive&>(archive), 4, *text);
    });
    cleanse(*deciphered);
    readKeyed(*key, bytes, [&](Q7Archive& archive) {
        EXPECT_TRUE(readPassword(static_cast<EncryptionArchive&>(archive), 4, *deciphered));
    });
    EXPECT_TRUE(*deciphered == *text);
    cleanse(*deciphered);

    const std::string dump = testing_dumps::crashDumpNow("password-secrets");
    ASSERT_NE(dump.find("stack memory of the writing thread: "), std::string::npos);
    for (const auto* secret : {kindKey.get(), hexKey.get(), defaultIv.get(), archiveKey.get(), password.get()}) {
        SCOPED_TRACE(secret == password.get() ? "the password" : "a key or the IV");
        EXPECT_FALSE(testing_dumps::holdsSecret(dump, *secret));
    }
}
