// The keyed binary archive: records write their members as items under one-byte keys, in
// groups that nest like folders, and read them back by the same keys. The tree archive offers
// the same operations over an element tree, so records only ever see a Q7Archive reference.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Q7Foundation/Q7ArchiveTypes.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

namespace archive_data {

// A scalar or a short text is copied without a call, in two copies that may overlap.
inline void copy(uint8_t* target, const void* data, uint32_t size) {
    const uint8_t* source = static_cast<const uint8_t*>(data);
    if (size >= 8 && size <= 16) {
        std::memcpy(target, source, 8);
        std::memcpy(target + size - 8, source + size - 8, 8);
    } else if (size >= 4 && size < 8) {
        std::memcpy(target, source, 4);
        std::memcpy(target + size - 4, source + size - 4, 4);
    } else if (size > 16) {
        std::memcpy(target, source, size);
    } else {
        for (uint32_t i = 0; i < size; ++i) target[i] = source[i];
    }
}

}  // namespace archive_data

class Q7Archive : public Q7Object {
public:
    // Item type codes as they are stored.
    using Type = archive_types::Type;

    // The codes of the format failures, thrown as Q7Exception.
    enum Failure : int32_t {
        BadMagic = 1,
        BadVersion = 2,
        Corrupt = 3,
        PathNotFound = 4,
        MissingItem = 5,
        WrongType = 6,
        WrongSize = 7,
    };

    static constexpr uint32_t magic = 0x63569147u;
    static constexpr uint8_t currentVersion = 1;
    static constexpr uint32_t headerSize = 20;
    static constexpr uint32_t itemHeaderSize = 10;
    // A key search gives up on a chain longer than this.
    static constexpr uint32_t maxGroupMembers = 255;
    // Objects and walks go no deeper than this many groups below the root, the XML form's
    // nesting limit: records recurse once per level, and a deeper archive is damage.
    static constexpr uint32_t maxNesting = 256;

    // The name every write carries. Only the tree archive stores it; callers without a name
    // pass the empty view.
    using Name = std::u16string_view;

    // Enters the group under a key for the length of a scope. Writing creates the group when
    // the current group lacks it; reading enters only a group that is there.
    class ScopedPath {
    public:
        ScopedPath(Q7Archive& archive, uint8_t key, bool forWriting) : m_archive(archive) {
            const bool present = m_archive.itemInfo(key);
            if (!present && !forWriting) return;
            if (!present) m_archive.createGroup(key);
            m_archive.pathInto(key);
            m_entered = true;
        }
        ~ScopedPath() {
            if (m_entered) m_archive.pathOut();
        }
        ScopedPath(const ScopedPath&) = delete;
        ScopedPath& operator=(const ScopedPath&) = delete;
        bool entered() const { return m_entered; }

    private:
        Q7Archive& m_archive;
        bool m_entered = false;
    };

    // One item: where its header lies and what the header says.
    struct Item {
        uint32_t position = 0;
        uint8_t key = 0;
        uint8_t type = Type::PATH;
        uint32_t next = 0;
        // The data size; for a group, the position of its first member (0 when empty).
        uint32_t size = 0;
    };

    struct Options {
        bool appendOnly = false;
    };
    // Append mode, which is how every caller that passes options opens an archive.
    static const Options& defaultOptions();

    // Visits every item of an archive in chain order, depth first.
    class Scanner {
    public:
        virtual ~Scanner();
        virtual void begin();
        virtual void beginArchive(Q7Archive& archive);
        // value is valueBuffer, filled for scalar items when a buffer large enough is set.
        virtual void visitItem(uint8_t key, uint8_t type, const void* value);
        virtual void end();

        uint32_t depth = 0;
        void* valueBuffer = nullptr;
        uint32_t valueBufferSize = 0;
    };

    Q7Archive();
    ~Q7Archive() override;
    Q7Archive(const Q7Archive&) = delete;
    Q7Archive& operator=(const Q7Archive&) = delete;

    // The item dump: "{", one indented line per item, "}".
    Q7String toString() const override;

