// The archive form of Q7String: UTF-8 bytes in up to two BINARY parts behind their count.
#include <algorithm>
#include <string>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

namespace {

constexpr uint32_t firstPartLimit = 0xFFFF;
constexpr uint32_t stackBufferSize = 2048;

}  // namespace

void Q7String::archive(Q7Archive& archive) const {
    if (archive.isTreeArchive()) {
        archive.writeStringValue(*this);
        return;
    }
    const std::string bytes = encode(*utf8Locale);
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    const uint16_t first = static_cast<uint16_t>(std::min(n, firstPartLimit));
    archive.write(1, first, u"");
    if (n == 0) return;
    archive.writeBinary(2, bytes.data(), first, u"");
    if (n > firstPartLimit) archive.writeBinary(3, bytes.data() + firstPartLimit, n - firstPartLimit, u"");
}

void Q7String::unarchive(Q7Archive& archive) {
    if (archive.isTreeArchive()) {
        *this = archive.readStringValue();
        return;
    }
    m_text.clear();
    uint16_t count = 0;
    archive.read(1, count);
    if (count == 0) return;
    // A count without its bytes leaves the string empty rather than decoding stale memory.
    if (count <= stackBufferSize) {
        char buffer[stackBufferSize];
        if (archive.readBinary(2, buffer, count)) decode(buffer, count, *utf8Locale);
        return;
    }
    const uint32_t rest = archive.itemInfo(3) ? archive.readDataSize(3) : 0;
    std::vector<char> buffer(static_cast<size_t>(count) + rest, 0);
    archive.readBinary(2, buffer.data(), count);
    if (rest != 0) archive.readBinary(3, buffer.data() + count, rest);
    decode(buffer.data(), static_cast<uint32_t>(buffer.size()), *utf8Locale);
}

}  // namespace Morv
