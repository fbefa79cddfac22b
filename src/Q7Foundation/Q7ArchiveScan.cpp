// The walk over every item of a binary archive, and the text dump built on it.
#include <cstring>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7ArchiveTypes.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"

namespace Morv {

void Q7Archive::scan(Scanner& scanner) {
    const uint32_t savedPosition = m_stream->position();
    scanner.begin();
    const Item root = readHeader();
    scanner.beginArchive(*this);

    // Depth first with an explicit stack of the links to go on with; nesting deeper than any
    // object may go is damage, refused before the dump's indentation makes it quadratic; and
    // no walk visits more items than the stream can hold, so that cycles and shared members
    // end as corruption.
    std::vector<uint32_t> resume;
    const uint32_t limit = maxItems();
    uint32_t visited = 0;
    uint32_t position = root.size;
    scanner.depth = 0;
    for (;;) {
        if (position == 0) {
            if (resume.empty()) break;
            position = resume.back();
            resume.pop_back();
            --scanner.depth;
            continue;
        }
        if (++visited > limit) throw Q7Exception(u"Q7Archive::findItem(), the archive may be corrupt", Corrupt);
        checkMemberPosition(position);
        const Item item = readItemHeader(position);
        if (item.type == Type::PATH) {
            scanner.visitItem(item.key, Type::PATH, nullptr);
            if (item.size != 0) {
                if (resume.size() + 1 >= maxNesting)
                    throw Q7Exception(u"Q7Archive::findItem(), the archive may be corrupt", Corrupt);
                resume.push_back(item.next);
                ++scanner.depth;
                position = item.size;
                continue;
            }
        } else {
            const uint32_t width = widthOf(item.type);
            if (width != 0 && scanner.valueBuffer != nullptr && scanner.valueBufferSize >= width) {
                checkDataExtent(item, width);
                readElements(item.type, scanner.valueBuffer, 1);
            }
            scanner.visitItem(item.key, item.type, scanner.valueBuffer);
        }
        position = item.next;
    }

    scanner.end();
    m_stream->seek(savedPosition);
}

namespace {

// Builds the dump: one line per item, indented two spaces per level.
class SScanner : public Q7Archive::Scanner {
public:
    SScanner() {
        valueBuffer = m_buffer;
        valueBufferSize = sizeof m_buffer;
    }

    void begin() override { text = Q7String(u"{"); }

    void visitItem(uint8_t key, uint8_t type, const void* value) override {
        text.append(u"\n");
        text.str().append(2 * (depth + 1), u' ');
        text.append(itemText(key, type, value));
    }

    void end() override { text.append(u"\n}"); }

    Q7String text;

private:
    template <typename T>
    static T valueAs(const void* value) {
        T result;
        std::memcpy(&result, value, sizeof result);
        return result;
    }

    static Q7String itemText(uint32_t key, uint8_t type, const void* value) {
        using Type = Q7Archive::Type;
        const archive_types::TypeRow* row = archive_types::typeRow(type);
        if (!row) return withFormat(u"[%u:UNKNOWN(%u)]", key, static_cast<uint32_t>(type));
        if (type == Type::PATH) return withFormat(u"[%u:PATH]", key);
        if (type == Type::BINARY) return withFormat(u"[%u:BINARY]=...", key);
        const Q7String name(row->dumpName);
        if (value == nullptr) {
            if (type == Type::BOOL) return withFormat(u"[%u:BOOL]=%s", key, "false");
            return withFormat(u"[%u:%@]", key, &name);
        }
        return archive_types::visitScalar(
            type,
            [&](auto scalar) {
                using T = typename decltype(scalar)::type;
                // A stored byte other than 0 and 1 is true too.
                using Stored = std::conditional_t<std::is_same_v<T, bool>, uint8_t, T>;
                const Stored number = valueAs<Stored>(value);
                if constexpr (std::is_same_v<T, bool>) {
                    return withFormat(u"[%u:BOOL]=%s", key, number ? "true" : "false");
                } else {
                    const Q7String text = archive_types::numberText(number, u"%f");
                    return withFormat(u"[%u:%@]=%@", key, &name, &text);
                }
            },
            [] { return Q7String(); });
    }

    uint8_t m_buffer[256] = {};
};

}  // namespace

Q7String Q7Archive::toString() const {
    SScanner scanner;
    if (m_stream == nullptr) {
        // Not opened: nothing to visit.
        scanner.begin();
        scanner.end();
        return scanner.text;
    }
    // The walk moves the stream and puts it back; the archive's items are unchanged.
    const_cast<Q7Archive*>(this)->scan(scanner);
    return scanner.text;
}

}  // namespace Morv
