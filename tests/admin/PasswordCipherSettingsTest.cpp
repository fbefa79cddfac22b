#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <string>

#include "Q7Foundation/Q7Stream.h"
#include "Quarnel/DatabaseSecrets.h"
#include "Quarnel/EncryptionArchive.h"
#include "admin/PasswordCipherSettings.h"
#include "admin/PasswordString.h"
#include "wsi/testkit.h"

using namespace Morv;
using wsi::testkit::MachineBuilder;

namespace {

// A 32-bit program's view of HKLM\SOFTWARE.
const std::u16string storedKey = u"SOFTWARE\\WOW6432Node\\MALVO\\PasswordCipher";

struct Forgotten {
    Forgotten() { forgetPasswordCipherSecrets(); }
    ~Forgotten() { forgetPasswordCipherSecrets(); }
};

bool allOf(const std::string& text, int (*test)(int)) {
    for (char c : text)
        if (!test(static_cast<unsigned char>(c))) return false;
    return true;
}

int upperHex(int c) {
    return std::isdigit(c) || (c >= 'A' && c <= 'F');
}

TEST(PasswordCipherSettings, MadeOnceByAnAdministratorAndReadBackByLaterProcesses) {
    Forgotten forgotten;
    auto machine = MachineBuilder().administrator(true).build();
    const auto made = passwordCipherSecrets();
    ASSERT_TRUE(made);
    const PasswordCipherSecrets& first = *made;
    const auto key0 = machine->regValue("HKLM", storedKey, u"PasswordKey0");
    const auto key1 = machine->regValue("HKLM", storedKey, u"PasswordKey1");
    const auto iv = machine->regValue("HKLM", storedKey, u"PasswordIV");
    ASSERT_TRUE(key0 && key1 && iv);
    EXPECT_EQ(key0->type, static_cast<uint32_t>(REG_BINARY));
    EXPECT_EQ(key0->data.size(), 32u);
    EXPECT_TRUE(allOf(key0->data, std::isgraph));
    EXPECT_EQ(key1->data.size(), 32u);
    EXPECT_TRUE(allOf(key1->data, upperHex));
    EXPECT_EQ(iv->data.size(), 16u);
    EXPECT_TRUE(allOf(iv->data, std::isalnum));
    EXPECT_EQ(first.kindKey[0].toStdString(), key0->data);
    EXPECT_EQ(first.kindKey[1].toStdString(), key1->data);
    EXPECT_EQ(first.defaultIv, iv->data);

    // A password made now reads in a later process, which finds the same values.
    const PasswordString password(Q7String(u"kept across runs"));
    forgetPasswordCipherSecrets();
    const auto again = passwordCipherSecrets();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kindKey[0], first.kindKey[0]);
    EXPECT_EQ(again->defaultIv, first.defaultIv);
    // Within a process they are read once and handed out, not copied.
    EXPECT_EQ(passwordCipherSecrets(), again);
    EXPECT_EQ(password.get(), Q7String(u"kept across runs"));
    EXPECT_EQ(machine->regValue("HKLM", storedKey, u"PasswordKey0")->data, key0->data);
}

TEST(PasswordCipherSettings, WithoutThemAndWithoutTheRightToMakeThemNothingIsEnciphered) {
    Forgotten forgotten;
    auto machine = MachineBuilder().administrator(false).build();
    EXPECT_FALSE(passwordCipherSecrets());
    EXPECT_FALSE(machine->regKeyExists("HKLM", storedKey));
    PasswordString password;
    EXPECT_FALSE(password.set(Q7String(u"secret")));
    EXPECT_EQ(password.cipherText, Q7String());
    Q7String cipher(u"untouched");
    EXPECT_EQ(encryptText(cipher, Q7String(u"0123456789abcdefghijklmnopqrstuv"), Q7String(u"x"), Q7String()), 3);
    EXPECT_EQ(cipher, Q7String(u"untouched"));
}

// The key made by an administrator is closed to programs that run without elevation, even
// for the same administrator, and to standard users; they neither read nor replace it.
TEST(PasswordCipherSettings, OnlyElevatedProgramsReadTheMadeValues) {
    Forgotten forgotten;
    auto machine = MachineBuilder().administrator(true).build();
    const auto secretsMade = passwordCipherSecrets();
    ASSERT_TRUE(secretsMade);
    const PasswordCipherSecrets& made = *secretsMade;
    const std::string hive = wsi::readWholeFile(machine->root() / "registry" / "HKLM.reg");
    EXPECT_NE(hive.find("[" + wsi::toUtf8(storedKey) + "]\n;dacl WSI dacl 1\n;dacl protected\n"), std::string::npos);
    struct Case {
        const char* who;
        const char* administrator;
        const char* elevated;
        bool reads;
    } cases[] = {
        {"administrator, not elevated", "1", "0", false},
        {"standard user", "0", "0", false},
        {"administrator, elevated", "1", "1", true},
    };
    for (const Case& c : cases) {
        forgetPasswordCipherSecrets();
        machine->setIni("user", "administrator", c.administrator);
        machine->setIni("user", "elevated", c.elevated);
        const auto secrets = passwordCipherSecrets();
        ASSERT_EQ(secrets != nullptr, c.reads) << c.who;
        if (c.reads) {
            EXPECT_EQ(secrets->kindKey[0], made.kindKey[0]) << c.who;
        }
        EXPECT_EQ(machine->regValue("HKLM", storedKey, u"PasswordKey0")->data, made.kindKey[0].toStdString()) << c.who;
    }
}

