// Reads and writes the XML text form of a tree archive: UTF-8, LF line ends, one TAB per
// level, every element below the document element carrying its "type" and "key".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Q7Foundation/Q7TreedArchive.h"

namespace Morv {

class Q7XmlArchiveParser : public Q7TreedArchiveParser {
public:
    // Elements nest at most this deep, the document element counted as the first level: the
    // reader refuses deeper text as soon as it meets it, and the writer refuses deeper trees,
    // so that the writer's recursion cannot exhaust a thread's stack.
    static constexpr uint32_t maxNesting = Q7Archive::maxNesting;

    Q7XmlArchiveParser();
    ~Q7XmlArchiveParser() override;

    // Malformed text throws Q7Exception with the reader's message (code 0); a document the
    // archive cannot take returns false with the reason in lastResult.
    bool parse(Q7Stream& stream, Q7TreedArchiveElement& root) override;
    // Failures throw Q7Exception "Q7XmlArchiveParser::save" (code 0); what was written stays.
    bool save(Q7Stream& stream, const Q7TreedArchiveElement& root) override;

    // Describes the document element the writer makes: its name, type and key.
    const std::shared_ptr<Q7TreedArchiveElement>& rootElement() const { return m_rootElement; }
    void setRootElement(const std::shared_ptr<Q7TreedArchiveElement>& element) { m_rootElement = element; }

private:
    // The one pass over the text that checks its syntax and builds the elements.
    class Reader;
    friend class Reader;

    struct Output;
    bool saveLoop(Output& out, const Q7TreedArchiveElement& element, uint32_t depth);
    bool fail(const char16_t* result);

    std::shared_ptr<Q7TreedArchiveElement> m_rootElement;
};

}  // namespace Morv
