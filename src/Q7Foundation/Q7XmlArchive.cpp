/*
 * Binds the tree archive to the XML parser, and renders the current tree as text through a
 * temporary memory stream.
 */
#include "Q7Foundation/Q7XmlArchive.h"

#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7XmlArchiveKeywords.h"

namespace Morv {

Q7XmlArchive::Q7XmlArchive() : Q7TreedArchive(new Q7XmlArchiveParser, true, xmlArrayNameSuffix) {}

// False leaves the parser with the caller, where the default constructor passes true for the one
// it creates.
Q7XmlArchive::Q7XmlArchive(Q7XmlArchiveParser* parser) : Q7TreedArchive(parser, false, xmlArrayNameSuffix) {}

Q7XmlArchive::~Q7XmlArchive() = default;

void Q7XmlArchive::setRootElement(const std::shared_ptr<Q7TreedArchiveElement>& element) {
    if (auto* xmlParser = dynamic_cast<Q7XmlArchiveParser*>(parser())) xmlParser->setRootElement(element);
}

Q7String Q7XmlArchive::toString() const {
    Q7MemoryStream stream;
    stream.init(1048576, true, 0, false, 0);
    // A separate writer keeps the last result of this archive's parser, which save would clear.
    Q7XmlArchiveParser writer;
    if (auto* xmlParser = dynamic_cast<Q7XmlArchiveParser*>(parser())) writer.setRootElement(xmlParser->rootElement());
    writer.save(stream, root());
    Q7String text;
    text.decode(reinterpret_cast<const char*>(stream.data()), stream.size(), *utf8Locale);
    return text;
}

}  // namespace Morv
