// The string type of the Windows helpers: a Q7Object over UTF-16 text that formats with the
// run time's wide printf conventions ("%s" wide, "%S" narrow), with an optional length limit.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <locale>
#include <string>

#include "Q7Foundation/Q7String.h"

namespace Morv::gr1 {

template <typename Char>
class tstring_;

// A file-name wildcard pattern, from which a tstring_ is built as regular-expression text.
struct wildcard_pattern {
    const tstring_<char16_t>& pattern;
};

template <>
class tstring_<char16_t> : public Morv::Q7Object {
public:
    tstring_() = default;
    tstring_(size_t count, char16_t unit) : m_text(count, unit) {}
    tstring_(std::u16string&& text) : m_text(std::move(text)) {}
    tstring_(const char16_t* text) : m_text(text != nullptr ? text : u"") {}
    tstring_(const tstring_& other) : Morv::Q7Object(other), m_text(other.m_text), m_formatLimit(other.m_formatLimit) {}
    tstring_(tstring_&& other) noexcept
        : Morv::Q7Object(other), m_text(std::move(other.m_text)), m_formatLimit(other.m_formatLimit) {}
    tstring_& operator=(const tstring_& other);
    tstring_& operator=(tstring_&& other) noexcept;
    // The full path of a module's file.
    explicit tstring_(HMODULE module);
    // The regular-expression text of a wildcard pattern (defined with the wildcard matching).
    explicit tstring_(const wildcard_pattern& wildcard);
    ~tstring_() override;

    static tstring_ from_format(const char16_t* format, ...);

    tstring_& append(const char16_t* text);
    tstring_& format(const char16_t* format, ...);
    tstring_& appendFormat(const char16_t* format, ...);
    tstring_& vformat(const char16_t* format, va_list arguments);
    // Makes the length the smallest multiple of 4 above n and returns the writable units.
    char16_t* get_buffer(size_t n, char16_t fill);
    tstring_& replace(const std::u16string& find, const std::u16string& replacement, bool all);
    Morv::Q7String move_to_string();
    // Replaces the text by narrow text converted through the locale's codec.
    tstring_& assign_narrow(const std::string& text, const std::locale& context);

    Morv::Q7Object* clone() const override;
    void archive(Morv::Q7Archive& archive) const override;
    void unarchive(Morv::Q7Archive& archive) override;
    void write(Morv::Q7Stream& stream) const override;
    void read(Morv::Q7Stream& stream) override;
    uint32_t hash() const override;
    Morv::Q7String toString() const override;

    int32_t formatLimit() const { return m_formatLimit; }
    void setFormatLimit(int32_t limit) { m_formatLimit = limit; }

    const char16_t* c_str() const { return m_text.c_str(); }
    const std::u16string& str() const { return m_text; }
    std::u16string& str() { return m_text; }
    size_t length() const { return m_text.size(); }
    bool empty() const { return m_text.empty(); }
    size_t find(const std::u16string& text, size_t start = 0) const { return m_text.find(text, start); }
    size_t rfind(const std::u16string& text, size_t start = std::u16string::npos) const { return m_text.rfind(text, start); }
    bool operator==(const tstring_& other) const { return m_text == other.m_text; }
    bool operator!=(const tstring_& other) const { return m_text != other.m_text; }

private:
    std::u16string m_text;
    int32_t m_formatLimit = -1;
};

using tstring = tstring_<char16_t>;

// Conversions between narrow and wide text through a locale's codec; a conversion error
// gives an empty string.
std::u16string to_wide(const std::string& text, const std::locale& context);
std::string to_narrow(const std::u16string& text, const std::locale& context);

}  // namespace Morv::gr1