    // Opening and closing.
    virtual void open(Q7Stream& stream, bool forWriting);
    virtual void close();

    // Hooks around lists of objects.
    virtual void writeObjectCount(uint8_t key, uint32_t count);
    virtual bool readObjectCount(uint8_t key, uint32_t& count, Name name = {});
    virtual void prepareObjectGroups(uint8_t key);
    // After a long list was read: undoes what prepareObjectGroups did.
    virtual void releaseObjectGroups(uint8_t key);
    virtual uint8_t resolveKey(uint8_t key, Name name = {});
    virtual void createArrayGroup(uint8_t key);
    virtual void createSubGroup(uint8_t key);
    virtual void finishObjectGroups(uint8_t key, Name name = {});
    // Before a list of count elements is written at key: a list already there is rewritten
    // in place, so that neither its old elements nor its old groups outlive the new list.
    virtual void prepareListRewrite(uint8_t key, uint32_t count);

    // Groups and the path of entered groups.
    virtual void pathInto(Name name);
    virtual void pathInto(uint8_t key);
    virtual void pathOut();
    // Leaves entered groups until `depth` remain: after a failed read that may have stopped
    // inside nested groups, the caller's later items are found in its own group again.
    void pathOutTo(size_t depth);
    virtual void pathFromRoot(const std::vector<uint8_t>& keys);
    // The keys as a list that ends with 0; enters them through the vector form.
    void pathFromRoot(int key, ...);
    virtual void createGroup(uint8_t key);
    virtual void addGroup(uint8_t key);

    // Item look-up.
    virtual bool itemInfo(Name name, uint8_t* type, uint32_t* size);
    virtual bool itemInfo(uint8_t key, uint8_t* type = nullptr, uint32_t* size = nullptr);
    virtual bool findItem(uint8_t key, uint8_t type, uint32_t size);
    virtual bool findItemRaw(Name name, Item& item);
    virtual bool findItemRaw(uint8_t key, Item& item);
    virtual void linkItem(Item& item);
    virtual uint32_t readDataSize(uint8_t key, Name name = {});
    virtual uint32_t readDataPosition(uint8_t key);
    virtual uint32_t readArrayCount(uint8_t key, Name name = {});
    virtual uint32_t readArrayDataPosition(uint8_t key);
    // Refuses (code 3) a stored element count larger than the group at key can hold. Every
    // count reader calls it, so callers may size their storage by the count they get.
    virtual void refuseCountBeyondGroup(uint8_t key, uint32_t count);

    // The scalar operations for one type code; the typed forms below forward here.
    virtual bool readValue(uint8_t key, uint8_t type, void* value, Name name);
    virtual void writeValue(uint8_t key, uint8_t type, const void* value, Name name);
    virtual bool readValues(uint8_t key, uint8_t type, void* data, uint32_t offset, uint32_t count, Name name);
    virtual void writeValues(uint8_t key, uint8_t type, const void* data, uint32_t count, Name name);

    // Binary data and objects.
    virtual bool readBinary(uint8_t key, void* data, uint32_t size, Name name = {});
    // The data readBinary would copy, where it lies in a memory stream's buffer, taken as
    // readBinary takes it; null, with nothing read, when readBinary itself must be called.
    // Valid until the archive is written.
    const uint8_t* takeBinaryInPlace(uint8_t key, uint32_t size) {
        const uint32_t position = takeNext(key, Type::BINARY, size);
        if (position == 0) return nullptr;
        const uint32_t at = position + itemHeaderSize;
        m_inlineReads->Q7MemoryStream::seek(at + size);
        return m_inlineReads->data() + at;
    }
    virtual void writeBinary(uint8_t key, const void* data, uint32_t size, Name name = {});
    // writeBinary, with the usual append in append mode made in the caller.
    void writeBinaryInline(uint8_t key, const void* data, uint32_t size, Name name = {}) {
        if (appendNext(key, Type::BINARY, data, size) == 0) writeBinary(key, data, size, name);
    }
    virtual bool readObject(uint8_t key, Q7Object& object, Name name = {});
    virtual void writeObject(uint8_t key, const Q7Object& object, Name name = {});

