// UTF-8 as the system's text conversion makes it: every UTF-16 code unit is encoded by
// itself in one to three bytes (a surrogate pair becomes two three-byte sequences).
#pragma once

#include <cstddef>
#include <locale>
#include <string>

namespace Morv {

// Appends the UTF-8 form of count units.
void utf8EncodeUnits(const char16_t* units, size_t count, std::string& out);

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

// The codec of a locale; a locale without one converts as UTF-8.
const Q7WideCodec& wideCodecOf(const std::locale& locale);

// The user's default locale; the classic locale when the environment names one that this
// machine does not have, so it never throws.
std::locale userDefaultLocale();

// The user's default locale with the UTF-8 codec.
std::locale makeUtf8Locale();

}  // namespace Morv
