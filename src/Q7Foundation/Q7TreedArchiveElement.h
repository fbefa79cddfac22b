// One node of the tree archive: an item's key, type, name and value, its children and a link
// to its parent. Groups (type 0) hold children; scalars, strings and binary data hold a value.
#pragma once

#include <boost/variant.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Q7Foundation/Q7String.h"

namespace Morv {

class Q7TreedArchiveElement : public Q7Object {
public:
    // The exact alternatives a value may hold; a scalar element holds the one of its type,
    // strings and binary data (as base64 text) hold the Q7String.
    using Value = boost::variant<bool, int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t,
                                 float, double, Q7String>;
    using Children = std::vector<std::unique_ptr<Q7TreedArchiveElement>>;

    // Memory for many elements made together (a parsed document's), taken in large blocks
    // instead of one allocation per element. An element made in it is owned, moved and
    // destroyed like any other; a block goes back to the heap once the blocks are gone and
    // every element in it is destroyed, so elements may outlive the blocks or move to
    // another tree.
    class Blocks {
    public:
        Blocks() = default;
        ~Blocks();
        Blocks(const Blocks&) = delete;
        Blocks& operator=(const Blocks&) = delete;

        // A new element in the blocks' memory.
        std::unique_ptr<Q7TreedArchiveElement> make();

    private:
        friend class Q7TreedArchiveElement;
        struct Block;
        void* allocate(std::size_t size);
        // Hands the block being filled over to its elements.
        void retire();
        // Counts off elements of the block (or what it did not make), and frees it with the last.
        static void drop(Block* block, uint32_t count) noexcept;
        // The block in front of an element's memory, null for the heap.
        static Block*& blockOf(void* memory);

        Block* m_block = nullptr;
        char* m_free = nullptr;
        char* m_end = nullptr;
        uint32_t m_made = 0;
        std::size_t m_nextSize = 0;
    };

    Q7TreedArchiveElement();
    ~Q7TreedArchiveElement() override;

    // Every element carries the block it was made in (none when made on the heap), which its
    // deletion needs.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, Blocks& blocks);
    static void operator delete(void* memory, std::size_t size) noexcept;
    static void operator delete(void* memory, Blocks& blocks) noexcept;
    Q7TreedArchiveElement(const Q7TreedArchiveElement&) = delete;
    Q7TreedArchiveElement& operator=(const Q7TreedArchiveElement&) = delete;

    // A deep copy without a parent, owned by the caller.
    Q7Object* clone() const override;
    std::unique_ptr<Q7TreedArchiveElement> cloneTree() const;

    // Copies the element's own fields and value; children and parent are not touched.
    void assign(const Q7TreedArchiveElement& other);
    // Destroys every descendant and resets key, type, flags and data size; name, value and
    // count stay.
    void clear();
    // Removes and destroys the first child with the key.
    bool removeChild(uint8_t key);

    // Each sets the key, the value, the type, the data size and the name.
    void setValue(uint8_t key, bool value, const Q7String& name);
    void setValue(uint8_t key, int8_t value, const Q7String& name);
    void setValue(uint8_t key, uint8_t value, const Q7String& name);
    void setValue(uint8_t key, int16_t value, const Q7String& name);
    void setValue(uint8_t key, uint16_t value, const Q7String& name);
    void setValue(uint8_t key, int32_t value, const Q7String& name);
    void setValue(uint8_t key, uint32_t value, const Q7String& name);
    void setValue(uint8_t key, int64_t value, const Q7String& name);
    void setValue(uint8_t key, uint64_t value, const Q7String& name);
    void setValue(uint8_t key, float value, const Q7String& name);
    void setValue(uint8_t key, double value, const Q7String& name);
    // Strings (type 0, isString, size = text length) and binary data (type 12, size = bytes);
    // isArray is left as it was.
    void setValue(uint8_t key, Q7String text, uint8_t type, bool isString, uint32_t dataSize, const Q7String& name);