    virtual void scan(Scanner& scanner);

    // What only a tree archive does: a text becomes the value of the element being written,
    // and an empty list still shows as an empty array group. The binary archive has no
    // elements: it answers false and does nothing.
    virtual bool isTreeArchive() const;
    virtual void writeStringValue(const Q7String& text);
    virtual Q7String readStringValue();
    virtual void writeEmptyArray(uint8_t key, Name name = {});

    // The eleven scalar types and their codes.
    template <typename T>
    static constexpr uint8_t typeOf() {
        return archive_types::codeOf<T>();
    }
    template <typename T>
    static constexpr bool isScalar = typeOf<T>() != Type::PATH;
    // The stored width of a scalar type code; 0 for PATH, BINARY and unknown codes.
    static uint32_t widthOf(uint8_t type);

    // Typed scalars and arrays. An absent item is no failure: the read returns false and
    // leaves the output unchanged.
    using Q7Object::read;
    using Q7Object::write;
    template <typename T>
        requires isScalar<T>
    bool read(uint8_t key, T& value, Name name = {}) {
        return takeNextScalar(key, value) || readValue(key, typeOf<T>(), &value, name);
    }
    template <typename T>
        requires isScalar<T>
    void write(uint8_t key, T value, Name name = {}) {
        if (!appendScalar(key, value)) writeValue(key, typeOf<T>(), &value, name);
    }
    // The same for a name in an array, measured only when the inline append declines.
    template <typename T, size_t N>
        requires isScalar<T>
    void write(uint8_t key, T value, const char16_t (&name)[N]) {
        if (!appendScalar(key, value)) writeValue(key, typeOf<T>(), &value, Name(name));
    }
    // All stored elements into data, which the caller has sized (readArrayCount).
    template <typename T>
        requires isScalar<T>
    bool readArray(uint8_t key, T* data, Name name = {}) {
        return readValues(key, typeOf<T>(), data, 0, 0, name);
    }
    // count elements from element offset; count 0 reads all from offset on.
    template <typename T>
        requires isScalar<T>
    bool readArray(uint8_t key, T* data, uint32_t offset, uint32_t count, Name name = {}) {
        return readValues(key, typeOf<T>(), data, offset, count, name);
    }
    template <typename T>
        requires isScalar<T>
    void writeArray(uint8_t key, const T* data, uint32_t count, Name name = {}) {
        writeValues(key, typeOf<T>(), data, count, name);
    }
    // A data area for count elements, filled later with updateArray.
    template <typename T>
        requires isScalar<T>
    void reserveArray(uint8_t key, uint32_t count) {
        reserveValues(key, typeOf<T>(), count);
    }
    template <typename T>
        requires isScalar<T>
    void updateArray(uint8_t key, const T* data, uint32_t count, uint32_t offset) {
        updateValues(key, typeOf<T>(), data, count, offset);
    }

    // Lists of objects: the count at key 1 and the elements at keys 2 to n+1; from 255
    // elements in sub-groups of 255, from 64,771 in three levels.
    template <typename T>
    bool readObjects(uint8_t key, T* elements, uint32_t offset, uint32_t count, Name name = {});
    // The stored elements over the vector's own (read in place), new ones appended as they are
    // read, surplus ones dropped; an absent list empties it. An element the count names but
    // the list lacks is damage (code 3); memory that runs out is a Q7BadAllocException. The
    // elements are read into a new vector (copies of the vector's own, as far as they go, when
    // they can be copied) that replaces the vector only once the whole list is read: a read
    // that fails part way leaves the vector as it was.
    template <typename T>
    void readVector(uint8_t key, std::vector<T>& vector);
    // The same for a list the tree archive may find by name.
    template <typename T>
    void readList(uint8_t key, std::vector<T>& vector, Name name);
    // A range of objects, or of pointers to objects, of n elements.
    template <typename Iterator>
    void writeObjects(uint8_t key, Iterator first, Iterator last, uint32_t n);
    // A named array of count objects; at most 64,770 of them.
    template <typename T>
    void writeObjects(uint8_t key, const T* first, uint32_t count, Name name);
    template <typename Iterator>
    void writeObjectRange(uint8_t key, Iterator first, Iterator last, Name name = {});
    // Sets: nothing is written for an empty set; reading replaces the set's contents.
    template <typename T, typename Compare>
    void writeObjects(uint8_t key, const std::set<T, Compare>& set);
    template <typename T, typename Compare>
    void readObjects(uint8_t key, std::set<T, Compare>& set);

