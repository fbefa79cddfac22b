// The words of the XML text form of the tree archive, created before the program starts.
#pragma once

#include "Q7Foundation/Q7String.h"

namespace Morv {

extern const Q7String xmlKeywordDataSize;   // "datasize"
extern const Q7String xmlKeywordKey;        // "key"
extern const Q7String xmlKeywordName;       // "name"
extern const Q7String xmlKeywordType;       // "type"
extern const Q7String xmlKeywordNode;       // "node"
extern const Q7String xmlKeywordRoot;       // "root"
extern const Q7String xmlKeywordEncoding;   // "encoding"
extern const Q7String xmlKeywordVersion;    // "version"
extern const Q7String xmlKeywordXml;        // "xml"
extern const Q7String xmlDeclaration;       // the declaration line, without its line end
// Appended to the name of every array and list group of the XML archive.
extern const Q7String xmlArrayNameSuffix;   // "Array"

}  // namespace Morv