// An administrator's values (those of a machine whose passwords must be read) are stored as
// given and read by every later program; a damaged stored value is refused, never replaced.
TEST(PasswordCipherSettings, StoredValuesAreReadAsTheyAreAndDamagedOnesAreRefused) {
    Forgotten forgotten;
    PasswordCipherSecrets given;
    given.kindKey[0] = Q7String("!\"#$%&'()*+,-./0123456789:;<=>?@");
    given.kindKey[1] = Q7String("0123456789ABCDEF0123456789ABCDEF");
    given.defaultIv = "Iv0123456789abcd";
    auto machine = MachineBuilder().administrator(true).build();
    ASSERT_TRUE(storePasswordCipherSecrets(given));
    forgetPasswordCipherSecrets();
    auto secrets = passwordCipherSecrets();
    ASSERT_TRUE(secrets);
    EXPECT_EQ(secrets->kindKey[0], given.kindKey[0]);
    EXPECT_EQ(secrets->kindKey[1], given.kindKey[1]);
    EXPECT_EQ(secrets->defaultIv, given.defaultIv);
    EXPECT_EQ(machine->regValue("HKLM", storedKey, u"PasswordKey1")->data, given.kindKey[1].toStdString());
    PasswordCipherSecrets malformed = given;
    malformed.defaultIv = "short";
    EXPECT_FALSE(storePasswordCipherSecrets(malformed));
    EXPECT_EQ(machine->regValue("HKLM", storedKey, u"PasswordIV")->data, given.defaultIv);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, passwordCipherRegistryKey, 0, KEY_WRITE | KEY_WOW64_32KEY, &key),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"PasswordKey1", 0, REG_BINARY, reinterpret_cast<const BYTE*>("short"), 5),
              ERROR_SUCCESS);
    RegCloseKey(key);
    forgetPasswordCipherSecrets();
    EXPECT_FALSE(passwordCipherSecrets());
    // Never replaced: passwords made with the stored value would be lost.
    EXPECT_EQ(machine->regValue("HKLM", storedKey, u"PasswordKey1")->data, "short");
}

// A key that others may open is not the installation's: its values are refused, not used, and
// left as they are.
TEST(PasswordCipherSettings, AKeyOpenToOthersIsRefused) {
    Forgotten forgotten;
    auto machine = MachineBuilder()
                       .administrator(true)
                       .regValue("HKLM", storedKey, u"PasswordKey0", REG_BINARY, "!\"#$%&'()*+,-./0123456789:;<=>?@")
                       .regValue("HKLM", storedKey, u"PasswordKey1", REG_BINARY, "0123456789ABCDEF0123456789ABCDEF")
                       .regValue("HKLM", storedKey, u"PasswordIV", REG_BINARY, "Iv0123456789abcd")
                       .build();
    EXPECT_FALSE(passwordCipherSecrets());
    PasswordString password;
    EXPECT_FALSE(password.set(Q7String(u"secret")));
    EXPECT_EQ(machine->regValue("HKLM", storedKey, u"PasswordIV")->data, "Iv0123456789abcd");
}

}  // namespace

namespace {

// The archive-blob key is the installation's own: a password that one machine stores in a blob
// does not come back on another, which made its own key.
TEST(PasswordCipherSettings, AnotherMachinesBlobKeepsItsPasswords) {
    struct ForgetDatabaseSecrets {
        ForgetDatabaseSecrets() { forgetDatabaseSecrets(); }
        ~ForgetDatabaseSecrets() { forgetDatabaseSecrets(); }
    } forget;
    const Q7String secret(u"blob-Secr3t");
    auto readBack = [&](Q7MemoryStream& stream) {
        stream.seek(0);
        EncryptionDBArchive archive;
        archive.open(stream, false);
        Q7String text;
        EXPECT_TRUE(readPassword(archive, 6, text));
        return text;
    };
    Q7MemoryStream stream;
    stream.init(64, true, 0, false, 0);
    {
        auto machine = MachineBuilder().administrator(true).build();
        EncryptionDBArchive archive;
        archive.open(stream, true);
        writePassword(archive, 6, secret);
        EXPECT_EQ(readBack(stream), secret);
    }
    forgetDatabaseSecrets();
    auto machine = MachineBuilder().administrator(true).build();
    EXPECT_NE(readBack(stream), secret);
}

}  // namespace
