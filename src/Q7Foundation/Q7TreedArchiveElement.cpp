/*
 * Implements one node of a keyed tree, holding a key, a name and a value in a variant, together
 * with the memory such nodes live in. Nodes come singly from the heap or, through Blocks, packed
 * into shared blocks; a hidden pointer in front of the node tells which, so both kinds can sit in
 * one child list and be deleted alike. A block is freed once Blocks has retired it and its last
 * node is destroyed, so nodes may outlive the Blocks that made them. Children are looked up by
 * key, by scanning short lists and through a 256-slot table once a list has grown, and whatever
 * changes a key or the list must keep that table true. For output a node writes its own XML start
 * and end tags.
 */
#include "Q7Foundation/Q7TreedArchiveElement.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <mutex>
#include <new>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define Q7_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define Q7_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
// Without the address checker the macros still evaluate their arguments, so variables used only
// for poisoning do not become unused.
#define Q7_POISON(address, size) ((void)(address), (void)(size))
#define Q7_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7ArchiveTypes.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Utf8.h"
#include "Q7Foundation/Q7XmlArchiveKeywords.h"

namespace Morv {

// ---------------------------------------------------------------------------------------
// Memory

namespace {
// A block's count starts this high, so that elements destroyed while it is still being filled
// never bring it to zero; on retiring, the blocks take back what they did not make.
constexpr uint32_t blockBias = 1u << 30;
}  // namespace

// The head of every block: the elements in it that are not destroyed yet, plus the bias while
// the blocks still fill it.
struct Q7TreedArchiveElement::Blocks::Block {
    std::atomic<uint32_t> live{blockBias};
    // Kept because the whole block must be unpoisoned before it is freed, and by then only the
    // block itself is at hand.
    std::size_t size = 0;
};

namespace {

// In front of every element: the block it was made in, or null for the heap. It keeps the
// element's alignment.
constexpr std::size_t headSize = alignof(std::max_align_t);
constexpr std::size_t firstBlockSize = std::size_t{4} << 10;
constexpr std::size_t largestBlockSize = std::size_t{64} << 10;

constexpr std::size_t roundedUp(std::size_t size) {
    // Rounds up to a multiple of headSize, which works because an alignment is a power of two:
    // with a headSize of 16, 20 becomes (20 + 15) & ~15 = 32.
    return (size + headSize - 1) & ~(headSize - 1);
}

// A destroyed element's memory stays its block's until the block's last element goes; it is
// only marked free for the address checker.
void markFree(void* element, std::size_t size) {
    // The head is poisoned along with the element, so blockOf must be read before this is called.
    Q7_POISON(static_cast<char*>(element) - headSize, headSize + roundedUp(size));
}

}  // namespace

Q7TreedArchiveElement::Blocks::~Blocks() {
    // Gives up only the bias. Elements still alive keep the last block, and the last of them to go
    // frees it.
    retire();
}

Q7TreedArchiveElement::Blocks::Block*& Q7TreedArchiveElement::Blocks::blockOf(void* memory) {
    return *reinterpret_cast<Block**>(static_cast<char*>(memory) - headSize);
}

void Q7TreedArchiveElement::Blocks::drop(Block* block, uint32_t count) noexcept {
    // fetch_sub returns the count before the subtraction, so equality means that this call took
    // the last of it. The acquire-release order lets the thread that frees the block see what
    // other threads did to its elements before they dropped them.
    if (block->live.fetch_sub(count, std::memory_order_acq_rel) != count) return;
    const std::size_t size = block->size;
    Q7_UNPOISON(block, size);
    // Unsized: clang declares the sized form only with -fsized-deallocation.
    ::operator delete(block);
}

void Q7TreedArchiveElement::Blocks::retire() {
    // Turns the biased count into the true one. With 3 elements made and 1 already destroyed, live
    // is blockBias - 1; taking off blockBias - 3 leaves 2. If all of them are gone already, this
    // drop reaches zero and frees the block.
    if (m_block) drop(std::exchange(m_block, nullptr), blockBias - m_made);
}

void* Q7TreedArchiveElement::Blocks::allocate(std::size_t size) {
    // Space for the head and the rounded element: with a headSize of 16, a size of 100 takes 16 +
    // 112 = 128 bytes.
    const std::size_t room = headSize + roundedUp(size);
    // A request above 16 KiB, a quarter of the largest block, gets its own heap memory with a null
    // head, so it is later deleted without touching a block count.
    if (room > largestBlockSize / 4) return Q7TreedArchiveElement::operator new(size);
    if (static_cast<std::size_t>(m_end - m_free) < room) {
        // The unused tail of the old block is given up. It must be retired before m_block is
        // overwritten, or its bias would never come off and the block would never be freed.
        retire();
        // Block sizes double from one block to the next, held between 4 KiB and 64 KiB, so a small
        // tree costs little and a large one needs few allocations.
        m_nextSize = std::clamp(m_nextSize * 2, firstBlockSize, largestBlockSize);
        char* memory = static_cast<char*>(::operator new(m_nextSize));
        m_block = new (memory) Block;
        m_block->size = m_nextSize;
        // The block's own header is rounded up as well, so the first head, and with it the
        // elements that follow, starts aligned.
        m_free = memory + roundedUp(sizeof(Block));
        m_end = memory + m_nextSize;
        m_made = 0;
        // The free part stays poisoned until it is handed out piece by piece, so the address
        // checker reports a write past the last element made.
        Q7_POISON(m_free, static_cast<std::size_t>(m_end - m_free));
    }
    void* element = m_free + headSize;
    Q7_UNPOISON(m_free, room);
    m_free += room;
    ++m_made;
    // Written only after the room is unpoisoned, since the head lies inside it.
    blockOf(element) = m_block;
    return element;
}

std::unique_ptr<Q7TreedArchiveElement> Q7TreedArchiveElement::Blocks::make() {
    // The element is made in a block, yet the plain unique_ptr can delete it: operator delete
    // finds the block through the head.
    return std::unique_ptr<Q7TreedArchiveElement>(new (*this) Q7TreedArchiveElement());
}

void* Q7TreedArchiveElement::operator new(std::size_t size) {
    void* element = static_cast<char*>(::operator new(headSize + size)) + headSize;
    // The null head marks heap memory. Operator delete and destroyChildren both rely on it, so
    // memory for an element must not come from an allocation that leaves the head unset.
    Blocks::blockOf(element) = nullptr;
    return element;
}

void* Q7TreedArchiveElement::operator new(std::size_t size, Blocks& blocks) {
    return blocks.allocate(size);
}

void Q7TreedArchiveElement::operator delete(void* memory, std::size_t size) noexcept {
    if (!memory) return;
    // Read before markFree, which poisons the head.
    Blocks::Block* block = Blocks::blockOf(memory);
    char* head = static_cast<char*>(memory) - headSize;
    if (!block) {
        ::operator delete(head);
        return;
    }
    markFree(memory, size);
    Blocks::drop(block, 1);
}

// Only a constructor that throws comes here.
void Q7TreedArchiveElement::operator delete(void* memory, Blocks&) noexcept {
    // The failed element stays counted in m_made, so dropping one here keeps the sum right when
    // the block retires. Its room in the block is not used again.
    if (Blocks::Block* block = Blocks::blockOf(memory)) Blocks::drop(block, 1);
    else ::operator delete(static_cast<char*>(memory) - headSize);
}

Q7TreedArchiveElement::Q7TreedArchiveElement() = default;

Q7TreedArchiveElement::~Q7TreedArchiveElement() {
    destroyChildren();
}

void Q7TreedArchiveElement::destroyChildren() noexcept {
    // Siblings made together share a block: one count for the lot instead of an atomic step
    // per element.
    Blocks::Block* run = nullptr;
    // Elements destroyed but not yet taken off the block's count. While they are outstanding the
    // block cannot be freed, even if descendants of a child live in the same block and drop their
    // own counts during its destructor.
    uint32_t inRun = 0;
    for (auto& owned : m_children) {
        Q7TreedArchiveElement* child = owned.release();
        // The head has to be read while the child is alive, because markFree poisons it below.
        Blocks::Block* block = child ? Blocks::blockOf(child) : nullptr;
        if (!block) {
            delete child;
            continue;
        }
        // Only elements of exactly this class are made in blocks.
        child->~Q7TreedArchiveElement();
        markFree(child, sizeof *child);
        // A change of block settles the run before it. Children from blocks A, A, B give one drop
        // of 2 for A and, after the loop, one of 1 for B. Heap children in between do not end a
        // run.
        if (block != run) {
            if (run) Blocks::drop(run, inRun);
            run = block;
            inRun = 0;
        }
        ++inRun;
    }
    if (run) Blocks::drop(run, inRun);
    // The pointers were released above, so clearing the list deletes nothing a second time.
    m_children.clear();
}

Q7Object* Q7TreedArchiveElement::clone() const {
    // The caller owns the copy and has to delete it.
    return cloneTree().release();
}

std::unique_ptr<Q7TreedArchiveElement> Q7TreedArchiveElement::cloneTree() const {
    auto copy = std::make_unique<Q7TreedArchiveElement>();
    // assign copies only the element itself; the recursion brings the children, and appendChild
    // links each copy to its new parent instead of the old one.
    copy->assign(*this);
    for (const auto& child : m_children) copy->appendChild(child->cloneTree());
    return copy;
}

void Q7TreedArchiveElement::assign(const Q7TreedArchiveElement& other) {
    storeKey(other.m_key);
    m_type = other.m_type;
    m_isString = other.m_isString;
    m_isArray = other.m_isArray;
    m_count = other.m_count;
    m_dataSize = other.m_dataSize;
    m_name = other.m_name;
    // Decided before the type is looked at: a string element holds text whatever its type code
    // says, so reading it as a scalar of that type would fail.
    if (m_isString) {
        m_value = other.toString();
        return;
    }
    archive_types::visitScalar(
        m_type,
        [&](auto scalar) {
            using T = typename decltype(scalar)::type;
            setValue(m_key, other.template scalar<T>(), m_name);
        },
        [&] {
            // A group keeps its own value.
            if (m_type == Q7Archive::Type::BINARY) m_value = other.toString();
        });
}

void Q7TreedArchiveElement::clear() {
    m_parent = nullptr;
    removeAllChildren();
    // m_owner is still set here, so clearing a child inside an indexed parent rebuilds that
    // parent's table, and the child is then listed under key 0.
    storeKey(0);
    m_type = 0;
    m_isString = false;
    m_isArray = false;
    m_dataSize = 0;
}

void Q7TreedArchiveElement::removeAllChildren() {
    // Dropped first: the children's keys go to zero as they are cleared.
    m_firstOfKey.reset();
    // Each child is cleared before it goes, so that its own descendants go first.
    for (auto& child : m_children) child->clear();
    destroyChildren();
}

bool Q7TreedArchiveElement::removeChild(uint8_t key) {
    const auto it = std::find_if(m_children.begin(), m_children.end(),
                                 [key](const auto& child) { return child->m_key == key; });
    if (it == m_children.end()) return false;
    // Destroys the child and moves the later ones down by one place, which makes their positions
    // in the key table stale. Only the first child with the key goes; a second one with the same
    // key is then the one found.
    m_children.erase(it);
    if (m_firstOfKey) indexKeys();
    return true;
}

// ---------------------------------------------------------------------------------------
// Values

template <typename T>
void Q7TreedArchiveElement::setScalar(uint8_t key, T value, uint8_t type, const Q7String& name) {
    storeKey(key);
    // The variant remembers exactly T, and the readers ask for exactly that type: a value set as
    // int32_t can be read by toInt32 but makes toInt64 throw. T and type must therefore agree, as
    // they do in the setters below.
    m_value = value;
    m_type = type;
    m_dataSize = Q7Archive::widthOf(type);
    m_isString = false;
    m_isArray = false;
    m_name = name;
}

void Q7TreedArchiveElement::setValue(uint8_t key, bool value, const Q7String& name) {
    setScalar(key, value, Q7Archive::Type::BOOL, name);
}
void Q7TreedArchiveElement::setValue(uint8_t key, int8_t value, const Q7String& name) {
    setScalar(key, value, Q7Archive::Type::INT8, name);
}
void Q7TreedArchiveElement::setValue(uint8_t key, uint8_t value, const Q7String& name) {
    setScalar(key, value, Q7Archive::Type::UINT8, name);
}
void Q7TreedArchiveElement::setValue(uint8_t key, int16_t value, const Q7String& name) {
    setScalar(key, value, Q7Archive::Type::INT16, name);
}
void Q7TreedArchiveElement::setValue(uint8_t key, uint16_t value, const Q7String& name) {
    setScalar(key, value, Q7Archive::Type::UINT16, name);
}
void Q7TreedArchiveElement::setValue(uint8_t key, int32_t value, const Q7String& name) {
    setScalar(key, value, Q7Archive::Type::INT32, name);
}
void Q7TreedArchiveElement::setValue(uint8_t key, uint32_t value, const Q7String& name) {
    setScalar(key, value, Q7Archive::Type::UINT32, name);
}
void Q7TreedArchiveElement::setValue(uint8_t key, int64_t value, const Q7String& name) {
    setScalar(key, value, Q7Archive::Type::INT64, name);
}
void Q7TreedArchiveElement::setValue(uint8_t key, uint64_t value, const Q7String& name) {
    setScalar(key, value, Q7Archive::Type::UINT64, name);
}
void Q7TreedArchiveElement::setValue(uint8_t key, float value, const Q7String& name) {
    setScalar(key, value, Q7Archive::Type::FLOAT32, name);
}
void Q7TreedArchiveElement::setValue(uint8_t key, double value, const Q7String& name) {
    setScalar(key, value, Q7Archive::Type::FLOAT64, name);
}

void Q7TreedArchiveElement::setValue(uint8_t key, Q7String text, uint8_t type, bool isString, uint32_t dataSize,
                                     const Q7String& name) {
    storeKey(key);
    // Here the type code and the data size come from the caller, since neither can be told from
    // the text.
    m_value = std::move(text);
    m_type = type;
    m_isString = isString;
    m_dataSize = dataSize;
    m_name = name;
}

template <typename T>
T Q7TreedArchiveElement::as(const char16_t* where) const {
    // No conversion takes place, not even a widening one; where names the calling method in the
    // exception.
    if (const T* value = boost::get<T>(&m_value)) return *value;
    throw Q7BadCastException(where);
}

void Q7TreedArchiveElement::failScalar() const {
    // The message ends in the title of the element's type, or in Unknown when the code has no row
    // in the table.
    const archive_types::TypeRow* row = archive_types::typeRow(m_type);
    throw Q7BadCastException(Q7String(u"Q7TreedArchiveElement::to") + Q7String(row ? row->title : u"Unknown"));
}

bool Q7TreedArchiveElement::toBool() const {
    return as<bool>(u"Q7TreedArchiveElement::toBool");
}
int8_t Q7TreedArchiveElement::toInt8() const {
    return as<int8_t>(u"Q7TreedArchiveElement::toInt8");
}
uint8_t Q7TreedArchiveElement::toUint8() const {
    return as<uint8_t>(u"Q7TreedArchiveElement::toUint8");
}
int16_t Q7TreedArchiveElement::toInt16() const {
    return as<int16_t>(u"Q7TreedArchiveElement::toInt16");
}
uint16_t Q7TreedArchiveElement::toUint16() const {
    return as<uint16_t>(u"Q7TreedArchiveElement::toUint16");
}
int32_t Q7TreedArchiveElement::toInt32() const {
    return as<int32_t>(u"Q7TreedArchiveElement::toInt32");
}
uint32_t Q7TreedArchiveElement::toUint32() const {
    return as<uint32_t>(u"Q7TreedArchiveElement::toUint32");
}
int64_t Q7TreedArchiveElement::toInt64() const {
    return as<int64_t>(u"Q7TreedArchiveElement::toInt64");
}
uint64_t Q7TreedArchiveElement::toUint64() const {
    return as<uint64_t>(u"Q7TreedArchiveElement::toUint64");
}
float Q7TreedArchiveElement::toFloat32() const {
    return as<float>(u"Q7TreedArchiveElement::toFloat32");
}
double Q7TreedArchiveElement::toFloat64() const {
    return as<double>(u"Q7TreedArchiveElement::toFloat64");
}
Q7String Q7TreedArchiveElement::toString() const {
    // Returns only text that is held as text; a number is not formatted but throws.
    if (const Q7String* text = boost::get<Q7String>(&m_value)) return *text;
    throw Q7BadCastException(u"Q7TreedArchiveElement::toString");
}

// ---------------------------------------------------------------------------------------
// Type names and tags

const Q7String& Q7TreedArchiveElement::typeName(uint8_t type) {
    // Built once, on the first call, and indexed by type code. References handed out stay valid
    // because the strings are static.
    static const std::array<Q7String, archive_types::typeCount> names = [] {
        std::array<Q7String, archive_types::typeCount> words;
        for (uint32_t code = 0; code < words.size(); ++code) {
            const std::string_view word = archive_types::typeRows[code].word;
            words[code] = Q7String(std::u16string(word.begin(), word.end()));
        }
        return words;
    }();
    static const Q7String unknown;
    // A code past the table gives a shared default string instead of reading beyond the array.
    return type < names.size() ? names[type] : unknown;
}

const Q7String& Q7TreedArchiveElement::typeName() const {
    return typeName(m_type);
}

const Q7String& Q7TreedArchiveElement::tagTypeName() const {
    static const Q7String array(u"array");
    static const Q7String string(u"string");
    // The array flag wins over the string flag, so an element with both set is tagged as an array.
    if (m_isArray) return array;
    if (m_isString) return string;
    return typeName();
}

Q7String Q7TreedArchiveElement::tagText(bool open) const {
    std::string bytes;
    // The tag is built in UTF-8 by appendTag and decoded back, so both forms come from the same
    // rules.
    appendTag(bytes, open);
    Q7String text;
    text.decode(bytes.data(), static_cast<uint32_t>(bytes.size()), *utf8Locale);
    return text;
}

namespace {

// Elements are read back by key, never by name, so a character that would end or change an XML
// name (white space, "/", ">", "?", a zero, a leading "!") is written as "_": a record whose
// member names hold a blank ("Added Value") still saves as text the reader takes back.
bool endsXmlName(char16_t c, size_t index) {
    // The "!" counts only in first place: "!a" becomes "_a", while "a!b" stays as it is.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'/' || c == u'>' || c == u'?' || c == 0 ||
           (index == 0 && c == u'!');
}

std::string utf8Of(const Q7String& text) {
    std::string bytes;
    utf8EncodeUnits(text.c_str(), text.length(), bytes);
    return bytes;
}

// The constant parts of a start tag in UTF-8, made once.
struct TagWords {
    TagWords() {
        for (uint8_t type = 0; type < typeTexts.size(); ++type)
            typeTexts[type] = utf8Of(Q7TreedArchiveElement::typeName(type));
        array = utf8Of(Q7String(u"array"));
        string = utf8Of(Q7String(u"string"));
        node = utf8Of(xmlKeywordNode);
        // The type piece opens its quote; the key and dataSize pieces begin with the quote that
        // closes the value before them. They fit only in the order in which appendTag joins them,
        // and its final "> closes the last value.
        type = " " + utf8Of(xmlKeywordType) + "=\"";
        key = "\" " + utf8Of(xmlKeywordKey) + "=\"";
        dataSize = "\" " + utf8Of(xmlKeywordDataSize) + "=\"";
    }
    std::array<std::string, Q7Archive::Type::BINARY + 1> typeTexts;
    std::string array, string, node, type, key, dataSize;
};

const TagWords& tagWords() {
    // Built on the first tag written and shared from then on, so a tag costs appends instead of
    // conversions.
    static const TagWords words;
    return words;
}

}  // namespace

Q7String Q7TreedArchiveElement::tagName() const {
    if (m_name.isEmpty()) return xmlKeywordNode;
    std::u16string name = m_name.str();
    // Replaces unit by unit, so the length stays the same: "a/b" becomes "a_b". The stored name is
    // left as it was.
    for (size_t i = 0; i < name.size(); ++i)
        if (endsXmlName(name[i], i)) name[i] = u'_';
    return Q7String(name);
}

void Q7TreedArchiveElement::appendTag(std::string& out, bool open) const {
    const TagWords& words = tagWords();
    out += open ? "<" : "</";
    if (m_name.isEmpty()) {
        out += words.node;
    } else {
        const std::u16string& name = m_name.str();
        for (size_t i = 0; i < name.size(); ++i) {
            const char16_t c = name[i];
            // Must follow the same rule as tagName, and the start and end tags must both pass
            // through here, or the two would not match.
            if (endsXmlName(c, i)) out += '_';
            else if (c < 0x80) out += static_cast<char>(c);
            else utf8EncodeUnits(&c, 1, out);
        }
    }
    // An end tag carries the name alone.
    if (!open) {
        out += '>';
        return;
    }
    // Large enough for both numbers written, so the result of to_chars needs no check: a key has
    // at most 3 digits, and a signed 32-bit size at most 11 characters, as in -2147483648.
    char digits[16];
    const auto number = [&](int64_t value) {
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        out.append(digits, result.ptr);
    };
    out += words.type;
    // A binary element keeps its own type word even when it is flagged as an array or a string. A
    // code beyond the table writes an empty type.
    if (m_type == Q7Archive::Type::BINARY || (!m_isArray && !m_isString))
        out += m_type < words.typeTexts.size() ? words.typeTexts[m_type] : std::string();
    else
        out += m_isArray ? words.array : words.string;
    out += words.key;
    number(m_key);
    if (m_type == Q7Archive::Type::BINARY) {
        // Printed as a signed decimal, which the reader's unsigned conversion takes back.
        out += words.dataSize;
        // A size of 4294967295, for example, is written as -1.
        number(static_cast<int32_t>(m_dataSize));
    }
    out += "\">";
}

// ---------------------------------------------------------------------------------------
// Children

void Q7TreedArchiveElement::storeKey(uint8_t key) {
    // An unchanged key returns early, which spares the owner a full rebuild of its table.
    if (key == m_key) return;
    m_key = key;
    // Changing a key can alter which child comes first under both the old and the new key, so the
    // owner's table is rebuilt as a whole.
    if (m_owner && m_owner->m_firstOfKey) m_owner->indexKeys();
}

void Q7TreedArchiveElement::indexKeys() {
    if (!m_firstOfKey) m_firstOfKey = std::make_unique_for_overwrite<uint32_t[]>(256);
    // The array is allocated uninitialized and reused on later rebuilds, so all 256 slots, one per
    // possible key, are reset first.
    std::fill_n(m_firstOfKey.get(), 256, noChild);
    // Runs backwards so that the earliest child is written last and wins. For keys 3, 7, 3, slot 3
    // first gets 2 and then 0, and slot 7 gets 1.
    for (size_t i = m_children.size(); i-- > 0;) m_firstOfKey[m_children[i]->m_key] = static_cast<uint32_t>(i);
}

Q7TreedArchiveElement* Q7TreedArchiveElement::firstChild(uint8_t key) const {
    // Both ways give the same answer, the earliest child with the key or null; the table only
    // saves the scan.
    if (m_firstOfKey) {
        const uint32_t at = m_firstOfKey[key];
        return at == noChild ? nullptr : m_children[at].get();
    }
    for (const auto& child : m_children)
        if (child->m_key == key) return child.get();
    return nullptr;
}

Q7TreedArchiveElement* Q7TreedArchiveElement::firstGroup(uint8_t key) const {
    // No child before the first with the key can match.
    size_t from = 0;
    if (m_firstOfKey) {
        from = m_firstOfKey[key];
        if (from == noChild) return nullptr;
    }
    for (size_t i = from; i < m_children.size(); ++i) {
        const Q7TreedArchiveElement& child = *m_children[i];
        // Children may share a key, so the first match need not be a group: with a number and then
        // a group under key 3, firstChild returns the number and this returns the group.
        if (child.m_key == key && child.m_type == Q7Archive::Type::PATH) return m_children[i].get();
    }
    return nullptr;
}

Q7TreedArchiveElement* Q7TreedArchiveElement::firstChild(const Q7String& name) const {
    // Names have no table, so this is a scan. It compares the stored name, not the form with
    // replaced characters that goes into a tag.
    for (const auto& child : m_children)
        if (child->m_name == name) return child.get();
    return nullptr;
}

Q7TreedArchiveElement* Q7TreedArchiveElement::appendChild(std::unique_ptr<Q7TreedArchiveElement> child) {
    child->m_parent = this;
    // m_owner lets storeKey find the table that lists this child. Unlike m_parent, it is taken
    // back when the child leaves through takeChildren.
    child->m_owner = this;
    // A group's first child brings room for a few more: records hold a handful of members,
    // which then take one allocation instead of one per doubling.
    if (m_children.empty()) m_children.reserve(firstChildrenRoom);
    m_children.push_back(std::move(child));
    // Stays valid when the list grows, since the vector moves only the owning pointers and not the
    // elements.
    Q7TreedArchiveElement* added = m_children.back().get();
    if (m_firstOfKey) {
        uint32_t& first = m_firstOfKey[added->m_key];
        // Only an empty slot is filled, so an earlier child with the same key remains the one
        // found, and appending needs no rebuild.
        if (first == noChild) first = static_cast<uint32_t>(m_children.size() - 1);
    } else if (m_children.size() >= indexedChildren) {
        // The table is first made when the list reaches indexedChildren; shorter lists are scanned
        // and do without its memory.
        indexKeys();
    }
    return added;
}

Q7TreedArchiveElement::Children Q7TreedArchiveElement::takeChildren() {
    Children taken;
    taken.swap(m_children);
    // The positions in the table refer to the list just given away and would point past the end of
    // the empty one.
    m_firstOfKey.reset();
    // Without this, a later key change on a taken child would still reach into the element it came
    // from. The caller now owns the children.
    for (const auto& child : taken) child->m_owner = nullptr;
    return taken;
}

}  // namespace Morv
