// A password that a record held is wiped before the memory that held it goes back to the heap:
// the record's own copies, the bytes a settings value keeps of it, and the buffers its archive
// grew through.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AllocationWatch.h"
#include "Q7Foundation/Q7WipedMemory.h"
#include "RecordTestSupport.h"
#include "HeldRecordTestSupport.h"
#include "PasswordTestSupport.h"
#include "admin/AdminExtraSetup.h"
#include "admin/ConfigFile.h"
#include "admin/HeldRecord.h"
#include "admin/IAMSetting.h"
#include "admin/LoginInfoExtraElement.h"
#include "wsi/testkit.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

using IAM = AdminExtraSetup::IAMSetting;

// Long enough to live on the heap in every form, the UTF-8 one included.
const std::u16string marker = u"Marker-Pw#0123456789-xyz";

// The marker as a text, made without a temporary copy.
Q7String markerText() {
    std::u16string units;
    units.reserve(marker.size() + 16);
    units.append(marker);
    return Q7String(std::move(units));
}

// What a test keeps of the bytes goes as the library's buffers do.
void wipe(Bytes& bytes) {
    wipeMemory(bytes.data(), bytes.size());
}

void useLdapSetting() {
    IAM::LDAP ldap;
    ldap.settings.resize(1);
    ldap.settings[0].address = Q7String(u"ldap.example");
    ldap.settings[0].password = markerText();
    ldap.settings[0].loginElement.text17 = markerText();
    // Kept as a settings value, selected, and read back.
    const VariableType value(ldap);
    IAM iam;
    iam.select(IAM::ldapKind, value);
    const std::shared_ptr<IAM::LDAP> selected = iam.selectedLdap();
    ASSERT_TRUE(selected);
    ASSERT_EQ(selected->settings.size(), 1u);
    EXPECT_TRUE(selected->settings[0].password.str() == marker);
    // Copied, grown and read back from each form.
    IAM::LDAP copy = ldap;
    copy.settings.resize(20);
    Bytes binary = archiveBytes([&](Q7Archive& a) { copy.archive(a); });
    IAM::LDAP fromBinary;
    readArchive(binary, [&](Q7Archive& a) { fromBinary.unarchive(a); });
    EXPECT_TRUE(fromBinary.settings.at(0).password.str() == marker);
    Bytes stream = streamBytes(copy);
    IAM::LDAP fromStream;
    readStream(stream, fromStream);
    EXPECT_TRUE(fromStream.settings.at(0).password.str() == marker);
    wipe(binary);
    wipe(stream);
}

void useLoginElement() {
    const LoginElementPtr element = createLoginInfoExtraElement(LoginInfoExtraElement::issType);
    auto& iss = static_cast<LoginInfoExtraElementISS&>(*element);
    iss.text17 = markerText();
    std::unique_ptr<Q7Object> clone(iss.clone());
    Bytes binary = archiveBytes([&](Q7Archive& a) { a.writeObject(1, iss); });
    LoginElementPtr back;
    readArchive(binary, [&](Q7Archive& a) { back = readLoginInfoExtraElement(a, 1); });
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->equals(iss));
    Bytes stream = streamBytes(iss);
    wipe(binary);
    wipe(stream);
}

TEST(FreedSecrets, NoFreedBlockHoldsAPasswordAfterItsRecordWasUsed) {
    struct Case {
        const char* name;
        std::function<void()> use;
    } cases[] = {
        {"an LDAP setting", useLdapSetting},
        {"a login element", useLoginElement},
    };
    const std::vector<std::string> markers = textForms(marker);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AllocationWatch watch(markers);
        c.use();
        EXPECT_EQ(watch.markedFrees(), 0u);
    }
}

// An older HTTP target keeps its password in plain text in its file: loading the file, with the
// installation's keys or without them, frees no block that still holds it.
TEST(FreedSecrets, LoadingAFileWithAnOlderPlainPasswordFreesNoBlockHoldingIt) {
    using Http = AdminExtraSetup::SystemNotification::HttpNotification;
    class NotificationFile : public ConfigFile {
    public:
        using ConfigFile::ConfigFile;
        void unarchive(Q7Archive& archive) override { http.unarchive(archive); }
        Http http;
    };
    const std::string plain(marker.begin(), marker.end());
    const std::unique_ptr<wsi::testkit::TestMachine> machine =
        wsi::testkit::MachineBuilder().administrator(false).build();
    {
        Bytes held = heldBytes({listOf(1, {{stringItem(1, "10.0.0.1")}, {stringItem(1, "10.0.0.2"), stringItem(4, plain)}})});
        std::string content(held.begin(), held.end());
        machine->writeFile(u"C:\\Conf\\notification.conf", content);
        wipe(held);
        wipeMemory(content.data(), content.size());
    }
    const std::vector<std::string> markers = textForms(marker);
    for (const bool keys : {true, false}) {
        SCOPED_TRACE(keys ? "with the keys" : "without them");
        if (keys) ASSERT_TRUE(setPasswordCipherSecrets(testSecrets()));
        else forgetPasswordCipherSecrets();
        NotificationFile file(Q7String(u"notification.conf"), Q7String(u"C:\\Conf"));
        {
            AllocationWatch watch(markers);
            if (keys) EXPECT_NO_THROW(file.load());
            else EXPECT_THROW(file.load(), PasswordCipherException);
            EXPECT_EQ(watch.markedFrees(), 0u);
        }
        EXPECT_EQ(file.http.targets.size(), keys ? 2u : 0u);
    }
    forgetPasswordCipherSecrets();
}

}  // namespace
