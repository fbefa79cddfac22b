// UTF-8 as the system's text conversion makes it: every UTF-16 code unit is encoded by
// itself in one to three bytes (a surrogate pair becomes two three-byte sequences).
#pragma once

#include <cstddef>
#include <cstdint>
#include <locale>
#include <string>

namespace Morv {

// Appends the UTF-8 form of count units.
void utf8EncodeUnits(const char16_t* units, size_t count, std::string& out);
// The length in bytes of the UTF-8 form of count units.
size_t utf8Length(const char16_t* units, size_t count);
// Writes the UTF-8 form of count units to out, which has room for it (three bytes a unit
// always suffice), and returns its length.
size_t utf8EncodeUnitsTo(const char16_t* units, size_t count, char* out);

// Appends the units decoded from count bytes. A sequence of two to six bytes yields one unit
// (its value modulo 65,536); an incomplete sequence at the end is dropped. Returns false at
// the first invalid byte (a continuation byte or a byte above 0xFD in a leading position, or
// a non-continuation byte inside a sequence); what was decoded before it stays in out.
bool utf8DecodeUnits(const char* bytes, size_t count, std::u16string& out);

// The code-conversion facet of the system's locales: narrow text <-> UTF-16 units.
class Q7WideCodec : public std::locale::facet {
public:
    static std::locale::id id;
    explicit Q7WideCodec(size_t refs = 0) : std::locale::facet(refs) {}
    // Bytes per unit at most.
    virtual int maxLength() const = 0;
    // Both return false on a conversion error; out then holds what was converted before it.
    virtual bool encode(const char16_t* units, size_t count, std::string& out) const = 0;
    virtual bool decode(const char* bytes, size_t count, std::u16string& out) const = 0;
};

class Q7Utf8Codec : public Q7WideCodec {
public:
    explicit Q7Utf8Codec(size_t refs = 0) : Q7WideCodec(refs) {}
    int maxLength() const override { return 6; }
    bool encode(const char16_t* units, size_t count, std::string& out) const override;
    bool decode(const char* bytes, size_t count, std::u16string& out) const override;
};

// Narrow text in a Windows code page (1252, 1251, 932, 949, ...), through the platform's
// conversion. A byte sequence that is not valid in the code page, or a unit that has no form
// in it, is a conversion error.
class Q7CodePageCodec : public Q7WideCodec {
public:
    explicit Q7CodePageCodec(uint32_t codePage, size_t refs = 0) : Q7WideCodec(refs), m_codePage(codePage) {}
    int maxLength() const override { return 4; }
    bool encode(const char16_t* units, size_t count, std::string& out) const override;
    bool decode(const char* bytes, size_t count, std::u16string& out) const override;
    uint32_t codePage() const { return m_codePage; }

private:
    uint32_t m_codePage;
};

// Conversion in a locale: through its codec when it has one, otherwise through its own wide
// character conversion (std::codecvt<wchar_t, char>). False on a conversion error; out then
// holds what was converted before it.
bool encodeIn(const std::locale& locale, const char16_t* units, size_t count, std::string& out);
bool decodeIn(const std::locale& locale, const char* bytes, size_t count, std::u16string& out);

// A locale whose narrow text is in the Windows code page.
std::locale codePageLocale(uint32_t codePage);

// The user's default locale (the locale of the empty name): its narrow text is in the
// machine's ANSI code page.
std::locale userDefaultLocale();

// The user's default locale with the UTF-8 codec.
std::locale makeUtf8Locale();

}  // namespace Morv
