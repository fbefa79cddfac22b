#include "Q7Foundation/Q7Utf8.h"

namespace Morv {

std::locale::id Q7WideCodec::id;

void utf8EncodeUnits(const char16_t* units, size_t count, std::string& out) {
    for (size_t i = 0; i < count; ++i) {
        const unsigned u = units[i];
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
}

bool utf8DecodeUnits(const char* bytes, size_t count, std::u16string& out) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < count) {
        const unsigned lead = p[i];
        if (lead < 0x80) {
            out.push_back(static_cast<char16_t>(lead));
            ++i;
            continue;
        }
        if (lead < 0xC0 || lead > 0xFD) return false;
        size_t extra;
        unsigned value;
        if (lead < 0xE0) {
            extra = 1;
            value = lead & 0x1F;
        } else if (lead < 0xF0) {
            extra = 2;
            value = lead & 0x0F;
        } else if (lead < 0xF8) {
            extra = 3;
            value = lead & 0x07;
        } else if (lead < 0xFC) {
            extra = 4;
            value = lead & 0x03;
        } else {
            extra = 5;
            value = lead & 0x01;
        }
        if (count - i - 1 < extra) {
            // An incomplete sequence at the end is dropped, but its bytes must still be
            // continuation bytes.
            for (size_t k = i + 1; k < count; ++k)
                if ((p[k] & 0xC0) != 0x80) return false;
            return true;
        }
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned c = p[i + k];
            if ((c & 0xC0) != 0x80) return false;
            value = (value << 6) | (c & 0x3F);
        }
        out.push_back(static_cast<char16_t>(value & 0xFFFF));
        i += extra + 1;
    }
    return true;
}

bool Q7Utf8Codec::encode(const char16_t* units, size_t count, std::string& out) const {
    utf8EncodeUnits(units, count, out);
    return true;
}

bool Q7Utf8Codec::decode(const char* bytes, size_t count, std::u16string& out) const {
    return utf8DecodeUnits(bytes, count, out);
}

const Q7WideCodec& wideCodecOf(const std::locale& locale) {
    static const Q7Utf8Codec fallback(1);
    return std::has_facet<Q7WideCodec>(locale) ? std::use_facet<Q7WideCodec>(locale) : fallback;
}

std::locale userDefaultLocale() {
    try {
        return std::locale("");
    } catch (const std::exception&) {
        return std::locale::classic();
    }
}

std::locale makeUtf8Locale() {
    return std::locale(userDefaultLocale(), new Q7Utf8Codec);
}

}  // namespace Morv
