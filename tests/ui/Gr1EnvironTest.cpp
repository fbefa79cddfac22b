// The environment records of the Windows helpers and the plain number facets.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

#include "ui/gr1/environ.h"
#include "ui/gr1/shell.h"
#include "wsi/testkit.h"

using namespace Morv;

namespace {

// A user whose settings write 1.234.567,5.
class CommaDecimals : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character with the value 3, not the digit: groups of three digits, repeated to the left.
    std::string do_grouping() const override { return "\3"; }
};
class WideCommaDecimals : public std::numpunct<wchar_t> {
protected:
    wchar_t do_decimal_point() const override { return L','; }
    wchar_t do_thousands_sep() const override { return L'.'; }
    std::string do_grouping() const override { return "\3"; }
    // Only the wide facet has its own word for true, which makes a leak of the user's facet
    // visible under boolalpha.
    std::wstring do_truename() const override { return L"wahr"; }
};

std::locale commaUser() {
    // Each locale takes over the facet given to it and deletes it with the last locale that uses
    // it, so the bare new needs no matching delete.
    return std::locale(std::locale(std::locale::classic(), new CommaDecimals), new WideCommaDecimals);
}

TEST(PlainNumbers, WideAndNarrowStreamsIgnoreTheUsersPunctuation) {
    const std::locale user = commaUser();
    // The control case: it proves that the user's facets do take effect, without which the plain
    // results below would show nothing.
    std::wostringstream grouped;
    grouped.imbue(user);
    grouped << std::fixed << std::setprecision(1) << 1234567.5;
    EXPECT_EQ(grouped.str(), L"1.234.567,5");

    std::wostringstream wide;
    wide.imbue(gr1::imp::environ_lib::plain_wide_locale(user));
    // With the user's locale this would read "1.234.567,5 wahr false".
    wide << std::fixed << std::setprecision(1) << 1234567.5 << L' ' << std::boolalpha << true << L' ' << false;
    EXPECT_EQ(wide.str(), L"1234567.5 true false");

    std::ostringstream narrow;
    narrow.imbue(gr1::imp::environ_lib::plain_narrow_locale(user));
    narrow << std::fixed << std::setprecision(1) << 1234567.5 << ' ' << std::boolalpha << true;
    EXPECT_EQ(narrow.str(), "1234567.5 true");

    // Reading matters as much as writing: to the user's facet the point is a thousands separator,
    // not a decimal point.
    std::istringstream reading("2.5");
    reading.imbue(gr1::imp::environ_lib::plain_narrow_locale(user));
    double value = 0;
    reading >> value;
    EXPECT_EQ(value, 2.5);

    // "*" is the name of a locale put together from parts. Even the classic locale comes back as
    // such a combination.
    EXPECT_EQ(gr1::imp::environ_lib::plain_wide_locale(std::locale::classic()).name(), "*");
}

TEST(LocaleSet, KeepsTheUsersSeparatorsAndPlainCopies) {
    // Built before the set, which reads the measurement system in its constructor; "1" stands for
    // the non-metric one.
    auto machine = wsi::testkit::MachineBuilder().set("locale", "measure", "1").build();
    const gr1::imp::environ_lib::locale_set set(commaUser());
    EXPECT_EQ(set.wideDecimalPoint, u',');
    EXPECT_EQ(set.wideThousandsSeparator, u'.');
    EXPECT_EQ(set.narrowDecimalPoint, ',');
    EXPECT_EQ(set.narrowThousandsSeparator, '.');
    EXPECT_FALSE(set.metric);
    EXPECT_NE(set.cLocale, nullptr);
    EXPECT_EQ(std::use_facet<std::numpunct<wchar_t>>(set.plainWideLocale).decimal_point(), L'.');
    // The plain facet has a zero character for the separator, since it never groups digits.
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(set.plainNarrowLocale).thousands_sep(), '\0');
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(set.userLocale).decimal_point(), ',');
}

TEST(LocaleSet, TheProcessRecordIsBuiltOnce) {
    const auto& first = gr1::imp::environ_lib::locale_set::instance();
    EXPECT_EQ(&first, &gr1::imp::environ_lib::locale_set::instance());
    EXPECT_EQ(first.plainWideLocale.name(), "*");
}

TEST(UiEnvironment, ProgramFolderEndsInABackslash) {
    // The test program lies outside the machine: its Windows path is given. The record is
    // built once, by this first use.
    auto machine = wsi::testkit::MachineBuilder().build();
    wsi::setControlVariable("WSI_EXE_PATH", "C:\\Program Files\\MALVO\\InstallUpdate\\uninstall.exe");
    Morv::UiEnvironment& environment = Morv::UiEnvironment::instance();
    // Can be cleared at once, as the record already holds its folder; the checks below run without
    // the variable.
    wsi::setControlVariable("WSI_EXE_PATH", std::nullopt);
    EXPECT_EQ(&environment, &Morv::UiEnvironment::instance());
    // The file name is cut off and the last backslash kept, so a name can be appended directly.
    EXPECT_EQ(environment.programFolder.str(), u"C:\\Program Files\\MALVO\\InstallUpdate\\");
    EXPECT_FALSE(environment.skinLoaded.load());
}

}  // namespace
