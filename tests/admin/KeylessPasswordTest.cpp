// A program that cannot read the installation's keys (not elevated, or a damaged key) must not
// lose a password while it reports success: a failed conversion keeps the value there was, and
// the failure reaches the caller.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "PasswordTestSupport.h"
#include "admin/AdminExtraSetup.h"
#include "admin/HttpSendAction.h"
#include "wsi/testkit.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

using Target = HttpSendAction::HttpSendTarget;

class KeylessPasswordTest : public PasswordTest {
protected:
    // From now on this process finds no keys: a standard user's program cannot read them.
    void loseKeys() {
        if (!m_machine) m_machine = wsi::testkit::MachineBuilder().administrator(false).build();
        forgetPasswordCipherSecrets();
        ASSERT_FALSE(passwordCipherSecrets());
    }
    void regainKeys() { ASSERT_TRUE(setPasswordCipherSecrets(testSecrets())); }

    std::unique_ptr<wsi::testkit::TestMachine> m_machine;
};

HandItem passwordItem(uint8_t key, const PasswordString& password) {
    return groupItem(key, {scalarItem<uint8_t>(1, password.kind), stringItem(2, password.cipherText.toStdString()),
                           stringItem(3, password.salt.toStdString())});
}

PasswordString withPassword(const char16_t* text) {
    PasswordString password;
    EXPECT_TRUE(password.set(Q7String(text)));
    return password;
}

TEST_F(KeylessPasswordTest, AConversionWithoutTheKeysKeepsThePasswordOrReportsTheFailure) {
    const Q7String archiveKey(testKey);
    // A password enciphered with an archive's key, as a keyed archive stores it.
    const Bytes keyedItem = keyedBytes(archiveKey, [](Q7Archive& a) {
        writePassword(static_cast<EncryptionArchive&>(a), 6, Q7String(u"old pw"));
    });
    // An older HTTP target: its plain password at key 4.
    const Bytes olderTarget = handArchive({stringItem(1, "10.0.0.9"), stringItem(4, "old pw")});
    struct Case {
        const char* name;
        // Converts "new pw" or "old pw" into the password, with the keys gone.
        std::function<void(PasswordString&)> convert;
    } cases[] = {
        {"set", [](PasswordString& p) { EXPECT_FALSE(p.set(Q7String(u"new pw"))); }},
        {"an older target's plain password",
         [&](PasswordString& p) {
             Target t;
             t.password = p;
             EXPECT_THROW(readArchive(olderTarget, [&](Q7Archive& a) { t.unarchive(a); }), Q7Exception);
             p = t.password;
         }},
        {"a keyed archive's password",
         [&](PasswordString& p) {
             passwordArchiveEncryption = true;
             EXPECT_THROW(readKeyed(archiveKey, keyedItem, [&](Q7Archive& a) { readPasswordField(a, 6, p); }),
                          Q7Exception);
             passwordArchiveEncryption = false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        regainKeys();
        PasswordString password = withPassword(u"previous");
        const PasswordString before = password;
        loseKeys();
        c.convert(password);
        EXPECT_TRUE(password.PasswordStringBase::equals(before));
        regainKeys();
        Q7String text;
        EXPECT_TRUE(password.tryGet(text));
        EXPECT_EQ(text, Q7String(u"previous"));
    }
}

// Written without keys, a password field would hold nothing that reads back as the password.
TEST_F(KeylessPasswordTest, APasswordThatCannotBeEncipheredIsNotWritten) {
    const PasswordString stored = withPassword(u"kept");
    passwordArchiveEncryption = true;
    loseKeys();
    struct Case {
        const char* name;
        std::function<void(Q7Archive&)> write;
    } cases[] = {
        {"a text through an archive without a key of its own",
         [](Q7Archive& a) { writePasswordField(a, 2, Q7String(u"kept")); }},
        {"a stored password that cannot be deciphered", [&](Q7Archive& a) { writePasswordField(a, 2, stored); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(keyedBytes(Q7String(), c.write), Q7Exception);
    }
    // The database settings made without keys hold no user rather than a salt with nothing.
    const AdminExtraSetup::DatabaseInfo database;
    EXPECT_TRUE(database.user.salt.isEmpty());
    EXPECT_TRUE(database.user.cipherText.isEmpty());
}

// A salt with an empty cipher text is what a failed enciphering once left behind: no password,
// never the empty one, and never equal to another value that fails alike.
TEST_F(KeylessPasswordTest, ASaltWithoutCipherTextHoldsNoPassword) {
    PasswordString saltOnly;
    saltOnly.salt = Q7String(testSalt);
    PasswordString otherSalt;
    otherSalt.salt = Q7String(u"ZyXwVuTsRqPoNmLk");
    const PasswordString empty = withPassword(u"");
    Q7String text(u"untouched");
    EXPECT_FALSE(saltOnly.tryGet(text));
    EXPECT_EQ(text, Q7String(u"untouched"));
    EXPECT_EQ(saltOnly.get(), Q7String());

    // Read back from a target written with it: still no password.
    Target t;
    readArchive(handArchive({passwordItem(6, saltOnly)}), [&](Q7Archive& a) { t.unarchive(a); });
    EXPECT_FALSE(t.password.tryGet(text));

    struct Case {
        const char* name;
        const PasswordString& a;
        const PasswordString& b;
        bool equal;
    } cases[] = {
        {"the empty password and a salt alone", empty, saltOnly, false},
        {"a salt alone and the same salt alone", saltOnly, saltOnly, true},
        {"two different salts alone", saltOnly, otherSalt, false},
        {"the empty password and a fresh object", empty, PasswordString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.equals(c.b), c.equal);
        EXPECT_EQ(c.b.equals(c.a), c.equal);
    }
}

}  // namespace
