// The firewall's rule table and the netsh tool; arguments with misplaced quotes or other
// unsafe characters are refused as a whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "shellapi.h"
#include "windows.h"
#include "wsi/testkit_programs.h"
#include "wsi/path.h"

using namespace wsi;
using namespace wsi::testkit;

namespace {

TEST(ToolArguments, QuotesOnlyAroundAWholeValue) {
    struct Case {
        const char16_t* line;
        bool safe;
        std::vector<std::u16string> arguments;
    };
    const Case cases[] = {
        {u"netsh.exe advfirewall firewall delete rule name=\"Q7 Server.exe\"", true,
         {u"advfirewall", u"firewall", u"delete", u"rule", u"name=Q7 Server.exe"}},
        {u"\"C:\\Windows\\System32\\netsh.exe\" a \"b c\"", true, {u"a", u"b c"}},
        {u"netsh.exe name=\"a\"b\"", false, {}},
        {u"netsh.exe name=\"a\" dir=out\"", false, {}},
        {u"netsh.exe name=a\"b", false, {}},
        {u"netsh.exe name=\"unclosed", false, {}},
        {u"netsh.exe name=a|Action=Block", false, {}},
        {u"netsh.exe name=a\x01", false, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::u16string> arguments;
        EXPECT_EQ(splitToolArguments(c.line, arguments), c.safe) << toUtf8(c.line);
        if (c.safe) {
            EXPECT_EQ(arguments, c.arguments) << toUtf8(c.line);
        }
    }
}

class Firewall : public ::testing::Test {
protected:
    void SetUp() override {
        machine_ = MachineBuilder().clockScale(0.01).build();
        systemTools(*machine_);
    }
    void TearDown() override {
        endStartedPrograms();
        machine_.reset();
    }

    // As the uninstaller runs netsh: through the shell, hidden; waited for until it ends.
    DWORD netsh(const std::u16string& parameters) {
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = u"open";
        info.lpFile = u"netsh.exe";
        info.lpParameters = parameters.c_str();
        info.nShow = SW_HIDE;
        if (!ShellExecuteExW(&info)) return 0xFFFFFFFF;
        WaitForSingleObject(info.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(info.hProcess, &code);
        CloseHandle(info.hProcess);
        return code;
    }

    std::unique_ptr<TestMachine> machine_;
};

TEST_F(Firewall, AddAndDeleteEveryRuleOfAName) {
    const std::u16string program = u"C:\\Program Files\\MALVO\\Server\\Q7UpgradeServerService.exe";
    EXPECT_EQ(netsh(u"advfirewall firewall add rule name=\"Q7UpgradeServerService.exe\" dir=in action=allow program=\"" +
                    program + u"\" enable=yes"),
              0u);
    EXPECT_EQ(netsh(u"advfirewall firewall add rule name=\"Q7UpgradeServerService.exe\" dir=in action=allow program=\"C:\\old.exe\" enable=yes"),
              0u);
    declareFirewallRule({u"bonjour", u"In", u"Allow", u"C:\\b.exe", true});
    auto rules = firewallRules();
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(rules[0].program, program);
    // Stored where Windows keeps rules, in its rule text form, under an id of its own.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\FirewallRules",
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
    WCHAR id[64] = {};
    DWORD idSize = 64, type = 0;
    BYTE data[1024] = {};
    DWORD dataSize = sizeof data;
    ASSERT_EQ(RegEnumValueW(key, 0, id, &idSize, nullptr, &type, data, &dataSize), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(idSize, 38u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(data)),
              u"v2.10|Action=Allow|Active=TRUE|Dir=In|App=" + program + u"|Name=Q7UpgradeServerService.exe|");

    EXPECT_EQ(netsh(u"advfirewall firewall delete rule name=\"Q7UpgradeServerService.exe\""), 0u);
    rules = firewallRules();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].name, u"bonjour");
    EXPECT_EQ(netsh(u"advfirewall firewall delete rule name=\"Q7UpgradeServerService.exe\""), 1u);
}

TEST_F(Firewall, AFileNameWithAQuoteCannotSpliceArguments) {
    declareFirewallRule({u"keep.exe", u"In", u"Allow", u"C:\\keep.exe", true});
    // A program file named so that unescaped quoting would turn it into more arguments.
    const std::u16string planted = u"x.exe\" dir=in action=allow program=\"C:\\evil.exe";
    EXPECT_EQ(netsh(u"advfirewall firewall add rule name=\"" + planted + u"\" dir=in action=allow program=\"C:\\a.exe\" enable=yes"), 1u);
    EXPECT_EQ(netsh(u"advfirewall firewall delete rule name=\"keep.exe\" name=\"" + planted + u"\""), 1u);
    // The form the uninstaller sends, with a file name that closes the quote and adds a key
    // that deleting does not take: refused, so rule Other/z stays. (Deleting takes a program,
    // as on Windows; a name with a quote never leaves the uninstaller, whose firewall helper
    // refuses it.)
    declareFirewallRule({u"Other", u"In", u"Allow", u"z", true});
    EXPECT_EQ(netsh(u"advfirewall firewall delete rule name=\"Other\" dir=\"in\""), 1u);
    // Deleting for another program leaves the rule.
    EXPECT_EQ(netsh(u"advfirewall firewall delete rule name=\"Other\" program=\"C:\\y.exe\""), 1u);
    const auto rules = firewallRules();
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].name, u"keep.exe");
    EXPECT_EQ(rules[1].name, u"Other");
    EXPECT_EQ(rules[1].program, u"z");
}

