// The archive form of Q7String: UTF-8 bytes in up to two BINARY parts behind their count.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Foundation/Q7StringBytes.h"
#include "Q7Foundation/Q7Utf8.h"

namespace Morv {

namespace {

constexpr uint32_t stackBufferSize = textBytesInPlaceLimit;

}  // namespace

void Q7String::archiveUtf8Items(Q7Archive& archive, std::string_view bytes) {
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    const uint16_t first = static_cast<uint16_t>(std::min(n, textFirstPartLimit));
    archive.write(textCountKey, first, u"");
    if (n == 0) return;
    archive.writeBinaryInline(textBytesKey, bytes.data(), first, u"");
    if (n > textFirstPartLimit)
        archive.writeBinaryInline(textRestKey, bytes.data() + textFirstPartLimit, n - textFirstPartLimit, u"");
}

namespace {

// Hands the stored bytes to take, or nothing when the count or its bytes are missing.
template <typename Take>
void readUtf8Items(Q7Archive& archive, Take&& take) {
    uint16_t count = 0;
    archive.read(textCountKey, count);
    if (count == 0) return;
    // A count without its bytes gives nothing rather than stale memory or a run of zeros.
    if (count <= stackBufferSize) {
        // In a memory stream the bytes are taken where they lie.
        if (const uint8_t* bytes = archive.takeBinaryInPlace(textBytesKey, count)) {
            take(reinterpret_cast<const char*>(bytes), count);
            return;
        }
        char buffer[stackBufferSize];
        if (archive.readBinary(textBytesKey, buffer, count)) take(buffer, count);
        return;
    }
    const uint32_t rest = archive.itemInfo(textRestKey) ? archive.readDataSize(textRestKey) : 0;
    std::vector<char> buffer(static_cast<size_t>(count) + rest, 0);
    if (!archive.readBinary(textBytesKey, buffer.data(), count)) return;
    if (rest != 0) archive.readBinary(textRestKey, buffer.data() + count, rest);
    take(buffer.data(), static_cast<uint32_t>(buffer.size()));
}

}  // namespace

void decodeStoredText(const char* bytes, uint32_t count, std::u16string& text) {
    if (!utf8DecodeUnits(bytes, count, text)) text.clear();
}

void Q7String::unarchiveUtf8Items(Q7Archive& archive, const std::function<void(const char*, uint32_t)>& take) {
    readUtf8Items(archive, take);
}

void Q7String::archive(Q7Archive& archive) const {
    if (archive.isTreeArchive()) {
        archive.writeStringValue(*this);
        return;
    }
    // utf8Locale's codec, without looking it up in the locale for every string; a short text
    // is encoded on the stack.
    if (m_text.size() <= stackBufferSize / 3) {
        char buffer[stackBufferSize];
        const size_t n = utf8EncodeUnitsTo(m_text.data(), m_text.size(), buffer);
        archiveUtf8Items(archive, std::string_view(buffer, n));
        return;
    }
    std::string bytes;
    utf8EncodeUnits(m_text.data(), m_text.size(), bytes);
    archiveUtf8Items(archive, bytes);
}

void Q7String::unarchive(Q7Archive& archive) {
    if (archive.isTreeArchive()) {
        *this = archive.readStringValue();
        return;
    }
    m_text.clear();
    readUtf8Items(archive, [this](const char* bytes, uint32_t n) { decodeStoredText(bytes, n, m_text); });
}

}  // namespace Morv
