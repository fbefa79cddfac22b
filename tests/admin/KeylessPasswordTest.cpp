// A program that cannot read the installation's keys (not elevated, or a damaged key) must not
// lose a password while it reports success: a failed conversion keeps the value there was, and
// the failure reaches the caller.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "HeldRecordTestSupport.h"
#include "PasswordTestSupport.h"
#include "admin/AdminExtraSetup.h"
#include "admin/ConfigFile.h"
#include "admin/HttpSendAction.h"
#include "wsi/testkit.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

using Target = HttpSendAction::HttpSendTarget;
using SN = AdminExtraSetup::SystemNotification;
using Http = SN::HttpNotification;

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

// Without the keys, HTTP targets of which one holds an older plain password cannot be read:
// however the notification holding them is read, its list stays as it was (never the targets
// before the failing one alone), the notification is not replaced by a default one that a save
// would write, and the failure reaches the reader.
TEST_F(KeylessPasswordTest, TargetsWithAnOlderPasswordReadWithoutTheKeysStayWholeAndTheReaderIsTold) {
    const std::vector<std::vector<HandItem>> targets = {
        {stringItem(1, "10.0.0.1")},
        {stringItem(1, "10.0.0.2"), stringItem(4, "old pw")},
        {stringItem(1, "10.0.0.3")},
    };
    const Bytes held = heldBytes({listOf(1, targets)});
    // A configuration file whose record is such a notification.
    class NotificationFile : public ConfigFile {
    public:
        using ConfigFile::ConfigFile;
        void unarchive(Q7Archive& archive) override { http.unarchive(archive); }
        Http http;
    };
    const auto keptTargets = [] {
        Target kept;
        kept.address = Q7String(u"10.9.9.9");
        return std::vector<Target>{kept, kept};
    };
    const auto expectKept = [](const std::vector<Target>& list) {
        ASSERT_EQ(list.size(), 2u);
        for (const Target& t : list) EXPECT_EQ(t.address, Q7String(u"10.9.9.9"));
    };
    loseKeys();
    m_machine->writeFile(u"C:\\Conf\\notification.conf", std::string(held.begin(), held.end()));

    Http http;
    http.targets = keptTargets();
    EXPECT_THROW(readArchive(handArchive({listOf(1, targets)}), [&](Q7Archive& a) { http.unarchive(a); }),
                 PasswordCipherException);
    expectKept(http.targets);

    SN record;
    const Bytes notifications =
        handArchive({groupItem(2, {arrayItem<uint32_t>(1, {SN::httpKind}), listOf(2, {valueMembers(held)})})});
    EXPECT_THROW(readArchive(notifications, [&](Q7Archive& a) { record.unarchive(a); }), PasswordCipherException);
    EXPECT_EQ(record.notifications.count(SN::httpKind), 0u);

    NotificationFile file(Q7String(u"notification.conf"), Q7String(u"C:\\Conf"));
    file.http.targets = keptTargets();
    EXPECT_THROW(file.load(), PasswordCipherException);
    expectKept(file.http.targets);

    // With the keys back, the same stored list reads whole.
    regainKeys();
    file.load();
    ASSERT_EQ(file.http.targets.size(), 3u);
    EXPECT_EQ(file.http.targets[1].address, Q7String(u"10.0.0.2"));
    Q7String text;
    EXPECT_TRUE(file.http.targets[1].password.tryGet(text));
    EXPECT_EQ(text, Q7String(u"old pw"));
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