    // Reads through the list at key as readObjects does, handing each element's key and its
    // index among those asked for to visit.
    template <typename Visit>
    bool visitObjects(uint8_t key, uint32_t offset, uint32_t count, Name name, Visit visit);

    // Opens for writing and takes the options.
    void openWithOptions(Q7Stream& stream, const Options& options);
    // The same, under the name the setup writers use.
    void beginWrite(Q7Stream& stream, const Options& options = defaultOptions()) { openWithOptions(stream, options); }
    // Checks the header at the base position, remembers its version and returns the root item.
    Item readHeader();

    Q7Stream* stream() const { return m_stream; }
    uint32_t basePosition() const { return m_basePosition; }
    uint8_t version() const { return m_version; }
    bool isWriting() const { return m_writing; }
    bool isAppendOnly() const { return m_appendOnly; }
    // The entered groups, the root first; the last one is the current group.
    const std::vector<Item>& path() const { return m_path; }

protected:
    // Both work on stream positions; an archive without a stream refuses them.
    virtual void reserveValues(uint8_t key, uint8_t type, uint32_t count);
    virtual void updateValues(uint8_t key, uint8_t type, const void* data, uint32_t count, uint32_t offset);

    // Writes a new item's header at the end of the stream and leaves the stream at its data;
    // the caller writes the data and then links the item.
    Item beginItem(uint8_t key, uint8_t type, uint32_t size);
    void enter(const Item& group);
    void pushGroup(const Item& group);

    Q7Stream* m_stream = nullptr;
    uint32_t m_basePosition = 0;
    uint8_t m_version = currentVersion;
    std::vector<Item> m_path;
    bool m_writing = false;
    bool m_appendOnly = false;

private:
    // What is known of the chain of the group entered at one level of the path, so that
    // neither linking nor looking a key up walks the chain again for every item: where its
    // last member lies, and where the first member of each key lies among the members a
    // look-up may visit. The chain is walked lazily, only as far as a look-up needs: records
    // read their keys in the order they wrote them, so each look-up reads one header.
    struct GroupCache {
        uint32_t group = 0;
        // 0 while not known.
        uint32_t last = 0;
        // A lower level of the path entered the same group, which only damaged input does.
        bool aliased = false;
        // The walk has begun; the members before walkNext are in the index.
        bool indexed = false;
        // The walk stopped before the chain's end: a key it lacks is a failed look-up.
        bool incomplete = false;
        // The member the walk reads next; 0 once it reached the chain's end.
        uint32_t walkNext = 0;
        // positions[key] holds for the current walk when stamps[key] equals stamp.
        uint32_t stamp = 0;
        // Not beside walkNext: each read stores both and the next loads them, and the compiler
        // would join the two stores into one through a vector register, which the loads then wait
        // for.
        uint32_t members = 0;
        uint32_t stamps[256] = {};
        uint32_t positions[256] = {};
    };
    GroupCache& currentCache();
    // Forgets what was known of the group at the path's level, which is being entered anew;
    // mayAlias false when the caller made sure no lower level holds the same group.
    void resetCache(size_t level, bool mayAlias = true);
    // Whether the walk can read the member at walkNext, and reading it into the index.
    bool walkable(const GroupCache& cache) const;
    Item walkStep(GroupCache& cache);
    // Finds key in the current group as findMember does, through the cache.
    // Members lie behind the archive's header, so position 0 stands for no item.
    bool lookUp(uint8_t key, Item& item);
    Item find(uint8_t key);
    Item walkTo(GroupCache& cache, uint8_t key);
    // findItem without dispatch, for this class's own operations.
    bool findTyped(uint8_t key, uint8_t type, uint32_t size);
    // After the chain of the current group changed: forgets it at other levels too, where
    // damaged input may have entered the same group again.
    void forgetGroupElsewhere(const GroupCache& cache);
    bool isMemberPosition(uint32_t position) const;

