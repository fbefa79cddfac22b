// The tree archive in its XML text form: opened on a stream for reading it parses the stream's
// XML into its tree; opened for writing, it writes the tree as XML when it is closed.
#pragma once

#include <memory>

#include "Q7Foundation/Q7TreedArchive.h"
#include "Q7Foundation/Q7XmlArchiveParser.h"

namespace Morv {

class Q7XmlArchive : public Q7TreedArchive {
public:
    // With a parser of its own.
    Q7XmlArchive();
    // With the caller's parser, which the caller destroys after the archive.
    explicit Q7XmlArchive(Q7XmlArchiveParser* parser);
    ~Q7XmlArchive() override;

    // The next save names the document element after this element and shows its type and key.
    void setRootElement(const std::shared_ptr<Q7TreedArchiveElement>& element);

    // The current tree as XML text.
    Q7String toString() const override;
};

}  // namespace Morv
