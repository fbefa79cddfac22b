#include <gtest/gtest.h>

#include <cctype>
#include <string>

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
    PasswordCipherSecrets first;
    ASSERT_TRUE(passwordCipherSecrets(first));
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
    PasswordCipherSecrets again;
    ASSERT_TRUE(passwordCipherSecrets(again));
    EXPECT_EQ(again.kindKey[0], first.kindKey[0]);
    EXPECT_EQ(again.defaultIv, first.defaultIv);
    EXPECT_EQ(password.get(), Q7String(u"kept across runs"));
    EXPECT_EQ(machine->regValue("HKLM", storedKey, u"PasswordKey0")->data, key0->data);
}

TEST(PasswordCipherSettings, WithoutThemAndWithoutTheRightToMakeThemNothingIsEnciphered) {
    Forgotten forgotten;
    auto machine = MachineBuilder().administrator(false).build();
    PasswordCipherSecrets secrets;
    EXPECT_FALSE(passwordCipherSecrets(secrets));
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
    PasswordCipherSecrets made;
    ASSERT_TRUE(passwordCipherSecrets(made));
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
        PasswordCipherSecrets secrets;
        ASSERT_EQ(passwordCipherSecrets(secrets), c.reads) << c.who;
        if (c.reads) {
            EXPECT_EQ(secrets.kindKey[0], made.kindKey[0]) << c.who;
        }
        EXPECT_EQ(machine->regValue("HKLM", storedKey, u"PasswordKey0")->data, made.kindKey[0].toStdString()) << c.who;
    }
}

TEST(PasswordCipherSettings, StoredValuesAreReadAsTheyAreAndDamagedOnesAreRefused) {
    Forgotten forgotten;
    const std::string key0 = "!\"#$%&'()*+,-./0123456789:;<=>?@";
    const std::string key1 = "0123456789ABCDEF0123456789ABCDEF";
    {
        auto machine = MachineBuilder()
                           .administrator(false)
                           .regValue("HKLM", storedKey, u"PasswordKey0", REG_BINARY, key0)
                           .regValue("HKLM", storedKey, u"PasswordKey1", REG_BINARY, key1)
                           .regValue("HKLM", storedKey, u"PasswordIV", REG_BINARY, "Iv0123456789abcd")
                           .build();
        PasswordCipherSecrets secrets;
        ASSERT_TRUE(passwordCipherSecrets(secrets));
        EXPECT_EQ(secrets.kindKey[0].toStdString(), key0);
        EXPECT_EQ(secrets.kindKey[1].toStdString(), key1);
        EXPECT_EQ(secrets.defaultIv, "Iv0123456789abcd");
    }
    forgetPasswordCipherSecrets();
    {
        auto machine = MachineBuilder()
                           .administrator(true)
                           .regValue("HKLM", storedKey, u"PasswordKey0", REG_BINARY, key0)
                           .regValue("HKLM", storedKey, u"PasswordKey1", REG_BINARY, "short")
                           .regValue("HKLM", storedKey, u"PasswordIV", REG_BINARY, "Iv0123456789abcd")
                           .build();
        PasswordCipherSecrets secrets;
        EXPECT_FALSE(passwordCipherSecrets(secrets));
        // Never replaced: passwords made with the stored value would be lost.
        EXPECT_EQ(machine->regValue("HKLM", storedKey, u"PasswordKey1")->data, "short");
    }
}

}  // namespace