    std::vector<std::unique_ptr<GroupCache>> m_caches;

    // The last level of the path and its cache (null until one exists), set again by every
    // change of the path, so that the inline scalar paths below find them without a search.
    Item* m_top = nullptr;
    GroupCache* m_topCache = nullptr;
    void updateTop();
    // The memory stream, when this object is the binary archive itself (no class overrides the
    // item operations) and so may take the usual scalar read and append inline; appends only
    // in append mode.
    Q7MemoryStream* m_inlineReads = nullptr;
    Q7MemoryStream* m_inlineAppends = nullptr;
    // The cache of the last level when it is current for its group and the stream may be
    // touched inline; null otherwise.
    GroupCache* inlineCache(Q7MemoryStream* memory) const {
        GroupCache* cache = m_topCache;
        if (!memory || !cache || memory->swapsBytes() || cache->group != m_top->position) return nullptr;
        return cache;
    }
    // What the out-of-line paths do first for a read in a group not walked yet.
    void startWalkAt(GroupCache& cache, uint32_t firstMember);
    // The usual look-up of a read, inline: the walk's next member is the item asked for, of
    // its type (and size, unless a group is asked for), its header and extent bytes of data
    // within the written bytes. Takes the walk's step and leaves the stream at the data;
    // returns the member's position. Otherwise returns 0, having changed nothing but the start
    // of the walk that every read makes first, and the general path fails or looks further.
    __attribute__((always_inline)) uint32_t takeNext(uint8_t key, uint8_t type, uint32_t extent) {
        GroupCache* cache = inlineCache(m_inlineReads);
        if (!cache) return 0;
        if (!cache->indexed) startWalkAt(*cache, m_top->size);
        const uint32_t position = cache->walkNext;
        Q7MemoryStream& memory = *m_inlineReads;
        if (position < static_cast<uint64_t>(m_basePosition) + headerSize + itemHeaderSize ||
            static_cast<uint64_t>(position) + itemHeaderSize + extent > memory.length() || cache->incomplete ||
            cache->members == maxGroupMembers)
            return 0;
        const uint8_t* bytes = memory.data() + position;
        uint32_t next;
        uint32_t size;
        std::memcpy(&next, bytes + 2, 4);
        std::memcpy(&size, bytes + 6, 4);
        if (bytes[0] != key || bytes[1] != type || (type != Type::PATH && size != extent) ||
            cache->stamps[key] == cache->stamp)
            return 0;
        ++cache->members;
        // Members usually follow each other: the next one's position, when it is where this
        // item's data ends, is taken from the arithmetic rather than the load of the link, so
        // that the next read need not wait for that load.
        uint32_t following = next;
        if (type != Type::PATH && next == position + itemHeaderSize + extent) {
            following = position + itemHeaderSize + extent;
            asm("" : "+r"(following));
        }
        cache->walkNext = following;
        if (next == 0) cache->last = position;
        cache->stamps[key] = cache->stamp;
        cache->positions[key] = position;
        memory.Q7MemoryStream::seek(position + itemHeaderSize);
        return position;
    }
    template <typename T>
    bool takeNextScalar(uint8_t key, T& value) {
        const uint32_t position = takeNext(key, typeOf<T>(), sizeof(T));
        if (position == 0) return false;
        const uint8_t* data = m_inlineReads->data() + position + itemHeaderSize;
        // A stored byte other than 0 and 1 still means true.
        if constexpr (std::is_same_v<T, bool>) value = *data != 0;
        else std::memcpy(&value, data, sizeof(T));
        m_inlineReads->Q7MemoryStream::seek(position + itemHeaderSize + sizeof(T));
        return true;
    }
    // The usual append in append mode, inline: a new item with its data in the stream's buffer,
    // linked behind the group's last member when that is known without a walk. Returns its
    // position; 0, with nothing changed, when the general append must do it.
    __attribute__((always_inline)) uint32_t appendNext(uint8_t key, uint8_t type, const void* data, uint32_t size) {
        GroupCache* cache = inlineCache(m_inlineAppends);
        if (!cache || cache->indexed || cache->aliased) return 0;
        Q7MemoryStream& memory = *m_inlineAppends;
        Item& group = *m_top;
        const uint32_t position = memory.Q7MemoryStream::size();
        const uint64_t capacity = memory.capacity();
        if (static_cast<uint64_t>(position) + itemHeaderSize + size > capacity) return 0;
        uint32_t field;
        if (group.size == 0) field = group.position + 6;
        else if (cache->last != 0) field = cache->last + 2;
        else return 0;
        if (static_cast<uint64_t>(field) + 4 > capacity) return 0;
        uint8_t* bytes = memory.data();
        // Key, type, a next of 0 and the size, in two stores made in registers: a header put
        // together in memory would be read back before its parts had been stored.
        if constexpr (std::endian::native == std::endian::little) {
            const uint64_t head = uint64_t{key} | uint64_t{type} << 8 | uint64_t{size} << 48;
            const uint16_t tail = static_cast<uint16_t>(size >> 16);
            std::memcpy(bytes + position, &head, 8);
            std::memcpy(bytes + position + 8, &tail, 2);
        } else {
            const uint32_t next = 0;
            bytes[position] = key;
            bytes[position + 1] = type;
            std::memcpy(bytes + position + 2, &next, 4);
            std::memcpy(bytes + position + 6, &size, 4);
        }
        archive_data::copy(bytes + position + itemHeaderSize, data, size);
        std::memcpy(bytes + field, &position, 4);
        // The stream ends behind the item and stands behind the link, as after any append.
        memory.Q7MemoryStream::seek(position);
        memory.Q7MemoryStream::advance(itemHeaderSize + size);
        memory.Q7MemoryStream::seek(field + 4);
        if (group.size == 0) group.size = position;
        cache->last = position;
        return position;
    }
    template <typename T>
    bool appendScalar(uint8_t key, T value) {
        return appendNext(key, typeOf<T>(), &value, sizeof(T)) != 0;
    }

