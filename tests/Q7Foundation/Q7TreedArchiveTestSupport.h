// Helpers shared by the tree and XML archive tests: a small record and XML text in and out of
// memory streams.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Q7ArchiveTestSupport.h"
#include "Q7Foundation/Q7Assert.h"
#include "Q7Foundation/Q7XmlArchive.h"

namespace Morv::testing {

// A record of two members.
struct Point : Q7Object {
    int32_t x = 0;
    int32_t y = 0;

    Point() = default;
    Point(int32_t px, int32_t py) : x(px), y(py) {}
    void archive(Q7Archive& archive) const override {
        archive.write(1, x, u"X");
        archive.write(2, y, u"Y");
    }
    void unarchive(Q7Archive& archive) override {
        archive.read(1, x);
        archive.read(2, y);
    }
    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
};

// The XML text an archive writes when filled and closed.
inline std::string writeXml(const std::function<void(Q7XmlArchive&)>& fill,
                            const std::shared_ptr<Q7TreedArchiveElement>& rootElement = nullptr) {
    Q7MemoryStream stream;
    initGrowable(stream, 256);
    Q7XmlArchive archive;
    if (rootElement) archive.setRootElement(rootElement);
    archive.openWithOptions(stream, Q7Archive::defaultOptions());
    fill(archive);
    archive.close();
    return std::string(reinterpret_cast<const char*>(stream.data()), stream.size());
}

// A stream holding the text at position 0.
inline void loadText(Q7MemoryStream& stream, const std::string& text) {
    load(stream, Bytes(text.begin(), text.end()));
}

// An archive reading the text; open failures propagate.
class XmlReader {
public:
    explicit XmlReader(const std::string& text) {
        loadText(stream, text);
        archive.open(stream, false);
    }
    Q7MemoryStream stream;
    Q7XmlArchive archive;
};

// Opening the text fails with the where-text and code.
inline void expectOpenFailure(const std::string& text, int32_t code, const std::u16string& where) {
    Q7MemoryStream stream;
    loadText(stream, text);
    Q7XmlArchive archive;
    try {
        archive.open(stream, false);
    } catch (const Q7Exception& e) {
        EXPECT_EQ(e.code(), code) << text;
        EXPECT_EQ(e.where().toStdString(), Q7String(where).toStdString()) << text;
        return;
    }
    ADD_FAILURE() << "no exception for " << text;
}

// Replaces the assertion handler for its lifetime and records what reaches it.
struct RecordedAssertion {
    std::u16string condition;
    std::u16string message;
    std::u16string function;
    std::u16string file;
    int32_t line = 0;
    int calls = 0;
};

class AssertionRecorder {
public:
    AssertionRecorder() : m_previous(q7AssertionHandler) {
        last() = RecordedAssertion();
        q7AssertionHandler = &record;
    }
    ~AssertionRecorder() { q7AssertionHandler = m_previous; }
    AssertionRecorder(const AssertionRecorder&) = delete;
    AssertionRecorder& operator=(const AssertionRecorder&) = delete;

    static RecordedAssertion& last() {
        static RecordedAssertion recorded;
        return recorded;
    }

private:
    static void record(const Q7String& condition, const Q7String& message, const Q7String& function,
                       const Q7String& file, int32_t line) {
        RecordedAssertion& recorded = last();
        const int calls = recorded.calls + 1;
        recorded = {condition.str(), message.str(), function.str(), file.str(), line, calls};
    }

    Q7AssertionHandler m_previous;
};

inline const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";

// A document of the given elements below a plain document element.
inline std::string document(const std::string& content) {
    return declaration + "<root version=\"1\">" + content + "\n</root>\n";
}

}  // namespace Morv::testing
