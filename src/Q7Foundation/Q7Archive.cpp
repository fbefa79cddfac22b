#include "Q7Foundation/Q7Archive.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <typeinfo>

#include "Q7Foundation/Q7ArchiveTypes.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Foundation/Q7StringBytes.h"
#include "Q7Foundation/Q7Utf8.h"

namespace Morv {

namespace {

const char16_t* const headerWhere = u"Q7Archive::readHeader()";
const char16_t* const findWhere = u"Q7Archive::findItem()";
const char16_t* const corruptWhere = u"Q7Archive::findItem(), the archive may be corrupt";
const char16_t* const arrayWhere = u"read...Array";
const char16_t* const nestingWhere = u"Q7Archive::writeObject(), nested too deep";

[[noreturn]] void fail(const char16_t* where, int32_t code) {
    throw Q7Exception(where, code);
}

// Header fields travel in the stream's byte order.
void put32(uint8_t* bytes, uint32_t value, bool swap) {
    if (swap) value = __builtin_bswap32(value);
    std::memcpy(bytes, &value, 4);
}

uint32_t get32(const uint8_t* bytes, bool swap) {
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return swap ? __builtin_bswap32(value) : value;
}

// An item header's ten bytes: key, type, next and size.
Q7Archive::Item headerFrom(uint32_t position, const uint8_t* bytes, bool swap) {
    Q7Archive::Item item;
    item.position = position;
    item.key = bytes[0];
    item.type = bytes[1];
    item.next = get32(bytes + 2, swap);
    item.size = get32(bytes + 6, swap);
    return item;
}

void putHeader(uint8_t* bytes, uint8_t key, uint8_t type, uint32_t next, uint32_t size, bool swap) {
    bytes[0] = key;
    bytes[1] = type;
    put32(bytes + 2, next, swap);
    put32(bytes + 6, size, swap);
}

// The element count of an array or list, and an array's data size, must fit the 32-bit fields.
uint32_t dataSize(uint32_t count, uint32_t width) {
    const uint64_t size = static_cast<uint64_t>(count) * width;
    if (size > 0xFFFFFFFFu) fail(findWhere, Q7Archive::WrongSize);
    return static_cast<uint32_t>(size);
}

// Members lie behind the archive's header and root.
inline uint64_t firstMember(uint32_t basePosition) {
    return static_cast<uint64_t>(basePosition) + Q7Archive::headerSize + Q7Archive::itemHeaderSize;
}

// A text's group as Q7String writes it: its count first, then, unless the count is 0, its bytes.
// Read where it lies, with the checks and to the stream position of the text's own read of the
// group, when the group holds them so in the usual way; otherwise false, with nothing changed,
// and the text's own read takes the group.
bool readTextInPlace(Q7MemoryStream& memory, uint64_t lowest, uint32_t first, std::u16string& text) {
    constexpr uint32_t header = Q7Archive::itemHeaderSize;
    const uint64_t length = memory.length();
    const uint8_t* const data = memory.data();
    if (first < lowest || first + uint64_t{header} + 2 > length) return false;
    const Q7Archive::Item count = headerFrom(first, data + first, false);
    if (count.key != textCountKey || count.type != Q7Archive::Type::UINT16 || count.size != 2) return false;
    uint16_t n;
    std::memcpy(&n, data + first + header, 2);
    if (n == 0) {
        text.clear();
        memory.Q7MemoryStream::seek(first + header + 2);
        return true;
    }
    if (n > textBytesInPlaceLimit) return false;
    const uint32_t at = count.next;
    if (at < lowest || at + uint64_t{header} + n > length) return false;
    const Q7Archive::Item bytes = headerFrom(at, data + at, false);
    if (bytes.key != textBytesKey || bytes.type != Q7Archive::Type::BINARY || bytes.size != n) return false;
    text.clear();
    decodeStoredText(reinterpret_cast<const char*>(data + at + header), n, text);
    memory.Q7MemoryStream::seek(at + header + n);
    return true;
}

// The same group written: behind a text's group just appended, its count and, unless the text
// is empty, its bytes, encoded where they go, with the bytes, links and stream position the
// text's own appends leave. False, with nothing written, when the bytes might not fit the
// buffer or reach the first part's limit; the text's own write then takes it.
bool appendTextInPlace(Q7MemoryStream& memory, uint32_t group, const std::u16string& text) {
    constexpr uint32_t header = Q7Archive::itemHeaderSize;
    // At most three bytes a unit.
    if (3 * text.size() >= textFirstPartLimit) return false;
    const uint32_t count = memory.Q7MemoryStream::size();
    if (uint64_t{count} + header + 2 + header + 3 * text.size() > memory.capacity()) return false;
    const uint32_t at = count + header + 2;
    uint8_t* const data = memory.data();
    const uint16_t n = static_cast<uint16_t>(
        utf8EncodeUnitsTo(text.data(), text.size(), reinterpret_cast<char*>(data + at + header)));
    putHeader(data + count, textCountKey, Q7Archive::Type::UINT16, n == 0 ? 0 : at, 2, false);
    std::memcpy(data + count + header, &n, 2);
    put32(data + group + 6, count, false);
    if (n == 0) {
        memory.Q7MemoryStream::seek(count);
        memory.Q7MemoryStream::advance(header + 2);
        memory.Q7MemoryStream::seek(group + 10);
        return true;
    }
    putHeader(data + at, textBytesKey, Q7Archive::Type::BINARY, 0, n, false);
    memory.Q7MemoryStream::seek(at);
    memory.Q7MemoryStream::advance(header + n);
    memory.Q7MemoryStream::seek(count + 6);
    return true;
}

// The hot paths below take the group caches by a deduced type: they are helpers of this file,
// not members the header would have to name.

// Starts the walk of a group's chain at its first member.
template <typename Cache>
inline void startWalk(Cache& cache, uint32_t firstMember) {
    if (++cache.stamp == 0) {
        std::fill(std::begin(cache.stamps), std::end(cache.stamps), 0u);
        cache.stamp = 1;
    }
    cache.indexed = true;
    cache.incomplete = false;
    cache.members = 0;
    cache.walkNext = firstMember;
}

// The usual look-up of a read: the walk's next member is the first of the key asked for, and
// its header and extent bytes of data lie in a memory stream's written bytes. The walk takes
// it as the general look-up would; otherwise nothing changes and an empty item says so.
template <typename Cache>
inline Q7Archive::Item stepInBuffer(Cache& cache, const Q7MemoryStream& memory, uint64_t firstMember, bool swap,
                                    uint8_t key, uint32_t extent) {
    const uint32_t position = cache.walkNext;
    if (position < firstMember ||
        static_cast<uint64_t>(position) + Q7Archive::itemHeaderSize + extent > memory.length() ||
        cache.incomplete || cache.members == Q7Archive::maxGroupMembers)
        return Q7Archive::Item{};
    const uint8_t* bytes = memory.data() + position;
    if (bytes[0] != key || cache.stamps[key] == cache.stamp) return Q7Archive::Item{};
    const Q7Archive::Item member = headerFrom(position, bytes, swap);
    ++cache.members;
    cache.walkNext = member.next;
    if (member.next == 0) cache.last = position;
    cache.stamps[key] = cache.stamp;
    cache.positions[key] = position;
    return member;
}

// Appends an item with its data in a memory stream's buffer and links it behind the group's
// last member, when the buffer holds it and the link is known without a walk. Returns its
// position, or 0 when the general append must do it.
template <typename Cache>
inline uint32_t appendInBuffer(Q7MemoryStream& memory, Cache& cache, Q7Archive::Item& group, bool swap, uint8_t key,
                               uint8_t type, const void* data, uint32_t size) {
    const uint32_t position = memory.Q7MemoryStream::size();
    const uint64_t capacity = memory.capacity();
    if (static_cast<uint64_t>(position) + Q7Archive::itemHeaderSize + size > capacity || cache.indexed ||
        cache.aliased)
        return 0;
    uint32_t field;
    if (group.size == 0) field = group.position + 6;
    else if (cache.last != 0) field = cache.last + 2;
    else return 0;
    if (static_cast<uint64_t>(field) + 4 > capacity) return 0;
    uint8_t* base = memory.data();
    putHeader(base + position, key, type, 0, size, swap);
    archive_data::copy(base + position + Q7Archive::itemHeaderSize, data, size);
    put32(base + field, position, swap);
    // The stream ends behind the item and stands behind the link, as after any append.
    memory.Q7MemoryStream::seek(position);
    memory.Q7MemoryStream::advance(Q7Archive::itemHeaderSize + size);
    memory.Q7MemoryStream::seek(field + 4);
    if (group.size == 0) group.size = position;
    cache.last = position;
    return position;
}

// The cache of the group the path stands in, when it is that group's already; null when the
// general path must reset it first.
template <typename Cache>
inline Cache* standingCache(const std::vector<std::unique_ptr<Cache>>& caches, const std::vector<Q7Archive::Item>& path) {
    const size_t level = path.size() - 1;
    if (level >= caches.size()) return nullptr;
    Cache* cache = caches[level].get();
    return cache->group == path[level].position ? cache : nullptr;
}

// appendInBuffer for a width known here, so that the value is one move.
template <typename Cache>
inline uint32_t appendScalarInBuffer(Q7MemoryStream& memory, Cache& cache, Q7Archive::Item& group, uint8_t key,
                                     uint8_t type, const void* value, uint32_t width) {
    switch (width) {
    case 1: return appendInBuffer(memory, cache, group, false, key, type, value, 1);
    case 2: return appendInBuffer(memory, cache, group, false, key, type, value, 2);
    case 4: return appendInBuffer(memory, cache, group, false, key, type, value, 4);
    case 8: return appendInBuffer(memory, cache, group, false, key, type, value, 8);
    default: return 0;
    }
}

// A level of the path entered for the first time gets its cache; out of line, as it is rare.
template <typename Cache>
__attribute__((noinline)) void addCaches(std::vector<std::unique_ptr<Cache>>& caches, size_t level) {
    while (caches.size() <= level) caches.push_back(std::make_unique<Cache>());
}

// A value of width bytes copied without a call.
inline void copyValue(void* value, const uint8_t* bytes, uint32_t width) {
    switch (width) {
    case 0: break;
    case 1: std::memcpy(value, bytes, 1); break;
    case 2: std::memcpy(value, bytes, 2); break;
    case 4: std::memcpy(value, bytes, 4); break;
    default: std::memcpy(value, bytes, 8); break;
    }
}

// readValue's usual case for a width known here, in a memory stream in its own byte order: the
// walk's next member is the item asked for. False, with nothing changed, when it is not.
template <uint32_t Width, typename Cache>
inline bool readScalarInBuffer(Cache& cache, Q7MemoryStream& memory, uint64_t firstMember, uint8_t key,
                               uint8_t type, void* value) {
    const Q7Archive::Item item = stepInBuffer(cache, memory, firstMember, false, key, Width);
    if (item.position == 0) return false;
    if (item.type != type) fail(findWhere, Q7Archive::WrongType);
    const uint32_t data = item.position + Q7Archive::itemHeaderSize;
    memory.Q7MemoryStream::seek(data);
    if (item.size != Width) fail(findWhere, Q7Archive::WrongSize);
    std::memcpy(value, memory.data() + data, Width);
    memory.Q7MemoryStream::seek(data + Width);
    return true;
}

}  // namespace

const Q7Archive::Options& Q7Archive::defaultOptions() {
    static const Options options{true};
    return options;
}

uint32_t Q7Archive::widthOf(uint8_t type) {
    const archive_types::TypeRow* row = archive_types::typeRow(type);
    return row ? row->width : 0;
}

Q7Archive::Scanner::~Scanner() = default;
void Q7Archive::Scanner::begin() {}
void Q7Archive::Scanner::beginArchive(Q7Archive&) {}
void Q7Archive::Scanner::visitItem(uint8_t, uint8_t, const void*) {}
void Q7Archive::Scanner::end() {}

Q7Archive::Q7Archive() = default;

Q7Archive::~Q7Archive() = default;

// ---------------------------------------------------------------------------------------
// Opening

void Q7Archive::open(Q7Stream& stream, bool forWriting) {
    m_stream = &stream;
    m_memory = typeid(stream) == typeid(Q7MemoryStream) ? static_cast<Q7MemoryStream*>(&stream) : nullptr;
    m_basePosition = stream.position();
    m_path.clear();
    m_appendOnly = false;
    m_inlineReads = nullptr;
    m_inlineAppends = nullptr;
    if (forWriting) {
        // Magic, version 1, fifteen reserved zeros and an empty root group.
        uint8_t header[headerSize + itemHeaderSize] = {};
        put32(header, magic, stream.swapsBytes());
        header[4] = currentVersion;
        stream.writeBytes(header, sizeof header);
        Item root;
        root.position = m_basePosition + headerSize;
        m_path.push_back(root);
    } else {
        m_path.push_back(readHeader());
    }
    resetCache(0);
    updateTop();
    // A derived archive may replace any item operation, which the inline paths would pass by.
    m_inlineReads = typeid(*this) == typeid(Q7Archive) ? m_memory : nullptr;
}

void Q7Archive::openWithOptions(Q7Stream& stream, const Options& options) {
    open(stream, true);
    m_writing = true;
    m_appendOnly = options.appendOnly;
    if (m_appendOnly) m_inlineAppends = m_inlineReads;
}

void Q7Archive::close() {
    m_writing = false;
}

Q7Archive::Item Q7Archive::readHeader() {
    // A stream that ends inside the header is read only as far as it goes, so that damaged
    // input is reported by the checks below and never read past its end.
    const uint32_t size = m_stream->size();
    const uint32_t available = size > m_basePosition ? size - m_basePosition : 0;
    uint8_t header[headerSize + itemHeaderSize] = {};
    m_stream->seek(m_basePosition);
    m_stream->readBytes(header, std::min<uint32_t>(available, sizeof header));
    const bool swap = m_stream->swapsBytes();

    if (available < 4 || get32(header, swap) != magic) fail(headerWhere, BadMagic);
    if (available < 5) fail(headerWhere, Corrupt);
    if (header[4] > currentVersion) fail(headerWhere, BadVersion);
    m_version = header[4];
    if (available < sizeof header) fail(headerWhere, Corrupt);
    for (uint32_t i = 5; i < headerSize; ++i)
        if (header[i] != 0) fail(headerWhere, Corrupt);
    const uint8_t* rootHeader = header + headerSize;
    if (rootHeader[0] != 0 || rootHeader[1] != Type::PATH) fail(headerWhere, Corrupt);

    Item root;
    root.position = m_basePosition + headerSize;
    root.size = get32(rootHeader + 6, swap);
    return root;
}

// ---------------------------------------------------------------------------------------
// The stream: a memory stream's own functions called without dispatch, any other through it

void Q7Archive::seekStream(uint32_t position) const {
    if (m_memory) m_memory->Q7MemoryStream::seek(position);
    else m_stream->seek(position);
}

uint32_t Q7Archive::streamSize() const {
    return m_memory ? m_memory->Q7MemoryStream::size() : m_stream->size();
}

// Within the written bytes (reads) or the buffer (writes) the bytes are copied here; anything
// else (growing the buffer, or the range failure of a read past the end) is left to the
// stream's own functions.
void Q7Archive::readStream(void* data, uint32_t count) const {
    if (m_memory) {
        const uint32_t position = m_memory->Q7MemoryStream::position();
        if (static_cast<uint64_t>(position) + count <= m_memory->length()) {
            if (count != 0) std::memcpy(data, m_memory->data() + position, count);
            m_memory->Q7MemoryStream::seek(position + count);
            return;
        }
    }
    m_stream->readExactly(data, count);
}

void Q7Archive::writeStream(const void* data, uint32_t count) {
    if (m_memory) {
        const uint32_t position = m_memory->Q7MemoryStream::position();
        if (static_cast<uint64_t>(position) + count <= m_memory->capacity()) {
            if (count != 0) std::memcpy(m_memory->data() + position, data, count);
            m_memory->Q7MemoryStream::advance(count);
            return;
        }
    }
    m_stream->writeBytes(data, count);
}

// ---------------------------------------------------------------------------------------
// Item headers, links and the checks that keep damaged input inside the stream

Q7Archive::Item Q7Archive::readItemHeader(uint32_t position) const {
    return headerAt(position);
}

inline Q7Archive::Item Q7Archive::headerAt(uint32_t position) const {
    const bool swap = m_stream->swapsBytes();
    if (m_memory && static_cast<uint64_t>(position) + itemHeaderSize <= m_memory->capacity()) {
        // The fields straight from the buffer, not through a copy of the header.
        m_memory->Q7MemoryStream::seek(position + itemHeaderSize);
        return headerFrom(position, m_memory->data() + position, swap);
    }
    uint8_t bytes[itemHeaderSize];
    seekStream(position);
    readStream(bytes, itemHeaderSize);
    return headerFrom(position, bytes, swap);
}

void Q7Archive::writeItemHeader(const Item& item) {
    const bool swap = m_stream->swapsBytes();
    if (m_memory && static_cast<uint64_t>(item.position) + itemHeaderSize <= m_memory->capacity()) {
        putHeader(m_memory->data() + item.position, item.key, item.type, item.next, item.size, swap);
        m_memory->Q7MemoryStream::seek(item.position);
        m_memory->Q7MemoryStream::advance(itemHeaderSize);
        return;
    }
    uint8_t bytes[itemHeaderSize];
    putHeader(bytes, item.key, item.type, item.next, item.size, swap);
    seekStream(item.position);
    writeStream(bytes, itemHeaderSize);
}

void Q7Archive::rewriteLink(uint32_t fieldPosition, uint32_t target) {
    uint8_t bytes[4];
    put32(bytes, target, m_stream->swapsBytes());
    seekStream(fieldPosition);
    writeStream(bytes, 4);
}

// Members lie behind the archive's header and root, and their headers inside the stream.
void Q7Archive::checkMemberPosition(uint32_t position) const {
    const uint64_t first = firstMember(m_basePosition);
    if (position < first || static_cast<uint64_t>(position) + itemHeaderSize > streamSize())
        fail(corruptWhere, Corrupt);
}

void Q7Archive::checkDataExtent(const Item& item, uint32_t size) const {
    if (static_cast<uint64_t>(item.position) + itemHeaderSize + size > streamSize()) fail(corruptWhere, Corrupt);
}

// The most items that fit behind the root without overlapping: a walk that meets more has
// gone round a cycle.
uint32_t Q7Archive::maxItems() const {
    const uint64_t first = firstMember(m_basePosition);
    const uint32_t size = streamSize();
    return size > first ? static_cast<uint32_t>((size - first) / itemHeaderSize) : 0;
}

Q7Archive::Item Q7Archive::lastMember(const Item& group) const {
    const uint32_t limit = maxItems();
    uint32_t position = group.size;
    for (uint32_t walked = 1;; ++walked) {
        if (walked > limit) fail(corruptWhere, Corrupt);
        checkMemberPosition(position);
        const Item member = headerAt(position);
        if (member.next == 0) return member;
        position = member.next;
    }
}

bool Q7Archive::findMember(const Item& group, uint8_t key, Item& member) const {
    uint32_t position = group.size;
    for (uint32_t visited = 0; position != 0; ++visited) {
        if (visited == maxGroupMembers) fail(corruptWhere, Corrupt);
        checkMemberPosition(position);
        const Item candidate = headerAt(position);
        if (candidate.key == key) {
            member = candidate;
            return true;
        }
        position = candidate.next;
    }
    return false;
}

bool Q7Archive::isMemberPosition(uint32_t position) const {
    const uint64_t first = firstMember(m_basePosition);
    return position >= first && static_cast<uint64_t>(position) + itemHeaderSize <= streamSize();
}

inline void Q7Archive::updateTop() {
    const size_t level = m_path.size() - 1;
    m_top = &m_path.back();
    m_topCache = level < m_caches.size() ? m_caches[level].get() : nullptr;
}

void Q7Archive::startWalkAt(GroupCache& cache, uint32_t firstMember) {
    startWalk(cache, firstMember);
}

inline void Q7Archive::resetCache(size_t level, bool mayAlias) {
    if (m_caches.size() <= level) {
        addCaches(m_caches, level);
        updateTop();
    }
    GroupCache& cache = *m_caches[level];
    cache.group = m_path[level].position;
    cache.last = 0;
    cache.indexed = false;
    cache.aliased = false;
    if (!mayAlias) return;
    for (size_t lower = 0; lower < level; ++lower)
        if (m_path[lower].position == cache.group) cache.aliased = true;
}

inline Q7Archive::GroupCache& Q7Archive::currentCache() {
    if (GroupCache* cache = standingCache(m_caches, m_path)) return *cache;
    const size_t level = m_path.size() - 1;
    resetCache(level);
    return *m_caches[level];
}

inline bool Q7Archive::walkable(const GroupCache& cache) const {
    return cache.walkNext != 0 && !cache.incomplete && cache.members != maxGroupMembers &&
           isMemberPosition(cache.walkNext);
}

inline Q7Archive::Item Q7Archive::walkStep(GroupCache& cache) {
    const uint32_t position = cache.walkNext;
    const Item member = headerAt(position);
    ++cache.members;
    cache.walkNext = member.next;
    if (member.next == 0) cache.last = position;
    if (cache.stamps[member.key] != cache.stamp) {
        cache.stamps[member.key] = cache.stamp;
        cache.positions[member.key] = position;
    }
    return member;
}

// The item is returned whole, in registers: stored field by field and read back as a whole,
// it would wait for the stores.
inline Q7Archive::Item Q7Archive::find(uint8_t key) {
    GroupCache& cache = currentCache();
    if (cache.indexed) {
        if (cache.stamps[key] == cache.stamp) return headerAt(cache.positions[key]);
        // Most often the walk's next member is the one asked for: a look at its key byte.
        if (m_memory && walkable(cache) && cache.walkNext < m_memory->capacity() &&
            m_memory->data()[cache.walkNext] == key)
            return walkStep(cache);
    }
    return walkTo(cache, key);
}

inline bool Q7Archive::lookUp(uint8_t key, Item& item) {
    item = find(key);
    return item.position != 0;
}

// The walk findMember makes, taken up where the last look-up left it: it visits the same
// members and stops where findMember would fail, so that a look-up answers as findMember does.
Q7Archive::Item Q7Archive::walkTo(GroupCache& cache, uint8_t key) {
    if (!cache.indexed) startWalk(cache, m_path.back().size);
    while (cache.walkNext != 0 && !cache.incomplete) {
        if (!walkable(cache)) {
            cache.incomplete = true;
            break;
        }
        // The key is not in the index, so the first member of it found is its first.
        const Item member = walkStep(cache);
        if (member.key == key) return member;
    }
    // Where the walk stops, findMember fails as it reaches that point.
    Item member;
    if (cache.incomplete && findMember(m_path.back(), key, member)) return member;
    return Item{};
}

void Q7Archive::forgetGroupElsewhere(const GroupCache& cache) {
    if (!cache.aliased) return;
    for (size_t level = 0; level + 1 < m_path.size() && level < m_caches.size(); ++level) {
        if (m_caches[level]->group == cache.group) {
            m_caches[level]->last = 0;
            m_caches[level]->indexed = false;
        }
    }
}

Q7Archive::Item Q7Archive::beginItem(uint8_t key, uint8_t type, uint32_t size) {
    Item item;
    item.position = streamSize();
    item.key = key;
    item.type = type;
    item.size = size;
    writeItemHeader(item);
    return item;
}

// Writes the header and the data of a new item at the end of the stream in one step when
// they fit a memory stream's buffer, and links it.
Q7Archive::Item Q7Archive::appendItem(uint8_t key, uint8_t type, const void* data, uint32_t size) {
    Item item;
    if (m_memory) {
        const bool swap = m_stream->swapsBytes();
        const uint32_t linked = appendInBuffer(*m_memory, currentCache(), m_path.back(), swap, key, type, data, size);
        if (linked != 0) return Item{linked, key, type, 0, size};
        const uint32_t position = m_memory->Q7MemoryStream::size();
        if (static_cast<uint64_t>(position) + itemHeaderSize + size <= m_memory->capacity()) {
            uint8_t* bytes = m_memory->data() + position;
            putHeader(bytes, key, type, 0, size, swap);
            archive_data::copy(bytes + itemHeaderSize, data, size);
            m_memory->Q7MemoryStream::seek(position);
            m_memory->Q7MemoryStream::advance(itemHeaderSize + size);
            item.position = position;
            item.key = key;
            item.type = type;
            item.size = size;
            linkItem(item);
            return item;
        }
    }
    item = beginItem(key, type, size);
    if (size != 0) writeStream(data, size);
    linkItem(item);
    return item;
}

void Q7Archive::linkItem(Item& item) {
    Item& group = m_path.back();
    GroupCache& cache = currentCache();
    if (group.size == 0) {
        rewriteLink(group.position + 6, item.position);
        group.size = item.position;
    } else {
        const uint32_t last = cache.last != 0 ? cache.last : lastMember(group).position;
        rewriteLink(last + 2, item.position);
    }
    cache.last = item.position;
    // A walk that reached the chain's end takes the new member in; any other reaches it.
    if (cache.indexed && !cache.incomplete && cache.walkNext == 0) {
        if (cache.members == maxGroupMembers) {
            cache.incomplete = true;
        } else {
            ++cache.members;
            if (cache.stamps[item.key] != cache.stamp) {
                cache.stamps[item.key] = cache.stamp;
                cache.positions[item.key] = item.position;
            }
        }
    }
    forgetGroupElsewhere(cache);
}

// ---------------------------------------------------------------------------------------
// Groups and paths

// Field by field: the item was just stored that way, and a copy as a whole would wait for
// those stores to retire.
inline void Q7Archive::pushGroup(const Item& group) {
    Item& entered = m_path.emplace_back();
    entered.position = group.position;
    entered.key = group.key;
    entered.type = group.type;
    entered.next = group.next;
    entered.size = group.size;
    updateTop();
}

void Q7Archive::enter(const Item& group) {
    pushGroup(group);
    resetCache(m_path.size() - 1);
}

void Q7Archive::pathInto(Name) {}

void Q7Archive::pathInto(uint8_t key) {
    Item group;
    if (!lookUp(key, group)) fail(u"Q7Archive::pathInto", PathNotFound);
    // A scalar's size field is no member link: entering it would walk its data as a chain.
    if (group.type != Type::PATH) fail(findWhere, WrongType);
    enter(group);
}

void Q7Archive::pathOut() {
    if (m_path.size() > 1) {
        m_path.pop_back();
        updateTop();
    }
}

void Q7Archive::pathOutTo(size_t depth) {
    while (path().size() > depth) {
        const size_t before = path().size();
        pathOut();
        if (path().size() == before) break;  // the root is never left
    }
}

void Q7Archive::pathFromRoot(const std::vector<uint8_t>& keys) {
    m_path.resize(1);
    updateTop();
    for (uint8_t key : keys) pathInto(key);
}

void Q7Archive::pathFromRoot(int key, ...) {
    std::vector<uint8_t> keys;
    va_list args;
    va_start(args, key);
    for (int k = key; k != 0; k = va_arg(args, int)) keys.push_back(static_cast<uint8_t>(k));
    va_end(args);
    pathFromRoot(keys);
}

void Q7Archive::createGroup(uint8_t key) {
    appendItem(key, Type::PATH, nullptr, 0);
}

void Q7Archive::addGroup(uint8_t key) {
    createGroup(key);
}

void Q7Archive::createArrayGroup(uint8_t key) {
    createGroup(key);
}

// A rewritten list reuses the sub-groups of the list it replaces.
void Q7Archive::createSubGroup(uint8_t key) {
    findOrCreateGroup(key, !m_appendOnly);
}

void Q7Archive::prepareListRewrite(uint8_t key, uint32_t count) {
    if (m_appendOnly) return;
    Item list;
    if (!lookUp(key, list)) return;
    if (list.type != Type::PATH) fail(findWhere, WrongType);
    // The same layout is overwritten element by element; another layout would mix element
    // items with sub-groups, so the old list leaves the chain and a new one is written.
    enter(list);
    const uint32_t old = readCount();
    pathOut();
    if (archive_lists::formOf(old) == archive_lists::formOf(count) &&
        archive_lists::formOf(count) != archive_lists::Form::ThreeLevel)
        return;
    unlinkMember(list);
}

void Q7Archive::unlinkMember(const Item& member) {
    Item& group = m_path.back();
    GroupCache& cache = currentCache();
    if (group.size == member.position) {
        rewriteLink(group.position + 6, member.next);
        group.size = member.next;
    } else {
        uint32_t position = group.size;
        for (uint32_t visited = 0; position != 0; ++visited) {
            if (visited == maxGroupMembers) fail(corruptWhere, Corrupt);
            checkMemberPosition(position);
            const Item candidate = headerAt(position);
            if (candidate.next == member.position) {
                rewriteLink(candidate.position + 2, member.next);
                break;
            }
            position = candidate.next;
        }
    }
    cache.last = 0;
    cache.indexed = false;
    forgetGroupElsewhere(cache);
}

Q7Archive::Item Q7Archive::findOrCreateGroup(uint8_t key, bool lookUp) {
    Item group;
    if (lookUp && this->lookUp(key, group)) {
        if (group.type != Type::PATH) fail(findWhere, WrongType);
        return group;
    }
    return appendItem(key, Type::PATH, nullptr, 0);
}

void archive_lists::refuseMissingElement() {
    fail(corruptWhere, Q7Archive::Corrupt);
}

// ---------------------------------------------------------------------------------------
// List hooks: the binary archive stores the count as an item and needs nothing else

void Q7Archive::writeObjectCount(uint8_t key, uint32_t count) {
    putValue(key, Type::UINT32, &count, !m_appendOnly);
}

bool Q7Archive::readObjectCount(uint8_t, uint32_t& count, Name) {
    return readValue(1, Type::UINT32, &count, {});
}

void Q7Archive::prepareObjectGroups(uint8_t) {}

void Q7Archive::releaseObjectGroups(uint8_t) {}

uint8_t Q7Archive::resolveKey(uint8_t key, Name) {
    return key;
}

void Q7Archive::finishObjectGroups(uint8_t, Name) {}

// ---------------------------------------------------------------------------------------
// Look-up

bool Q7Archive::itemInfo(Name, uint8_t*, uint32_t*) {
    return false;
}

bool Q7Archive::itemInfo(uint8_t key, uint8_t* type, uint32_t* size) {
    Item item;
    if (!lookUp(key, item)) return false;
    if (type) *type = item.type;
    if (size) *size = item.size;
    return true;
}

bool Q7Archive::findItem(uint8_t key, uint8_t type, uint32_t size) {
    return findTyped(key, type, size);
}

bool Q7Archive::findTyped(uint8_t key, uint8_t type, uint32_t size) {
    Item item;
    if (!lookUp(key, item)) return false;
    if (item.type != type) fail(findWhere, WrongType);
    if (type != Type::PATH) {
        if (item.size != size) fail(findWhere, WrongSize);
        checkDataExtent(item, size);
    }
    return true;
}

bool Q7Archive::findItemRaw(Name, Item&) {
    return false;
}

bool Q7Archive::findItemRaw(uint8_t key, Item& item) {
    return lookUp(key, item);
}

uint32_t Q7Archive::readDataSize(uint8_t key, Name) {
    Item item;
    if (!lookUp(key, item)) fail(u"readDataSize", MissingItem);
    // Callers size buffers by this answer, so it must stay within the stream.
    if (item.type != Type::PATH) checkDataExtent(item, item.size);
    else if (item.size != 0) checkMemberPosition(item.size);
    return item.size;
}

uint32_t Q7Archive::readDataPosition(uint8_t key) {
    Item item;
    if (!lookUp(key, item)) fail(u"readDataPosition", MissingItem);
    return item.position - m_basePosition + itemHeaderSize;
}

uint32_t Q7Archive::readArrayCount(uint8_t key, Name) {
    Item group;
    if (!lookUp(key, group)) fail(u"readArrayCount", MissingItem);
    if (group.type != Type::PATH) fail(findWhere, WrongType);
    Item countItem;
    if (!findMember(group, 1, countItem)) fail(u"readArrayCount", MissingItem);
    if (countItem.type != Type::UINT32) fail(findWhere, WrongType);
    if (countItem.size != 4) fail(findWhere, WrongSize);
    checkDataExtent(countItem, 4);
    uint8_t bytes[4];
    seekStream(countItem.position + itemHeaderSize);
    readStream(bytes, 4);
    const uint32_t count = get32(bytes, m_stream->swapsBytes());
    // Every element takes at least one byte of the stream; callers size their storage by
    // this count, so a larger one is damage, not a reason to allocate.
    if (count > streamSize()) fail(corruptWhere, Corrupt);
    refuseCountBeyondGroup(key, count);
    return count;
}

// An array's data item holds at least one byte per element; a list's group holds one member
// per element, or from 255 elements on one sub-group of up to 255 (from 64,771 on, of up to
// 255 x 255) per member.
void Q7Archive::refuseCountBeyondGroup(uint8_t key, uint32_t count) {
    if (count == 0) return;
    Item group;
    if (!lookUp(key, group) || group.type != Type::PATH) fail(corruptWhere, Corrupt);
    uint64_t members = 0;
    uint64_t arrayBytes = 0;
    bool isArray = false;
    uint32_t position = group.size;
    for (uint32_t visited = 0; position != 0; ++visited) {
        if (visited == maxGroupMembers) fail(corruptWhere, Corrupt);
        checkMemberPosition(position);
        const Item member = headerAt(position);
        if (member.key == 2 && member.type == Type::BINARY) {
            isArray = true;
            arrayBytes = member.size;
        } else if (member.key != 1) {
            ++members;
        }
        position = member.next;
    }
    uint64_t capacity = members;
    if (isArray) capacity = arrayBytes;
    else if (count > archive_lists::twoLevelLimit) capacity = members * 255u * 255u;
    else if (count > archive_lists::flatLimit) capacity = members * 255u;
    if (count > capacity) fail(corruptWhere, Corrupt);
}

uint32_t Q7Archive::readArrayDataPosition(uint8_t key) {
    Item group;
    if (!lookUp(key, group)) fail(u"readArrayDataPosition", MissingItem);
    return group.position - m_basePosition + 2 * itemHeaderSize + 4 + itemHeaderSize;
}

// ---------------------------------------------------------------------------------------
// Scalars and arrays

void Q7Archive::readElements(uint8_t type, void* data, uint32_t count) {
    archive_types::visitScalar(
        type,
        [&](auto scalar) {
            using T = typename decltype(scalar)::type;
            T* elements = static_cast<T*>(data);
            if (m_memory && !m_stream->swapsBytes() && !std::is_same_v<T, bool>) {
                const uint32_t position = m_memory->Q7MemoryStream::position();
                if (count == 1 && static_cast<uint64_t>(position) + sizeof(T) <= m_memory->length()) {
                    // One value: a copy of its own width rather than a call.
                    std::memcpy(elements, m_memory->data() + position, sizeof(T));
                    m_memory->Q7MemoryStream::seek(position + sizeof(T));
                    return;
                }
                readStream(elements, static_cast<uint32_t>(count * sizeof(T)));
            } else if constexpr (std::is_same_v<T, bool>) {
                // A stored byte other than 0 and 1 still means true, and a bool must hold 0 or 1.
                uint8_t* bytes = static_cast<uint8_t*>(data);
                readStream(bytes, count);
                for (uint32_t i = 0; i < count; ++i) bytes[i] = bytes[i] != 0;
            } else if constexpr (sizeof(T) == 1) {
                m_stream->readExactly(elements, count);
            } else if constexpr (std::is_same_v<T, float>) {
                m_stream->readFloat32Array(elements, count);
            } else if constexpr (std::is_same_v<T, double>) {
                m_stream->readFloat64Array(elements, count);
            } else if constexpr (sizeof(T) == 2) {
                m_stream->readInt16Array(reinterpret_cast<int16_t*>(elements), count);
            } else if constexpr (sizeof(T) == 4) {
                m_stream->readInt32Array(reinterpret_cast<int32_t*>(elements), count);
            } else {
                m_stream->readInt64Array(reinterpret_cast<int64_t*>(elements), count);
            }
        },
        [] {});
}

void Q7Archive::writeElements(uint8_t type, const void* data, uint32_t count) {
    archive_types::visitScalar(
        type,
        [&](auto scalar) {
            using T = typename decltype(scalar)::type;
            const T* elements = static_cast<const T*>(data);
            if (m_memory && !m_stream->swapsBytes()) {
                writeStream(elements, static_cast<uint32_t>(count * sizeof(T)));
            } else if constexpr (sizeof(T) == 1) {
                m_stream->writeBytes(elements, count);
            } else if constexpr (std::is_same_v<T, float>) {
                m_stream->writeFloat32Array(elements, count);
            } else if constexpr (std::is_same_v<T, double>) {
                m_stream->writeFloat64Array(elements, count);
            } else if constexpr (sizeof(T) == 2) {
                m_stream->writeInt16Array(reinterpret_cast<const int16_t*>(elements), count);
            } else if constexpr (sizeof(T) == 4) {
                m_stream->writeInt32Array(reinterpret_cast<const int32_t*>(elements), count);
            } else {
                m_stream->writeInt64Array(reinterpret_cast<const int64_t*>(elements), count);
            }
        },
        [] {});
}

// True when an item of this key, type and size exists and the stream now stands at its data,
// to be overwritten in place; otherwise a new item's header has been written and the caller
// writes its data and links it.
bool Q7Archive::overwriteOrBegin(uint8_t key, uint8_t type, uint32_t size, bool lookUp, Item& appended) {
    if (lookUp && findTyped(key, type, size)) return true;
    appended = beginItem(key, type, size);
    return false;
}

void Q7Archive::putValue(uint8_t key, uint8_t type, const void* value, bool lookUp) {
    const uint32_t width = widthOf(type);
    if (lookUp && findTyped(key, type, width)) {
        writeElements(type, value, 1);
        return;
    }
    // A value in the stream's byte order is already its stored form.
    if (m_memory && !m_stream->swapsBytes()) {
        appendItem(key, type, value, width);
        return;
    }
    Item appended = beginItem(key, type, width);
    writeElements(type, value, 1);
    linkItem(appended);
}

bool Q7Archive::readValue(uint8_t key, uint8_t type, void* value, Name) {
    // The usual read: the walk's next member, in a memory stream in its own byte order, is the
    // value asked for. A bool's byte is not its stored form (it may hold more than 0 and 1).
    if (m_memory && type != Type::BOOL && !m_stream->swapsBytes()) {
        if (GroupCache* cache = standingCache(m_caches, m_path)) {
            if (!cache->indexed) startWalk(*cache, m_path.back().size);
            const uint64_t first = firstMember(m_basePosition);
            switch (widthOf(type)) {
            case 1: if (readScalarInBuffer<1>(*cache, *m_memory, first, key, type, value)) return true; break;
            case 2: if (readScalarInBuffer<2>(*cache, *m_memory, first, key, type, value)) return true; break;
            case 4: if (readScalarInBuffer<4>(*cache, *m_memory, first, key, type, value)) return true; break;
            case 8: if (readScalarInBuffer<8>(*cache, *m_memory, first, key, type, value)) return true; break;
            default: break;
            }
        }
    }
    // Out of line, so that the usual read above needs no frame of its own.
    const auto general = [this, key, type, value]() __attribute__((noinline)) {
        const uint32_t width = widthOf(type);
        Item item;
        if (m_memory) {
            GroupCache& cache = currentCache();
            if (!cache.indexed) startWalk(cache, m_path.back().size);
            const bool swap = m_stream->swapsBytes();
            item = stepInBuffer(cache, *m_memory, firstMember(m_basePosition), swap, key, width);
            if (item.position != 0) {
                if (item.type != type) fail(findWhere, WrongType);
                const uint32_t data = item.position + itemHeaderSize;
                m_memory->Q7MemoryStream::seek(data);
                if (type == Type::PATH) return true;
                if (item.size != width) fail(findWhere, WrongSize);
                if (swap || type == Type::BOOL) {
                    readElements(type, value, 1);
                } else {
                    copyValue(value, m_memory->data() + data, width);
                    m_memory->Q7MemoryStream::seek(data + width);
                }
                return true;
            }
        }
        if (!lookUp(key, item)) return false;
        if (item.type != type) fail(findWhere, WrongType);
        if (type == Type::PATH) return true;
        if (item.size != width) fail(findWhere, WrongSize);
        // A value in a memory stream's written bytes, in its byte order: copied without a call.
        // The look-up left the stream at the item's data.
        const uint32_t data = item.position + itemHeaderSize;
        if (m_memory && static_cast<uint64_t>(data) + width <= m_memory->length() && !m_stream->swapsBytes() &&
            type != Type::BOOL) {
            copyValue(value, m_memory->data() + data, width);
            m_memory->Q7MemoryStream::seek(data + width);
            return true;
        }
        checkDataExtent(item, width);
        readElements(type, value, 1);
        return true;
    };
    return general();
}

void Q7Archive::writeValue(uint8_t key, uint8_t type, const void* value, Name) {
    // The usual write: a new value appended to a memory stream in its own byte order, in a group
    // whose cache is current. Anything else, and whatever that append declines, goes to putValue.
    if (m_appendOnly && m_memory && !m_stream->swapsBytes()) {
        GroupCache* cache = standingCache(m_caches, m_path);
        if (cache && appendScalarInBuffer(*m_memory, *cache, m_path.back(), key, type, value, widthOf(type)) != 0)
            return;
    }
    putValue(key, type, value, !m_appendOnly);
}

uint32_t Q7Archive::readCount() {
    uint32_t count = 0;
    readValue(1, Type::UINT32, &count, {});
    return count;
}

bool Q7Archive::readValues(uint8_t key, uint8_t type, void* data, uint32_t offset, uint32_t count, Name) {
    Item group;
    if (!lookUp(key, group)) return false;
    if (group.type != Type::PATH) fail(findWhere, WrongType);
    enter(group);
    const uint32_t n = readCount();
    uint32_t toRead = count;
    if (count > 0) {
        if (offset >= n)
            throw Q7RangeException(arrayWhere, {0, static_cast<int32_t>(n - 1), static_cast<int32_t>(offset)});
        if (static_cast<uint64_t>(offset) + count > n)
            throw Q7RangeException(arrayWhere, {1, static_cast<int32_t>(n - offset), static_cast<int32_t>(count)});
    } else {
        if (offset > n)
            throw Q7RangeException(arrayWhere, {0, static_cast<int32_t>(n - 1), static_cast<int32_t>(offset)});
        toRead = n - offset;
    }
    const uint32_t width = widthOf(type);
    if (findTyped(2, Type::BINARY, dataSize(n, width))) {
        m_stream->seek(m_stream->position() + offset * width);
        readElements(type, data, toRead);
    } else if (toRead != 0) {
        // A count without its data: there is nothing to give the caller.
        fail(arrayWhere, MissingItem);
    }
    pathOut();
    return true;
}

void Q7Archive::writeValues(uint8_t key, uint8_t type, const void* data, uint32_t count, Name) {
    const uint32_t size = dataSize(count, widthOf(type));
    enter(findOrCreateGroup(key, !m_appendOnly));
    putValue(1, Type::UINT32, &count, !m_appendOnly);
    Item appended;
    const bool inPlace = overwriteOrBegin(2, Type::BINARY, size, !m_appendOnly, appended);
    writeElements(type, data, count);
    if (!inPlace) linkItem(appended);
    pathOut();
}

void Q7Archive::reserveValues(uint8_t key, uint8_t type, uint32_t count) {
    const uint32_t size = dataSize(count, widthOf(type));
    enter(findOrCreateGroup(key, true));
    putValue(1, Type::UINT32, &count, true);
    Item appended;
    if (!overwriteOrBegin(2, Type::BINARY, size, true, appended)) {
        // Zeros rather than whatever an earlier use left in the stream's buffer.
        m_stream->fill(0, size);
        linkItem(appended);
    }
    pathOut();
}

void Q7Archive::updateValues(uint8_t key, uint8_t type, const void* data, uint32_t count, uint32_t offset) {
    Item group;
    if (!lookUp(key, group)) fail(u"updateArray", MissingItem);
    if (group.type != Type::PATH) fail(u"updateArray", WrongType);
    enter(group);
    Item binary;
    if (!lookUp(2, binary)) fail(u"updateArray", MissingItem);
    if (binary.type != Type::BINARY) fail(u"updateArray", WrongType);
    const uint32_t width = widthOf(type);
    if ((static_cast<uint64_t>(offset) + count) * width > binary.size) fail(u"updateArray", WrongSize);
    checkDataExtent(binary, binary.size);
    m_stream->seek(binary.position + itemHeaderSize + offset * width);
    writeElements(type, data, count);
    pathOut();
}

// ---------------------------------------------------------------------------------------
// Binary data and objects

bool Q7Archive::readBinary(uint8_t key, void* data, uint32_t size, Name) {
    if (const uint8_t* bytes = takeBinaryInPlace(key, size)) {
        archive_data::copy(static_cast<uint8_t*>(data), bytes, size);
        return true;
    }
    Item item;
    if (m_memory) {
        GroupCache& cache = currentCache();
        if (!cache.indexed) startWalk(cache, m_path.back().size);
        item = stepInBuffer(cache, *m_memory, firstMember(m_basePosition), m_stream->swapsBytes(), key, size);
        if (item.position != 0) {
            if (item.type != Type::BINARY) fail(findWhere, WrongType);
            if (item.size != size) fail(findWhere, WrongSize);
            const uint32_t at = item.position + itemHeaderSize;
            archive_data::copy(static_cast<uint8_t*>(data), m_memory->data() + at, size);
            m_memory->Q7MemoryStream::seek(at + size);
            return true;
        }
    }
    if (!lookUp(key, item)) return false;
    if (item.type != Type::BINARY) fail(findWhere, WrongType);
    if (item.size != size) fail(findWhere, WrongSize);
    checkDataExtent(item, size);
    // The look-up left the stream at the item's data; a memory stream's bytes are copied here.
    const uint32_t at = item.position + itemHeaderSize;
    if (m_memory && static_cast<uint64_t>(at) + size <= m_memory->length()) {
        archive_data::copy(static_cast<uint8_t*>(data), m_memory->data() + at, size);
        m_memory->Q7MemoryStream::seek(at + size);
        return true;
    }
    if (size != 0) readStream(data, size);
    return true;
}

void Q7Archive::writeBinary(uint8_t key, const void* data, uint32_t size, Name) {
    if (!m_appendOnly && findTyped(key, Type::BINARY, size)) {
        if (size != 0) writeStream(data, size);
        return;
    }
    if (appendNext(key, Type::BINARY, data, size) == 0) appendItem(key, Type::BINARY, data, size);
}

bool Q7Archive::readObject(uint8_t key, Q7Object& object, Name) {
    Item group;
    const uint32_t inPlace = takeNext(key, Type::PATH, 0);
    if (inPlace != 0) {
        group = headerFrom(inPlace, m_inlineReads->data() + inPlace, false);
    } else if (m_memory) {
        GroupCache& cache = currentCache();
        if (!cache.indexed) startWalk(cache, m_path.back().size);
        group = stepInBuffer(cache, *m_memory, firstMember(m_basePosition), m_stream->swapsBytes(), key, 0);
        if (group.position != 0) m_memory->Q7MemoryStream::seek(group.position + itemHeaderSize);
    }
    if (group.position == 0 && !lookUp(key, group)) return false;
    if (group.type != Type::PATH) fail(findWhere, WrongType);
    // Records read their objects recursively: a group linked inside itself, or nested deeper
    // than any record goes, would recurse until the stack ends.
    if (m_path.size() >= maxNesting) fail(corruptWhere, Corrupt);
    for (const Item& entered : m_path)
        if (entered.position == group.position) fail(corruptWhere, Corrupt);
    // Texts are the usual objects of records. Only the text class itself: a derived one may
    // read its group otherwise.
    if (inPlace != 0 && &typeid(object) == &typeid(Q7String) &&
        readTextInPlace(*m_inlineReads, firstMember(m_basePosition), group.size, static_cast<Q7String&>(object).str()))
        return true;
    pushGroup(group);
    resetCache(m_path.size() - 1, false);
    object.unarchive(*this);
    Q7Archive::pathOut();
    return true;
}

void Q7Archive::writeObject(uint8_t key, const Q7Object& object, Name) {
    // A record that holds its own kind would recurse until the stack ends.
    if (m_path.size() >= maxNesting) fail(nestingWhere, Corrupt);
    Item group;
    if (!m_appendOnly && lookUp(key, group)) {
        if (group.type != Type::PATH) fail(findWhere, WrongType);
        enter(group);
    } else {
        // A group just appended is on no other level of the path.
        if (const uint32_t position = appendNext(key, Type::PATH, nullptr, 0)) {
            // As a text is read (readObject).
            if (&typeid(object) == &typeid(Q7String) &&
                appendTextInPlace(*m_inlineAppends, position, static_cast<const Q7String&>(object).str()))
                return;
            pushGroup(Item{position, key, Type::PATH, 0, 0});
        } else
            pushGroup(appendItem(key, Type::PATH, nullptr, 0));
        resetCache(m_path.size() - 1, false);
    }
    object.archive(*this);
    Q7Archive::pathOut();
}

// ---------------------------------------------------------------------------------------
// Tree-archive hooks

bool Q7Archive::isTreeArchive() const {
    return false;
}

void Q7Archive::writeStringValue(const Q7String&) {}

Q7String Q7Archive::readStringValue() {
    return Q7String();
}

void Q7Archive::writeEmptyArray(uint8_t, Name) {}

}  // namespace Morv