    // Each returns the value when it holds exactly that alternative, else throws
    // Q7BadCastException naming the conversion.
    bool toBool() const;
    int8_t toInt8() const;
    uint8_t toUint8() const;
    int16_t toInt16() const;
    uint16_t toUint16() const;
    int32_t toInt32() const;
    uint32_t toUint32() const;
    int64_t toInt64() const;
    uint64_t toUint64() const;
    float toFloat32() const;
    double toFloat64() const;
    Q7String toString() const override;

    // The type name of the element's code; the flags do not change it.
    const Q7String& typeName() const;
    static const Q7String& typeName(uint8_t type);
    // The name the XML form shows in the "type" attribute: "array" and "string" for flagged
    // groups, else the type name.
    const Q7String& tagTypeName() const;
    // The element's opening or closing tag of the XML form.
    Q7String tagText(bool open) const;
    // The same tag appended to out as UTF-8.
    void appendTag(std::string& out, bool open) const;
    // The tag's name: the element's name, or "node" for an element without one, so that the
    // text stays readable.
    Q7String tagName() const;

    uint8_t key() const { return m_key; }
    void setKey(uint8_t key) { storeKey(key); }
    uint8_t type() const { return m_type; }
    void setType(uint8_t type) { m_type = type; }
    bool isString() const { return m_isString; }
    void setString(bool isString) { m_isString = isString; }
    bool isArray() const { return m_isArray; }
    void setArray(bool isArray) { m_isArray = isArray; }
    uint32_t count() const { return m_count; }
    void setCount(uint32_t count) { m_count = count; }
    uint32_t dataSize() const { return m_dataSize; }
    void setDataSize(uint32_t dataSize) { m_dataSize = dataSize; }
    const Q7String& name() const { return m_name; }
    void setName(const Q7String& name) { m_name = name; }
    const Value& value() const { return m_value; }
    void setRawValue(const Value& value) { m_value = value; }

    // Children in order; the first match in that order wins every look-up.
    const Children& children() const { return m_children; }
    Q7TreedArchiveElement* parent() const { return m_parent; }
    Q7TreedArchiveElement* firstChild(uint8_t key) const;
    Q7TreedArchiveElement* firstGroup(uint8_t key) const;
    Q7TreedArchiveElement* firstChild(const Q7String& name) const;
    // Takes ownership and becomes the child's parent; returns the child.
    Q7TreedArchiveElement* appendChild(std::unique_ptr<Q7TreedArchiveElement> child);
    // Hands all children over to the caller, who becomes responsible for their parent links.
    Children takeChildren();
    void removeAllChildren();

    // The value as T, the C++ type of the element's scalar type; when it holds another,
    // Q7BadCastException naming the conversion of that type (as toInt32 does).
    template <typename T>
    T scalar() const {
        if (const T* value = boost::get<T>(&m_value)) return *value;
        failScalar();
    }

private:
    static constexpr size_t firstChildrenRoom = 8;
    // From this many children on, look-ups by key go through an index instead of a scan: a
    // list group holds up to 255 records, each read by its key.
    static constexpr size_t indexedChildren = 16;
    static constexpr uint32_t noChild = 0xFFFFFFFFu;

    // Every change of the key goes through here, so that the group holding the element keeps
    // its index right.
    void storeKey(uint8_t key);
    // Builds the index of the first child of each key anew.
    void indexKeys();
    // Destroys the children, counting off those of one block together.
    void destroyChildren() noexcept;

    template <typename T>
    T as(const char16_t* where) const;
    [[noreturn]] void failScalar() const;
    template <typename T>
    void setScalar(uint8_t key, T value, uint8_t type, const Q7String& name);

    bool m_isString = false;
    bool m_isArray = false;
    uint32_t m_count = 0;
    uint8_t m_key = 0;
    uint8_t m_type = 0;
    uint32_t m_dataSize = 0;
    Q7String m_name;
    Value m_value;
    Children m_children;
    Q7TreedArchiveElement* m_parent = nullptr;
    // The group whose children hold the element: unlike the parent link it follows ownership
    // only, so that a key change always reaches the index that must learn of it.
    Q7TreedArchiveElement* m_owner = nullptr;
    // For each key the place of the first child with it, or noChild; null while the children
    // are few.
    std::unique_ptr<uint32_t[]> m_firstOfKey;
};

}  // namespace Morv
