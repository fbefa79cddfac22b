/*
 * Builds two records on first use and keeps them for the process: the user's locale with the
 * values read from it, and the program's folder. The locale record copies the separators out of
 * the user's locale once, so later changes to the system settings do not show in it. Its two plain
 * locales are the user's with one facet exchanged.
 */
#include "ui/gr1/environ.h"

#include "Q7Foundation/Q7Singleton.h"
#include "Q7Foundation/Q7Utf8.h"
#include "ui/gr1/shell.h"

namespace Morv::gr1::imp::environ_lib {

std::locale plain_narrow_locale(const std::locale& base) {
    // Combining a named locale with a facet gives an unnamed locale, the "*" of the standard.
    return std::locale(base, new numpunct_for_plain_a);
}

std::locale plain_wide_locale(const std::locale& base) { return std::locale(base, new numpunct_for_plain_w); }

namespace {

locale_set& createLocaleSet() {
    static locale_set set;
    return set;
}

// constinit makes the holder ready before any dynamic initializer runs.
constinit Morv::Q7LazySingleton<locale_set> localeSetSingleton(&createLocaleSet);

}  // namespace

const locale_set& locale_set::instance() {
    static Morv::Q7SingletonCache<locale_set> cache;
    return cache(localeSetSingleton);
}

locale_set::locale_set() : locale_set(Morv::userDefaultLocale()) {}

locale_set::locale_set(const std::locale& user)
    : userLocale(user), plainNarrowLocale(plain_narrow_locale(user)), plainWideLocale(plain_wide_locale(user)) {
    cLocale = _create_locale(LC_ALL, "C");
    // These facets come from the user's locale, not from the plain copies, whose punctuation is
    // fixed.
    const auto& wide = std::use_facet<std::numpunct<wchar_t>>(userLocale);
    const auto& narrow = std::use_facet<std::numpunct<char>>(userLocale);
    wideDecimalPoint = static_cast<char16_t>(wide.decimal_point());
    wideThousandsSeparator = static_cast<char16_t>(wide.thousands_sep());
    narrowDecimalPoint = narrow.decimal_point();
    narrowThousandsSeparator = narrow.thousands_sep();
    metric = gr1::is_metric_system();
}

locale_set::~locale_set() {
    // _create_locale answers null on failure, which leaves nothing to free.
    if (cLocale != nullptr) _free_locale(cLocale);
}

}  // namespace Morv::gr1::imp::environ_lib

namespace Morv {

namespace {

UiEnvironment& createUiEnvironment() {
    static UiEnvironment environment;
    return environment;
}

constinit Q7LazySingleton<UiEnvironment> uiEnvironmentSingleton(&createUiEnvironment);

}  // namespace

UiEnvironment& UiEnvironment::instance() {
    static Q7SingletonCache<UiEnvironment> cache;
    return cache(uiEnvironmentSingleton);
}

UiEnvironment::UiEnvironment() : programFolder(gr1::module_folder(nullptr)) {}

}  // namespace Morv
