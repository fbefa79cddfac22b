// The keyed archive interface over an in-memory tree of named, typed elements. A parser fills
// the tree when the archive is opened for reading and writes it out when an archive opened for
// writing is closed. Items are found by key, as in the binary archive; the item name every
// write carries becomes the element's name.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7TreedArchiveElement.h"

namespace Morv {

// Receives the elements a parser makes.
class Q7TreedArchiveParserDelegate {
public:
    virtual ~Q7TreedArchiveParserDelegate() = default;
    // Appends element to parent's children.
    virtual void elementParsed(Q7TreedArchiveElement& parent, std::unique_ptr<Q7TreedArchiveElement> element) = 0;
    // No parser calls it.
    virtual void elementEnded(Q7TreedArchiveElement& parent, Q7TreedArchiveElement& element) = 0;
};

// Turns a stream into a tree and back.
class Q7TreedArchiveParser {
public:
    Q7TreedArchiveParser();
    virtual ~Q7TreedArchiveParser();
    Q7TreedArchiveParser(const Q7TreedArchiveParser&) = delete;
    Q7TreedArchiveParser& operator=(const Q7TreedArchiveParser&) = delete;

    // Fills root from the bytes between the stream's position and its end; false with the
    // reason in lastResult.
    virtual bool parse(Q7Stream& stream, Q7TreedArchiveElement& root) = 0;
    // Writes the tree below root to the stream.
    virtual bool save(Q7Stream& stream, const Q7TreedArchiveElement& root) = 0;

    Q7TreedArchiveParserDelegate* delegate() const { return m_delegate; }
    void setDelegate(Q7TreedArchiveParserDelegate* delegate) { m_delegate = delegate; }
    // The text of the last failure; empty after a success.
    const Q7String& lastResult() const { return m_lastResult; }

protected:
    Q7TreedArchiveParserDelegate* m_delegate = nullptr;
    Q7String m_lastResult;
};

class Q7TreedArchive : public Q7Archive, public Q7TreedArchiveParserDelegate {
public:
    // The archive becomes the parser's delegate; it destroys the parser when ownsParser.
    Q7TreedArchive(Q7TreedArchiveParser* parser, bool ownsParser, const Q7String& arrayNameSuffix);
    // Saves as close does when the archive is still open for writing; a failing save does
    // not leave the destructor. An archive destroyed by an exception that ends the work of its
    // writer saves nothing: what it holds then is only the part written before it.
    ~Q7TreedArchive() override;

    // The text form is the subclass's.
    Q7String toString() const override = 0;

    void open(Q7Stream& stream, bool forWriting) override;
    void close() override;

    void writeObjectCount(uint8_t key, uint32_t count) override;
    bool readObjectCount(uint8_t key, uint32_t& count, Name name = {}) override;
    void prepareObjectGroups(uint8_t key) override;
    void releaseObjectGroups(uint8_t key) override;
    void createArrayGroup(uint8_t key) override;
    void createSubGroup(uint8_t key) override;
    void finishObjectGroups(uint8_t key, Name name = {}) override;
    void prepareListRewrite(uint8_t key, uint32_t count) override;

    void pathInto(Name name) override;
    void pathInto(uint8_t key) override;
    void pathOut() override;
    using Q7Archive::pathFromRoot;
    void pathFromRoot(const std::vector<uint8_t>& keys) override;
    void createGroup(uint8_t key) override;

    bool itemInfo(Name name, uint8_t* type, uint32_t* size) override;
    bool itemInfo(uint8_t key, uint8_t* type = nullptr, uint32_t* size = nullptr) override;
    bool findItem(uint8_t key, uint8_t type, uint32_t size) override;
    bool findItemRaw(Name name, Item& item) override;
    bool findItemRaw(uint8_t key, Item& item) override;
    uint32_t readDataSize(uint8_t key, Name name = {}) override;
    uint32_t readDataPosition(uint8_t key) override;
    uint32_t readArrayCount(uint8_t key, Name name = {}) override;
    uint32_t readArrayDataPosition(uint8_t key) override;
    // A reserved data area is a place in a stream, which a tree does not have.
    void reserveValues(uint8_t key, uint8_t type, uint32_t count) override;
    void updateValues(uint8_t key, uint8_t type, const void* data, uint32_t count, uint32_t offset) override;

    bool readValue(uint8_t key, uint8_t type, void* value, Name name) override;
    void writeValue(uint8_t key, uint8_t type, const void* value, Name name) override;
    bool readValues(uint8_t key, uint8_t type, void* data, uint32_t offset, uint32_t count, Name name) override;
    void writeValues(uint8_t key, uint8_t type, const void* data, uint32_t count, Name name) override;

    bool readBinary(uint8_t key, void* data, uint32_t size, Name name = {}) override;
    void writeBinary(uint8_t key, const void* data, uint32_t size, Name name = {}) override;
    bool readObject(uint8_t key, Q7Object& object, Name name = {}) override;
    void writeObject(uint8_t key, const Q7Object& object, Name name = {}) override;

    void scan(Scanner& scanner) override;

    bool isTreeArchive() const override;
    void writeStringValue(const Q7String& text) override;
    Q7String readStringValue() override;
    void writeEmptyArray(uint8_t key, Name name = {}) override;
    void refuseCountBeyondGroup(uint8_t key, uint32_t count) override;

    // The walk behind scan, over the children of the current element.
    virtual void scanElements(Scanner& scanner);

    void elementParsed(Q7TreedArchiveElement& parent, std::unique_ptr<Q7TreedArchiveElement> element) override;
    void elementEnded(Q7TreedArchiveElement& parent, Q7TreedArchiveElement& element) override;

    Q7TreedArchiveParser* parser() const { return m_parser; }
    const Q7TreedArchiveElement& root() const { return *m_root; }
    Q7TreedArchiveElement& root() { return *m_root; }
    const Q7TreedArchiveElement& current() const { return *m_current; }
    const Q7String& arrayNameSuffix() const { return m_arrayNameSuffix; }

private:
    // Moves the elements of the current list's sub-groups back into the list group.
    void flattenObjectGroups();
    void enter(Q7TreedArchiveElement* element);
    // The first child with the key; another type than the one asked for is code 6.
    Q7TreedArchiveElement* childOfType(uint8_t key, uint8_t type) const;
    Q7TreedArchiveElement* appendGroup(uint8_t key);
    Q7String arrayName(Name name) const;
    void saveIfWriting();

    Q7TreedArchiveParser* m_parser;
    bool m_ownsParser;
    std::unique_ptr<Q7TreedArchiveElement> m_root;
    Q7TreedArchiveElement* m_current;
    Q7String m_arrayNameSuffix;
    // Exceptions under way when the archive was opened: one more at its destruction ended the
    // writing.
    int m_exceptionsAtOpen = 0;
};

}  // namespace Morv
