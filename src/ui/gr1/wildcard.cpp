#include "ui/gr1/wildcard.h"

#include <windows.h>

#include <exception>

#include "ui/gr1/trace.h"

namespace Morv::gr1 {

namespace {

// The standard wide expression works on the platform's wide characters; each UTF-16 unit
// becomes one of them, so "?" stands for one unit as on Windows.
std::wstring widen(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

bool matchesEverything(const std::u16string& pattern) {
    return pattern.empty() || pattern == u"*" || pattern == u"*.*";
}

// Joins as the directory iterator joins a folder and an entry's name.
std::u16string joined(const std::u16string& folder, const std::u16string& name) {
    if (folder.empty()) return name;
    const char16_t last = folder.back();
    if (last == u'\\' || last == u'/' || last == u':') return folder + name;
    return folder + u"\\" + name;
}

}  // namespace

tstring_<char16_t>::tstring_(const wildcard_pattern& wildcard) : m_text(wildcard.pattern.str()) {
    static const char16_t specials[] = u"\\^.$|()[]{}*+?/";
    for (const char16_t* special = specials; *special != 0; ++special) {
        const std::u16string character(1, *special);
        replace(character, u"\\" + character, true);
    }
    replace(u"\\?", u".", true);
    replace(u"\\*", u".*", true);
    m_text = u"^" + m_text + u"$";
}

tstring wildcard_to_regex(const tstring& pattern) { return tstring(wildcard_pattern{pattern}); }

bool wildcard_regex(std::unique_ptr<std::wregex>& expression, const tstring& pattern,
                    std::regex_constants::syntax_option_type flags) {
    try {
        const tstring text = wildcard_to_regex(pattern);
        auto built = std::make_unique<std::wregex>();
        built->imbue(std::locale());
        built->assign(widen(text.str()), flags);
        expression = std::move(built);
        return true;
    } catch (const std::exception& failure) {
        if (trace_sink::instance().wants(2)) trace(2, u"regex.failed: %s\n", failure.what());
    } catch (...) {
    }
    return false;
}

void find_files(const std::u16string& folder, const tstring& pattern, std::vector<std::u16string>& list) {
    std::unique_ptr<std::wregex> expression;
    if (!matchesEverything(pattern.str()) &&
        !wildcard_regex(expression, pattern, std::regex_constants::icase))
        return;
    // An empty folder name names no folder.
    if (folder.empty()) return;
    // Every entry of the folder, as the file system lists them; "." and ".." are no entries.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(joined(folder, u"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::u16string name(found.cFileName);
        if (name == u"." || name == u"..") continue;
        if (expression && !std::regex_match(widen(name), *expression)) continue;
        list.push_back(joined(folder, name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

}  // namespace Morv::gr1
