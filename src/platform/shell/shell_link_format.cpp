// Encoding and decoding of the Shell Link binary format.
#include <cstring>

#include "wsi/machine.h"
#include "wsi/shell_link.h"

namespace wsi {

namespace {

// Turns a ShellLinkData into the bytes of a shortcut file and back. Both directions follow one
// layout: a fixed header whose flags say which parts follow, an optional link-info block with the
// target, then the counted strings in a fixed order. The encoder sets the flags from the fields
// that are not empty and computes the block's offsets before writing it. The decoder walks the
// same order with a Reader, but reaches into the link-info block by absolute offsets, and gives
// nullopt when a needed part is cut short or the header does not match.
constexpr uint32_t kHeaderSize = 0x4C;
// Stands right after the header size, at bytes 4 to 19; decodeShellLink rejects a file where it
// differs.
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Each of the first seven bits announces one optional part, and a part without its bit takes no
// space at all. IsUnicode instead sets how the strings are stored.
enum : uint32_t {
    HasLinkTargetIDList = 0x1,
    HasLinkInfo = 0x2,
    HasName = 0x4,
    HasRelativePath = 0x8,
    HasWorkingDir = 0x10,
    HasArguments = 0x20,
    HasIconLocation = 0x40,
    IsUnicode = 0x80,
};

constexpr uint32_t kVolumeIDAndLocalBasePath = 0x1;
constexpr uint32_t kDriveFixed = 3;
constexpr uint32_t kLinkInfoHeaderSize = 0x24;  // with the Unicode offsets
constexpr uint32_t kVolumeIdSize = 0x11;        // the fixed fields and an empty label

// Low byte first, whatever the host's byte order: 0x1234 is written as 34 12.
void put16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void putUnicode(std::string& out, std::u16string_view text) {
    for (char16_t c : text) put16(out, c);
}

// The ANSI form of the base path: characters outside ASCII become "?"; the Unicode form
// beside it keeps them.
std::string ansi(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Forward cursor over the file. A read past the end clears ok, returns 0 and does not move pos; ok
// is never set again, so one test after several reads is enough. It keeps a reference, so the
// bytes must outlive it.
struct Reader {
    const std::string& bytes;
    size_t pos = 0;
    bool ok = true;
    uint32_t u32() {
        if (pos + 4 > bytes.size()) {
            ok = false;
            return 0;
        }
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[pos + i]);
        pos += 4;
        return v;
    }
    uint16_t u16() {
        if (pos + 2 > bytes.size()) {
            ok = false;
            return 0;
        }
        const uint16_t v = static_cast<uint16_t>(static_cast<unsigned char>(bytes[pos]) |
                                                 (static_cast<unsigned char>(bytes[pos + 1]) << 8));
        pos += 2;
        return v;
    }
    std::u16string unicode(size_t count) {
        std::u16string out;
        // Testing ok stops the loop at the first missing unit, so a large count in a short file
        // ends early.
        for (size_t i = 0; i < count && ok; ++i) out += static_cast<char16_t>(u16());
        return out;
    }
};

// Reads at a fixed offset without moving the Reader. It clears ok on failure and never sets it, so
// one flag can collect several calls.
uint32_t u32At(const std::string& bytes, size_t at, bool& ok) {
    if (at + 4 > bytes.size()) {
        ok = false;
        return 0;
    }
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// Reads up to a zero unit that must lie before end, the limit of the link-info block; a string
// still open there clears ok.
std::u16string unicodeZ(const std::string& bytes, size_t at, size_t end, bool& ok) {
    std::u16string out;
    for (size_t p = at; ; p += 2) {
        if (p + 2 > end) {
            ok = false;
            return out;
        }
        const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(bytes[p]) |
                                                 (static_cast<unsigned char>(bytes[p + 1]) << 8));
        if (c == 0) return out;
        out += c;
    }
}

std::u16string ansiZ(const std::string& bytes, size_t at, size_t end, bool& ok) {
    std::string out;
    for (size_t p = at;; ++p) {
        if (p >= end) {
            ok = false;
            return {};
        }
        if (bytes[p] == 0) return toUtf16(out);
        out += bytes[p];
    }
}

}  // namespace

std::string encodeShellLink(const ShellLinkData& link) {
    // Strings are always written as UTF-16, so this flag is set even for an empty link.
    uint32_t flags = IsUnicode;
    if (!link.target.empty()) flags |= HasLinkInfo;
    if (!link.description.empty()) flags |= HasName;
    if (!link.relativePath.empty()) flags |= HasRelativePath;
    if (!link.workingDirectory.empty()) flags |= HasWorkingDir;
    if (!link.arguments.empty()) flags |= HasArguments;
    if (!link.iconLocation.empty()) flags |= HasIconLocation;

    std::string out;
    put32(out, kHeaderSize);
    out.append(reinterpret_cast<const char*>(kLinkClsid), sizeof kLinkClsid);
    put32(out, flags);
    put32(out, link.fileAttributes);
    // Three times of 8 bytes, left zero. With the 10 reserved bytes below, the header comes to 4 +
    // 16 + 4 + 4 + 24 + 4 + 4 + 4 + 2 + 10 = 76 bytes, which is kHeaderSize.
    out.append(24, '\0');  // creation, access and write times
    put32(out, link.fileSize);
    put32(out, static_cast<uint32_t>(link.iconIndex));
    put32(out, link.showCommand);
    put16(out, link.hotkey);
    out.append(10, '\0');  // reserved

    if (flags & HasLinkInfo) {
        const std::string base = ansi(link.target);
        // Offsets count from the start of this block and must match the order of the writes below.
        // For "C:\a.txt", 8 units, they are 36 for the volume, 53 for the base, 62 for its suffix,
        // 63 and 81 for the Unicode pair, and the block is 83 bytes long.
        const uint32_t volumeAt = kLinkInfoHeaderSize;
        const uint32_t baseAt = volumeAt + kVolumeIdSize;
        const uint32_t suffixAt = baseAt + static_cast<uint32_t>(base.size()) + 1;
        const uint32_t baseUnicodeAt = suffixAt + 1;
        const uint32_t suffixUnicodeAt = baseUnicodeAt + static_cast<uint32_t>(link.target.size() + 1) * 2;
        const uint32_t size = suffixUnicodeAt + 2;
        put32(out, size);
        put32(out, kLinkInfoHeaderSize);
        put32(out, kVolumeIDAndLocalBasePath);
        put32(out, volumeAt);
        put32(out, baseAt);
        put32(out, 0);  // no network link
        put32(out, suffixAt);
        put32(out, baseUnicodeAt);
        put32(out, suffixUnicodeAt);
        put32(out, kVolumeIdSize);
        put32(out, kDriveFixed);
        put32(out, 0);     // drive serial number
        put32(out, 0x10);  // label offset: the empty label right after the fields
        out += '\0';
        out += base;
        out += '\0';
        out += '\0';  // empty common path suffix
        putUnicode(out, link.target);
        put16(out, 0);
        put16(out, 0);
    }
    // The decoder expects exactly this order, as nothing in a string says which one it is.
    for (const auto* text : {&link.description, &link.relativePath, &link.workingDirectory, &link.arguments,
                             &link.iconLocation}) {
        if (text->empty()) continue;
        // The count is in UTF-16 units, and no terminator follows the text.
        put16(out, static_cast<uint16_t>(text->size()));
        putUnicode(out, *text);
    }
    put32(out, 0);  // terminal block of the extra data
    return out;
}

std::optional<ShellLinkData> decodeShellLink(const std::string& bytes) {
    // Guarantees that the whole header can be read, including the 16 identifier bytes compared
    // below.
    if (bytes.size() < kHeaderSize) return std::nullopt;
    Reader r{bytes};
    if (r.u32() != kHeaderSize || std::memcmp(bytes.data() + 4, kLinkClsid, 16) != 0) return std::nullopt;
    r.pos = 20;
    ShellLinkData link;
    const uint32_t flags = r.u32();
    link.fileAttributes = r.u32();
    r.pos += 24;
    link.fileSize = r.u32();
    link.iconIndex = static_cast<int32_t>(r.u32());
    link.showCommand = r.u32();
    link.hotkey = r.u16();
    // The hotkey ends at byte 66; this jumps over the 10 reserved bytes to 76.
    r.pos = kHeaderSize;
    // The right side is evaluated first, so the length is added to a position already past the
    // length field: a list of 20 bytes moves pos by 22. The list's content is not used.
    if (flags & HasLinkTargetIDList) r.pos += r.u16();
    if (flags & HasLinkInfo) {
        const size_t start = r.pos;
        const uint32_t size = r.u32();
        // 0x1C is the link-info header without Unicode offsets, seven fields of 4 bytes. The block
        // must also end inside the file, as end bounds the string searches below.
        if (!r.ok || size < 0x1C || start + size > bytes.size()) return std::nullopt;
        const size_t end = start + size;
        bool ok = true;
        const uint32_t headerSize = u32At(bytes, start + 4, ok);
        const uint32_t infoFlags = u32At(bytes, start + 8, ok);
        // Without a local base path the target stays empty and decoding goes on.
        if (infoFlags & kVolumeIDAndLocalBasePath) {
            std::u16string base, suffix;
            // Only the longer header has the Unicode offsets, at 28 and 32; they are preferred
            // because the ANSI text may have lost characters. Otherwise the ANSI offsets at 16 and
            // 24 are used.
            if (headerSize >= kLinkInfoHeaderSize) {
                base = unicodeZ(bytes, start + u32At(bytes, start + 28, ok), end, ok);
                suffix = unicodeZ(bytes, start + u32At(bytes, start + 32, ok), end, ok);
            } else {
                base = ansiZ(bytes, start + u32At(bytes, start + 16, ok), end, ok);
                suffix = ansiZ(bytes, start + u32At(bytes, start + 24, ok), end, ok);
            }
            if (!ok) return std::nullopt;
            link.target = base + suffix;
        }
        // Continues after the block by its stated size, whatever was read from inside it.
        r.pos = end;
    }
    const uint32_t stringFlags[] = {HasName, HasRelativePath, HasWorkingDir, HasArguments, HasIconLocation};
    std::u16string* texts[] = {&link.description, &link.relativePath, &link.workingDirectory, &link.arguments,
                               &link.iconLocation};
    // Both arrays run in file order and must stay in step with each other and with the loop in
    // encodeShellLink.
    for (int i = 0; i < 5; ++i) {
        if ((flags & stringFlags[i]) == 0) continue;
        const uint16_t count = r.u16();
        if (flags & IsUnicode) {
            *texts[i] = r.unicode(count);
        } else {
            // Here the count is in bytes. The test comes first because substr throws when it
            // starts past the end and silently shortens a text that runs over it.
            if (r.pos + count > bytes.size()) return std::nullopt;
            *texts[i] = toUtf16(bytes.substr(r.pos, count));
            r.pos += count;
        }
    }
    // Catches every short read by the Reader since the header, including one inside a string.
    if (!r.ok) return std::nullopt;
    return link;
}

}  // namespace wsi
