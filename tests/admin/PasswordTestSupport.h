// The installation's secrets, fixture and keyed archives of the password tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "Quarnel/EncryptionArchive.h"
#include "RecordTestSupport.h"
#include "admin/PasswordCipherSettings.h"
#include "admin/PasswordString.h"

namespace Morv::testing {

// The key has 32 characters and the salt below it 16.
inline const char testKey[] = "0123456789abcdefghijklmnopqrstuv";
inline const char testSalt[] = "AbCdEfGhIjKlMnOp";

// Both keys have 32 characters and the IV has 16. They differ from each other, so a text
// deciphered with the wrong one does not come out right by chance.
inline PasswordCipherSecrets testSecrets() {
    PasswordCipherSecrets secrets;
    secrets.kindKey[0] = Q7String("Kind0-Key!{printable}~0123456789");
    secrets.kindKey[1] = Q7String("00112233445566778899AABBCCDDEEFF");
    secrets.defaultIv = "DefaultIv0123456";
    return secrets;
}

// The installation's secrets of every test: the test's own.
class PasswordTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with refused
    // secrets.
    void SetUp() override { ASSERT_TRUE(setPasswordCipherSecrets(testSecrets())); }
    void TearDown() override {
        // The switch is global. TearDown also runs after a failed assertion, so a test may turn it
        // on and leave the resetting to this line.
        passwordArchiveEncryption = false;
        forgetPasswordCipherSecrets();
    }
};

// An archive with a key of its own.
class KeyedArchive : public EncryptionArchive {
public:
    Q7String key;
    Q7String encryptionKey() const override { return key; }
};

// The bytes are taken after fill returns, from the stream the archive wrote to.
inline Bytes keyedBytes(const Q7String& key, const std::function<void(Q7Archive&)>& fill) {
    Q7MemoryStream stream;
    initGrowable(stream);
    KeyedArchive archive;
    archive.key = key;
    archive.open(stream, true);
    fill(archive);
    return bytesOf(stream);
}

inline void readKeyed(const Q7String& key, const Bytes& bytes, const std::function<void(Q7Archive&)>& read) {
    Q7MemoryStream stream;
    load(stream, bytes);
    KeyedArchive archive;
    archive.key = key;
    archive.open(stream, false);
    read(archive);
}

}  // namespace Morv::testing
