// Reads arbitrary bytes as a stored audit-log record through the two reader hooks: from a
// binary keyed archive, from XML text and from a flat stream. Whatever comes back must give
// its texts, and must store and read back as the same class with the same bytes. A failure
// to read must be a marked record (archives) or an exception of the Q7Exception family
// (streams): anything else, a crash, a hang or a large allocation is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7XmlArchive.h"
#include "auditlog/AuditLog.h"

using namespace Morv;

namespace {

using Bytes = std::vector<uint8_t>;

void growable(Q7MemoryStream& stream) { stream.init(256, true, 0, false, 0); }

Bytes contents(Q7MemoryStream& stream) {
    return Bytes(stream.data(), stream.data() + stream.size());
}

// Names every GUID but the null one, so that the texts walk their naming branches.
void nameEveryGuid(bool secondary) {
    AuditLogNameResolver& resolver = AuditLogNameResolver::instance();
    resolver.primary = [](const MORVGUID& g) {
        return g == MORVGUID::nullGuid() ? Q7String() : Q7String().format(u"n%x", g.level());
    };
    if (secondary) resolver.secondary = [](const MORVGUID& g) { return Q7String().format(u"p%x", g.level()); };
    else resolver.secondary = nullptr;
}

void touchTexts(const AuditLog& record) {
    record.categoryText();
    record.typeText();
    record.resolvedNameText();
    record.nameText();
    record.targetText();
    record.detailText();
    record.targetGuid();
    record.isRepeatable();
    record.isRepeatOf(record);
    const std::unique_ptr<Q7Object> copy(record.clone());
    const Q7Object& copied = *copy;
    if (typeid(copied) != typeid(record)) std::abort();
}

template <typename Archive>
Bytes archived(const AuditLog& record) {
    Q7MemoryStream stream;
    growable(stream);
    Archive archive;
    archive.openWithOptions(stream, Q7Archive::defaultOptions());
    archive.writeObject(1, record);
    archive.close();
    return contents(stream);
}

template <typename Archive>
std::shared_ptr<AuditLog> readBack(Bytes& bytes) {
    Q7MemoryStream stream;
    stream.initWithBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(bytes.size()));
    Archive archive;
    archive.open(stream, false);
    return AuditLog::readShared(archive, 1);
}

std::shared_ptr<AuditLog> readBackFromStream(Bytes& bytes) {
    Q7MemoryStream stream;
    stream.initWithBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(bytes.size()));
    std::shared_ptr<AuditLog> back = AuditLog::readSharedFromStream(stream);
    if (stream.position() != bytes.size()) std::abort();
    return back;
}

Bytes streamed(const AuditLog& record) {
    Q7MemoryStream stream;
    growable(stream);
    record.write(stream);
    return contents(stream);
}

// The record stored again and read back through the hook is of the same class and reads
// without a failure of its own; from then on storing and reading change nothing. (The first
// store may settle values the damaged input held, such as a GUID's cached hash.)
bool sameClass(const std::shared_ptr<AuditLog>& a, const AuditLog& b) {
    if (!a) return false;
    const AuditLog& record = *a;
    return typeid(record) == typeid(b);
}

template <typename Store, typename Read>
void rewriteWith(const AuditLog& record, Store store, Read read) {
    Bytes first = store(record);
    const std::shared_ptr<AuditLog> back = read(first);
    if (!sameClass(back, record) || back->recordComment() != record.recordComment()) std::abort();
    Bytes second = store(*back);
    const std::shared_ptr<AuditLog> again = read(second);
    if (!sameClass(again, record) || store(*again) != second) std::abort();
}

void rewrite(const AuditLog& record) {
    try {
        rewriteWith(record, archived<Q7Archive>, readBack<Q7Archive>);
        rewriteWith(record, archived<Q7XmlArchive>, readBack<Q7XmlArchive>);
        rewriteWith(record, streamed, readBackFromStream);
    } catch (const Q7Exception&) {
        // A record that was read must store and read back.
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    // The first byte chooses the form and how names resolve, the second the archive key.
    const uint8_t form = data[0] % 3;
    nameEveryGuid((data[0] & 4) != 0);
    if (data[0] & 8) {
        AuditLogNameResolver::instance().primary = nullptr;
        AuditLogNameResolver::instance().secondary = nullptr;
    }
    const uint8_t key = data[1];
    // The stream holds exactly the bytes, so any read past them fails.
    Bytes bytes(data + 2, data + size);
    bytes.reserve(bytes.size() + 1);
    Q7MemoryStream stream;
    stream.initWithBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(bytes.size()));

    std::shared_ptr<AuditLog> record;
    if (form == 2) {
        try {
            record = AuditLog::readSharedFromStream(stream);
        } catch (const Q7Exception&) {
            return 0;
        }
    } else {
        std::unique_ptr<Q7Archive> archive;
        if (form == 0) archive = std::make_unique<Q7Archive>();
        else archive = std::make_unique<Q7XmlArchive>();
        try {
            archive->open(stream, false);
        } catch (const Q7Exception&) {
            return 0;  // no archive at all
        }
        const size_t depth = archive->path().size();
        // The hook itself never fails, and leaves the archive where it found it.
        record = AuditLog::readShared(*archive, key);
        if (archive->path().size() != depth) std::abort();
    }
    if (!record) return 0;
    touchTexts(*record);
    rewrite(*record);
    return 0;
}
