// The process-wide environment records of the Windows helpers: the user's locale with its
// separators and two copies whose number punctuation is fixed ("." without digit groups,
// "true"/"false"), the run time's "C" locale, and the program's folder with the skin flag.
#pragma once

#include <windows.h>

#include <atomic>
#include <clocale>
#include <locale>
#include <string>

#include "ui/gr1/tstring.h"

namespace Morv::gr1::imp::environ_lib {

// Number punctuation independent of the user's settings, for narrow streams.
class numpunct_for_plain_a : public std::numpunct<char> {
public:
    explicit numpunct_for_plain_a(size_t references = 0) : std::numpunct<char>(references) {}

protected:
    char do_decimal_point() const override { return '.'; }
    char do_thousands_sep() const override { return '\0'; }
    std::string do_grouping() const override { return std::string(); }
    std::string do_falsename() const override { return "false"; }
    std::string do_truename() const override { return "true"; }
};

// The same for the standard library's wide streams.
class numpunct_for_plain_w : public std::numpunct<wchar_t> {
public:
    explicit numpunct_for_plain_w(size_t references = 0) : std::numpunct<wchar_t>(references) {}

protected:
    wchar_t do_decimal_point() const override { return L'.'; }
    wchar_t do_thousands_sep() const override { return L'\0'; }
    std::string do_grouping() const override { return std::string(); }
    std::wstring do_falsename() const override { return L"false"; }
    std::wstring do_truename() const override { return L"true"; }
};

// A copy of the locale with the plain narrow (or wide) number punctuation in place of its
// own; the copy is named "*".
std::locale plain_narrow_locale(const std::locale& base);
std::locale plain_wide_locale(const std::locale& base);

class locale_set {
public:
    // The one record, built on first use.
    static const locale_set& instance();

    // Built from the user's default locale.
    locale_set();
    // Built from the given locale as the user's.
    explicit locale_set(const std::locale& user);
    ~locale_set();
    locale_set(const locale_set&) = delete;
    locale_set& operator=(const locale_set&) = delete;

    std::locale userLocale;
    std::locale plainNarrowLocale;
    std::locale plainWideLocale;
    _locale_t cLocale = nullptr;
    char16_t wideDecimalPoint = u'.';
    char16_t wideThousandsSeparator = u',';
    char narrowDecimalPoint = '.';
    char narrowThousandsSeparator = ',';
    bool metric = true;
};

}  // namespace Morv::gr1::imp::environ_lib

namespace Morv {

// The program's folder and whether the skin was loaded.
class UiEnvironment {
public:
    // The one record, built on first use.
    static UiEnvironment& instance();

    UiEnvironment();
    UiEnvironment(const UiEnvironment&) = delete;
    UiEnvironment& operator=(const UiEnvironment&) = delete;

    // Ends in a backslash.
    gr1::tstring programFolder;
    std::atomic<bool> skinLoaded{false};
};

}  // namespace Morv
