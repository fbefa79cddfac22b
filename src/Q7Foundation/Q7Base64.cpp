/*
 * Converts bytes to base64 text and back, three bytes to four characters at a time. Encoding does
 * the full groups first and then pads a rest of one or two bytes. Decoding checks a whole group
 * before storing its bytes, so a malformed group adds nothing to the output.
 */
#include "Q7Foundation/Q7Base64.h"

namespace Morv {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, -1 for any other character.
int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

void base64Encode(char* output, const uint8_t* bytes, uint32_t count) {
    uint32_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        *output++ = alphabet[(group >> 18) & 0x3F];
        *output++ = alphabet[(group >> 12) & 0x3F];
        *output++ = alphabet[(group >> 6) & 0x3F];
        *output++ = alphabet[group & 0x3F];
    }
    const uint32_t rest = count - i;
    if (rest > 0) {
        // Missing bytes count as zero bits: the single byte 0x4D gives "TQ==", and 0x4D 0x61 gives
        // "TWE=".
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
        *output++ = alphabet[(group >> 18) & 0x3F];
        *output++ = alphabet[(group >> 12) & 0x3F];
        *output++ = rest == 2 ? alphabet[(group >> 6) & 0x3F] : '=';
        *output++ = '=';
    }
    *output = '\0';
}

int32_t base64Decode(uint8_t* output, uint32_t capacity, const char* text) {
    if (text[0] == '+' && text[1] == ' ') text += 2;
    if (text[0] == '\r') return 0;

    uint32_t written = 0;
    // Bytes past capacity are dropped without an error, so the result counts what was stored, not
    // what the text holds.
    const auto put = [&](uint32_t byte) {
        if (written < capacity) output[written++] = static_cast<uint8_t>(byte);
    };
    for (;;) {
        // Characters are checked in order, so a NUL ends the check before anything behind it
        // is read.
        int v[4];
        for (int k = 0; k < 4; ++k) {
            const char c = text[k];
            v[k] = sextet(c);
            if (v[k] < 0) {
                // Padding may stand only in the third and fourth place. A NUL inside a group also
                // ends here, so an empty text gives -1.
                if (k < 2 || c != '=') return -1;
                v[k] = 0;
            }
        }
        const bool thirdPad = text[2] == '=';
        const bool fourthPad = text[3] == '=';
        put((static_cast<uint32_t>(v[0]) << 2) | (static_cast<uint32_t>(v[1]) >> 4));
        if (!thirdPad) put(((static_cast<uint32_t>(v[1]) & 0x0F) << 4) | (static_cast<uint32_t>(v[2]) >> 2));
        if (!fourthPad) put(((static_cast<uint32_t>(v[2]) & 0x03) << 6) | static_cast<uint32_t>(v[3]));
        text += 4;
        // A padded group is the last one; whatever follows it is not looked at.
        if (fourthPad || *text == '\0' || *text == '\r') break;
    }
    return static_cast<int32_t>(written);
}

}  // namespace Morv