// The program that starts the tools shows them no window: what they print goes into the
// machine's log under their command line, never onto the terminal its own dialogs use.
TEST_F(Firewall, TheToolsPrintIntoTheMachinesLogAndNotOntoTheTerminal) {
    char captureName[] = "/tmp/wsi-tool-output-XXXXXX";
    const int capture = ::mkstemp(captureName);
    ASSERT_GE(capture, 0);
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = ::dup(1), savedErr = ::dup(2);
    ::dup2(capture, 1);
    ::dup2(capture, 2);
    const DWORD added = netsh(u"advfirewall firewall add rule name=\"a.exe\" dir=in action=allow program=\"C:\\a.exe\" enable=yes");
    const DWORD deleted = netsh(u"advfirewall firewall delete rule name=\"a.exe\"");
    const DWORD none = netsh(u"advfirewall firewall delete rule name=\"a.exe\"");
    const DWORD missing = runAndWait(u"sc.exe delete Missing");
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    ::close(savedOut);
    ::close(savedErr);
    ::close(capture);
    EXPECT_EQ(readWholeFile(captureName), "");
    ::unlink(captureName);
    EXPECT_EQ(added, 0u);
    EXPECT_EQ(deleted, 0u);
    EXPECT_EQ(none, 1u);
    EXPECT_EQ(missing, 1060u);  // ERROR_SERVICE_DOES_NOT_EXIST
    EXPECT_EQ(readWholeFile(machine_->root() / "tools.log"),
              "netsh: \"C:\\Windows\\System32\\netsh.exe\" advfirewall firewall add rule name=\"a.exe\" dir=in action=allow "
              "program=\"C:\\a.exe\" enable=yes\n"
              "  netsh | Ok.\n"
              "  netsh | exit code 0\n"
              "netsh: \"C:\\Windows\\System32\\netsh.exe\" advfirewall firewall delete rule name=\"a.exe\"\n"
              "  netsh | Deleted 1 rule(s).\n"
              "  netsh | Ok.\n"
              "  netsh | exit code 0\n"
              "netsh: \"C:\\Windows\\System32\\netsh.exe\" advfirewall firewall delete rule name=\"a.exe\"\n"
              "  netsh | No rules match the specified criteria.\n"
              "  netsh | exit code 1\n"
              "sc: sc.exe delete Missing\n"
              "  sc | [SC] OpenService FAILED 1060:\n"
              "  sc | exit code 1060\n");
}

}  // namespace