    // The stream when it is a Q7MemoryStream itself: headers and values are then read and
    // written straight in its buffer, the same bytes without a virtual call for each of them.
    Q7MemoryStream* m_memory = nullptr;
    void seekStream(uint32_t position) const;
    uint32_t streamSize() const;
    void readStream(void* data, uint32_t count) const;
    void writeStream(const void* data, uint32_t count);

    // The same read: headerAt is inlined into this file's hot paths, readItemHeader serves
    // the scanner's file.
    Item readItemHeader(uint32_t position) const;
    Item headerAt(uint32_t position) const;
    void writeItemHeader(const Item& item);
    // Appends a new item with its data (size bytes in stored order) and links it.
    Item appendItem(uint8_t key, uint8_t type, const void* data, uint32_t size);
    void rewriteLink(uint32_t fieldPosition, uint32_t target);
    void checkMemberPosition(uint32_t position) const;
    void checkDataExtent(const Item& item, uint32_t size) const;
    uint32_t maxItems() const;
    Item lastMember(const Item& group) const;
    bool findMember(const Item& group, uint8_t key, Item& member) const;
    Item findOrCreateGroup(uint8_t key, bool lookUp);
    void unlinkMember(const Item& member);
    bool overwriteOrBegin(uint8_t key, uint8_t type, uint32_t size, bool lookUp, Item& appended);
    void putValue(uint8_t key, uint8_t type, const void* value, bool lookUp);
    uint32_t readCount();
    void readElements(uint8_t type, void* data, uint32_t count);
    void writeElements(uint8_t type, const void* data, uint32_t count);
};

}  // namespace Morv

#include "Q7Foundation/Q7ArchiveLists.h"
