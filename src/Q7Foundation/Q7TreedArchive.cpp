#include "Q7Foundation/Q7TreedArchive.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "Q7Foundation/Q7ArchiveTypes.h"
#include "Q7Foundation/Q7Base64.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7Utf8.h"

namespace Morv {

namespace {

const char16_t* const findWhere = u"Q7TreedArchive::findItem()";
const char16_t* const arrayWhere = u"read...Array";

// A list above this many elements is grouped into sub-groups of groupSize when it is read.
constexpr uint32_t flatListLimit = archive_lists::flatLimit;
constexpr uint32_t groupSize = 255;
constexpr uint32_t twoLevelListLimit = archive_lists::twoLevelLimit;

[[noreturn]] void fail(const char16_t* where, int32_t code) {
    throw Q7Exception(where, code);
}

Q7String nameText(Q7Archive::Name name) {
    return Q7String(name.data(), static_cast<uint32_t>(name.size()));
}

template <typename T>
T load(const void* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

template <typename T>
void store(void* data, T value) {
    std::memcpy(data, &value, sizeof value);
}

// Gives element the scalar at data, read as the type code says.
void assignScalar(Q7TreedArchiveElement& element, uint8_t key, uint8_t type, const void* data, const Q7String& name) {
    archive_types::visitScalar(
        type,
        [&](auto scalar) {
            using T = typename decltype(scalar)::type;
            // A bool arrives as its stored byte; any value other than 0 is true.
            if constexpr (std::is_same_v<T, bool>) element.setValue(key, load<uint8_t>(data) != 0, name);
            else element.setValue(key, load<T>(data), name);
        },
        [] { fail(findWhere, Q7Archive::WrongType); });
}

// Copies the element's value, which holds the alternative of its type, to data.
void storeScalar(const Q7TreedArchiveElement& element, void* data) {
    archive_types::visitScalar(
        element.type(),
        [&](auto scalar) {
            using T = typename decltype(scalar)::type;
            store(data, element.template scalar<T>());
        },
        [] { fail(findWhere, Q7Archive::WrongType); });
}

bool describe(const Q7TreedArchiveElement* element, uint8_t* type, uint32_t* size) {
    if (!element) return false;
    if (type) *type = element->type();
    if (size) *size = element->dataSize();
    return true;
}

// The item record's position fields mean nothing in a tree and stay as they were.
bool describe(const Q7TreedArchiveElement* element, Q7Archive::Item& item) {
    if (!element) return false;
    item.key = element->key();
    item.type = element->type();
    item.size = element->dataSize();
    return true;
}

// Objects nest no deeper than the text form can hold (its document element is one level, an
// object's members one more): a record that holds its own kind, or a tree built deeper than
// that, would recurse until the stack ends. An object is entered at most this deep.
constexpr uint32_t maxObjectDepth = Q7Archive::maxNesting - 2;

void checkNesting(const Q7TreedArchiveElement* object, uint32_t below, const char16_t* where) {
    uint32_t depth = below;
    for (; object->parent(); object = object->parent())
        if (++depth > maxObjectDepth) fail(where, Q7Archive::Corrupt);
}

bool isScalarType(uint8_t type) {
    return type >= Q7Archive::Type::BOOL && type <= Q7Archive::Type::FLOAT64;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The parser base

Q7TreedArchiveParser::Q7TreedArchiveParser() = default;

Q7TreedArchiveParser::~Q7TreedArchiveParser() = default;

// ---------------------------------------------------------------------------------------
// Construction and lifetime

Q7TreedArchive::Q7TreedArchive(Q7TreedArchiveParser* parser, bool ownsParser, const Q7String& arrayNameSuffix)
    : m_parser(parser),
      m_ownsParser(ownsParser),
      m_root(std::make_unique<Q7TreedArchiveElement>()),
      m_current(m_root.get()),
      m_arrayNameSuffix(arrayNameSuffix) {
    m_path.push_back(Item{});
    m_parser->setDelegate(this);
}

Q7TreedArchive::~Q7TreedArchive() {
    try {
        if (std::uncaught_exceptions() <= m_exceptionsAtOpen) saveIfWriting();
    } catch (...) {
        // Nothing can report it from here; the stream holds what was written before the failure.
    }
    if (m_ownsParser) {
        delete m_parser;
    } else if (m_parser->delegate() == this) {
        // The caller's parser outlives this archive and must not call into it afterwards.
        m_parser->setDelegate(nullptr);
    }
}

void Q7TreedArchive::saveIfWriting() {
    if (m_writing && m_stream) m_parser->save(*m_stream, *m_root);
}

void Q7TreedArchive::open(Q7Stream& stream, bool forWriting) {
    Q7TreedArchiveElement& root = *m_root;
    root.setValue(0, Q7String(), Type::PATH, false, 0, Q7String());
    m_path.clear();
    m_path.push_back(Item{});
    m_current = m_root.get();
    m_stream = &stream;
    m_basePosition = stream.position();
    m_exceptionsAtOpen = std::uncaught_exceptions();
    if (forWriting) return;
    if (!m_parser->parse(stream, root)) throw Q7Exception(m_parser->lastResult(), 8);
    m_current = m_root.get();
}

void Q7TreedArchive::close() {
    saveIfWriting();
    m_root->clear();
    m_current = m_root.get();
    m_path.resize(1);
    Q7Archive::close();
}

void Q7TreedArchive::elementParsed(Q7TreedArchiveElement& parent, std::unique_ptr<Q7TreedArchiveElement> element) {
    parent.appendChild(std::move(element));
}

void Q7TreedArchive::elementEnded(Q7TreedArchiveElement&, Q7TreedArchiveElement&) {}

bool Q7TreedArchive::isTreeArchive() const {
    return true;
}

// ---------------------------------------------------------------------------------------
// Groups and paths

void Q7TreedArchive::enter(Q7TreedArchiveElement* element) {
    Item entry;
    entry.key = element->key();
    m_path.push_back(entry);
    m_current = element;
}

Q7TreedArchiveElement* Q7TreedArchive::appendGroup(uint8_t key) {
    auto group = std::make_unique<Q7TreedArchiveElement>();
    group->setKey(key);
    return m_current->appendChild(std::move(group));
}

Q7String Q7TreedArchive::arrayName(Name name) const {
    return nameText(name) + m_arrayNameSuffix;
}

Q7TreedArchiveElement* Q7TreedArchive::childOfType(uint8_t key, uint8_t type) const {
    Q7TreedArchiveElement* child = m_current->firstChild(key);
    if (child && child->type() != type) fail(findWhere, WrongType);
    return child;
}

void Q7TreedArchive::createGroup(uint8_t key) {
    appendGroup(key);
}

void Q7TreedArchive::createSubGroup(uint8_t key) {
    appendGroup(key);
}

void Q7TreedArchive::createArrayGroup(uint8_t key) {
    appendGroup(key)->setArray(true);
}

void Q7TreedArchive::pathInto(uint8_t key) {
    Q7TreedArchiveElement* group = m_current->firstGroup(key);
    if (!group) fail(u"Q7TreedArchive::pathInto", PathNotFound);
    enter(group);
}

void Q7TreedArchive::pathInto(Name name) {
    for (const auto& child : m_current->children()) {
        if (child->type() == Type::PATH && child->name().str() == name) {
            enter(child.get());
            return;
        }
    }
    fail(u"Q7TreedArchive::pathInto", PathNotFound);
}

void Q7TreedArchive::pathOut() {
    if (m_path.size() < 2) return;
    m_path.pop_back();
    // The root has no parent; the binary archive's own helpers may have pushed an entry
    // without entering an element.
    if (m_current->parent()) m_current = m_current->parent();
}

void Q7TreedArchive::pathFromRoot(const std::vector<uint8_t>& keys) {
    m_current = m_root.get();
    m_path.resize(1);
    for (uint8_t key : keys) {
        if (!m_current->firstChild(key)) appendGroup(key);
        pathInto(key);
    }
}

// ---------------------------------------------------------------------------------------
// Look-up

bool Q7TreedArchive::findItem(uint8_t key, uint8_t type, uint32_t) {
    return childOfType(key, type) != nullptr;
}

bool Q7TreedArchive::itemInfo(uint8_t key, uint8_t* type, uint32_t* size) {
    return describe(m_current->firstChild(key), type, size);
}

bool Q7TreedArchive::itemInfo(Name name, uint8_t* type, uint32_t* size) {
    return describe(m_current->firstChild(nameText(name)), type, size);
}

bool Q7TreedArchive::findItemRaw(uint8_t key, Item& item) {
    return describe(m_current->firstChild(key), item);
}

bool Q7TreedArchive::findItemRaw(Name name, Item& item) {
    return describe(m_current->firstChild(nameText(name)), item);
}

uint32_t Q7TreedArchive::readDataSize(uint8_t key, Name) {
    const Q7TreedArchiveElement* child = m_current->firstChild(key);
    if (!child) fail(u"Q7TreedArchive::readDataSize()", MissingItem);
    return child->dataSize();
}

uint32_t Q7TreedArchive::readDataPosition(uint8_t) {
    fail(u"Q7TreedArchive::readDataPosition(uint8 key) not supported", Corrupt);
}

uint32_t Q7TreedArchive::readArrayCount(uint8_t key, Name) {
    const Q7TreedArchiveElement* group = childOfType(key, Type::PATH);
    if (!group) fail(u"readArrayCount", MissingItem);
    // The count of a parsed group is the number of its child nodes in the text, so it never
    // exceeds what the input holds; stored count items go through refuseCountBeyondGroup.
    return group->count();
}

const char16_t* const countWhere = u"Q7TreedArchive::readArrayCount(), the archive may be corrupt";

// Every element of a list is at least one element of the tree below its group (the elements
// themselves, or the sub-groups and elements of a nested list), so a stored count beyond what
// lies below the group is damage.
void Q7TreedArchive::refuseCountBeyondGroup(uint8_t key, uint32_t count) {
    const Q7TreedArchiveElement* group = childOfType(key, Type::PATH);
    if (!group) fail(countWhere, Corrupt);
    if (count <= group->children().size()) return;
    uint64_t below = 0;
    std::vector<const Q7TreedArchiveElement*> pending{group};
    while (!pending.empty() && below < count) {
        const Q7TreedArchiveElement* element = pending.back();
        pending.pop_back();
        for (const auto& child : element->children()) {
            if (element == group && child->key() == 1 && child->type() != Type::PATH) continue;
            ++below;
            pending.push_back(child.get());
        }
    }
    if (below < count) fail(countWhere, Corrupt);
}

uint32_t Q7TreedArchive::readArrayDataPosition(uint8_t) {
    fail(u"Q7TreedArchive::readArrayDataPosition(uint8 key) is not supported!!", Corrupt);
}

void Q7TreedArchive::reserveValues(uint8_t, uint8_t, uint32_t) {
    fail(u"Q7TreedArchive::reserveArray() not supported", Corrupt);
}

void Q7TreedArchive::updateValues(uint8_t, uint8_t, const void*, uint32_t, uint32_t) {
    fail(u"Q7TreedArchive::updateArray() not supported", Corrupt);
}

// ---------------------------------------------------------------------------------------
// Scalars and arrays

bool Q7TreedArchive::readValue(uint8_t key, uint8_t type, void* value, Name) {
    const Q7TreedArchiveElement* child = m_current->firstChild(key);
    if (!child) return false;
    if (child->type() != type || !isScalarType(type)) fail(findWhere, WrongType);
    storeScalar(*child, value);
    return true;
}

void Q7TreedArchive::writeValue(uint8_t key, uint8_t type, const void* value, Name name) {
    if (!isScalarType(type)) fail(findWhere, WrongType);
    Q7TreedArchiveElement* child = childOfType(key, type);
    if (!child) child = m_current->appendChild(std::make_unique<Q7TreedArchiveElement>());
    assignScalar(*child, key, type, value, nameText(name));
}

bool Q7TreedArchive::readValues(uint8_t key, uint8_t type, void* data, uint32_t offset, uint32_t count, Name) {
    Q7TreedArchiveElement* group = childOfType(key, Type::PATH);
    if (!group) return false;
    enter(group);
    group->setArray(true);
    const auto& elements = group->children();
    // Callers size their buffer by the group's count (readArrayCount); a parsed group may hold
    // more elements than that, and those are not read.
    const uint32_t n = std::min(static_cast<uint32_t>(elements.size()), group->count());
    if (count != 0) {
        if (offset >= n)
            throw Q7RangeException(arrayWhere, {0, static_cast<int32_t>(n - 1), static_cast<int32_t>(offset)});
        if (static_cast<uint64_t>(offset) + count > n)
            throw Q7RangeException(arrayWhere, {1, static_cast<int32_t>(n - offset), static_cast<int32_t>(count)});
    } else {
        count = offset < n ? n - offset : 0;
    }
    const uint32_t width = widthOf(type);
    auto* out = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; i < count; ++i) {
        const Q7TreedArchiveElement& element = *elements[offset + i];
        if (element.type() != type || !isScalarType(type)) fail(findWhere, WrongType);
        storeScalar(element, out + static_cast<size_t>(i) * width);
    }
    pathOut();
    return true;
}

void Q7TreedArchive::writeValues(uint8_t key, uint8_t type, const void* data, uint32_t count, Name name) {
    Q7TreedArchiveElement* group = childOfType(key, Type::PATH);
    if (!group) group = appendGroup(key);
    enter(group);
    group->setArray(true);
    group->setCount(count);
    group->setValue(key, Q7String(), Type::PATH, false, 0, arrayName(name));
    if (!group->children().empty() && group->children().front()->type() != type) fail(findWhere, WrongType);
    group->removeAllChildren();
    const Q7String elementName = nameText(name);
    const uint32_t width = widthOf(type);
    const auto* in = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < count; ++i) {
        auto element = std::make_unique<Q7TreedArchiveElement>();
        assignScalar(*element, key, type, in + static_cast<size_t>(i) * width, elementName);
        group->appendChild(std::move(element));
    }
    pathOut();
}

// ---------------------------------------------------------------------------------------
// Binary data, objects and strings

bool Q7TreedArchive::readBinary(uint8_t key, void* data, uint32_t size, Name) {
    const Q7TreedArchiveElement* child = m_current->firstChild(key);
    if (!child) fail(u"Q7TreedArchive::readBinary()", MissingItem);
    if (child->type() != Type::BINARY) fail(u"Q7TreedArchive::readBinary", WrongType);
    const uint32_t stored = child->dataSize();
    if (size < stored) fail(u"Q7TreedArchive::readBinary()", WrongSize);
    if (stored == 0) return true;
    const Q7String text = child->toString();
    std::string narrow;
    utf8EncodeUnits(text.c_str(), text.length(), narrow);
    // Bytes the text does not hold read as zeros; the caller's bytes past the stored size
    // stay as they were.
    std::memset(data, 0, stored);
    base64Decode(static_cast<uint8_t*>(data), stored, narrow.c_str());
    return true;
}

void Q7TreedArchive::writeBinary(uint8_t key, const void* data, uint32_t size, Name name) {
    const uint64_t textLength = 4 * ((static_cast<uint64_t>(size) + 2) / 3);
    std::string narrow(textLength + 1, '\0');
    base64Encode(narrow.data(), static_cast<const uint8_t*>(data), size);
    narrow.resize(textLength);
    if (childOfType(key, Type::BINARY)) m_current->removeChild(key);
    Q7TreedArchiveElement* element = appendGroup(key);
    element->setValue(key, Q7String(std::u16string(narrow.begin(), narrow.end())), Type::BINARY, false, size,
                      nameText(name));
}

bool Q7TreedArchive::readObject(uint8_t key, Q7Object& object, Name) {
    Q7TreedArchiveElement* child = childOfType(key, Type::PATH);
    if (!child) return false;
    checkNesting(child, 0, u"Q7TreedArchive::readObject(), nested too deep");
    enter(child);
    object.unarchive(*this);
    pathOut();
    return true;
}

void Q7TreedArchive::writeObject(uint8_t key, const Q7Object& object, Name name) {
    // The new object lies one level below the current element.
    checkNesting(m_current, 1, u"Q7TreedArchive::writeObject(), nested too deep");
    if (m_current->isArray()) {
        // An element of a list: always a new one, entered without a path entry.
        Q7TreedArchiveElement* element = m_current->appendChild(std::make_unique<Q7TreedArchiveElement>());
        m_current = element;
        element->setKey(key);
        object.archive(*this);
        element->setName(nameText(name));
        m_current = element->parent();
        return;
    }
    Q7TreedArchiveElement* element = childOfType(key, Type::PATH);
    if (!element) element = appendGroup(key);
    enter(element);
    element->setKey(key);
    object.archive(*this);
    element->setName(nameText(name));
    pathOut();
}

void Q7TreedArchive::writeStringValue(const Q7String& text) {
    m_current->setValue(m_current->key(), text, Type::PATH, true, text.length(), Q7String());
}

Q7String Q7TreedArchive::readStringValue() {
    return m_current->toString();
}

void Q7TreedArchive::writeEmptyArray(uint8_t key, Name name) {
    if (m_current->firstChild(key)) return;
    Q7TreedArchiveElement* group = appendGroup(key);
    group->setArray(true);
    group->setName(arrayName(name));
}

// ---------------------------------------------------------------------------------------
// Lists: one array group holding every element, regrouped for reading when it is long

void Q7TreedArchive::writeObjectCount(uint8_t, uint32_t count) {
    m_current->setCount(count);
}

bool Q7TreedArchive::readObjectCount(uint8_t key, uint32_t& count, Name name) {
    pathOut();
    count = readArrayCount(key, name);
    pathInto(key);
    m_current->setCount(count);
    return true;
}

void Q7TreedArchive::finishObjectGroups(uint8_t, Name name) {
    flattenObjectGroups();
    m_current->setName(arrayName(name));
}

// A list is kept flat in the tree, so that its text does not depend on whether it was read.
void Q7TreedArchive::releaseObjectGroups(uint8_t) {
    flattenObjectGroups();
}

void Q7TreedArchive::flattenObjectGroups() {
    const uint32_t count = m_current->count();
    if (count <= flatListLimit) return;
    Q7TreedArchiveElement::Children moved;
    moved.reserve(count);
    for (uint32_t subGroup = 2; moved.size() < count && subGroup <= 255; ++subGroup) {
        Q7TreedArchiveElement* group = m_current->firstGroup(static_cast<uint8_t>(subGroup));
        if (!group) break;
        for (auto& element : group->takeChildren()) {
            element->setKey(0);
            moved.push_back(std::move(element));
        }
    }
    m_current->removeAllChildren();
    for (auto& element : moved) m_current->appendChild(std::move(element));
}

// The list group keeps its place among its siblings and loses its old elements; a three-level
// list is written as a new group, so the old one goes.
void Q7TreedArchive::prepareListRewrite(uint8_t key, uint32_t count) {
    Q7TreedArchiveElement* list = childOfType(key, Type::PATH);
    if (!list) return;
    if (archive_lists::formOf(count) == archive_lists::Form::ThreeLevel) {
        m_current->removeChild(key);
        return;
    }
    list->removeAllChildren();
    list->setArray(true);
}

void Q7TreedArchive::prepareObjectGroups(uint8_t) {
    const size_t n = m_current->children().size();
    if (std::min<size_t>(n, twoLevelListLimit) <= flatListLimit) return;
    Q7TreedArchiveElement::Children elements = m_current->takeChildren();
    Q7TreedArchiveElement* subGroup = nullptr;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i % groupSize == 0) {
            subGroup = appendGroup(static_cast<uint8_t>(2 + i / groupSize));
            subGroup->setArray(true);
        }
        elements[i]->setKey(static_cast<uint8_t>(i % groupSize + 1));
        subGroup->appendChild(std::move(elements[i]));
    }
}

// ---------------------------------------------------------------------------------------
// Scan

void Q7TreedArchive::scan(Scanner& scanner) {
    Q7TreedArchiveElement* const saved = m_current;
    m_current = m_root.get();
    scanner.begin();
    if (!m_root->children().empty()) {
        scanner.depth = 0;
        scanElements(scanner);
    }
    scanner.end();
    m_current = saved;
}

void Q7TreedArchive::scanElements(Scanner& scanner) {
    Q7TreedArchiveElement* const group = m_current;
    for (const auto& child : group->children()) {
        const uint8_t type = child->type();
        if (type == Type::PATH) {
            scanner.visitItem(child->key(), Type::PATH, nullptr);
            if (!child->children().empty()) {
                m_current = child.get();
                ++scanner.depth;
                scanElements(scanner);
                --scanner.depth;
                m_current = group;
            }
            continue;
        }
        if (isScalarType(type) && scanner.valueBuffer && scanner.valueBufferSize >= widthOf(type))
            storeScalar(*child, scanner.valueBuffer);
        scanner.visitItem(child->key(), type, scanner.valueBuffer);
    }
}

}  // namespace Morv
