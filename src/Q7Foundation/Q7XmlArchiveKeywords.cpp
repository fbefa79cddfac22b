/*
 * Defines the words the XML reader and writer work with.
 */
#include "Q7Foundation/Q7XmlArchiveKeywords.h"

namespace Morv {

// Attribute names stay in lower case, since the reader lowers a name before comparing it exactly
// with these.
const Q7String xmlKeywordDataSize(u"datasize");
const Q7String xmlKeywordKey(u"key");
const Q7String xmlKeywordName(u"name");
const Q7String xmlKeywordType(u"type");
const Q7String xmlKeywordNode(u"node");
const Q7String xmlKeywordRoot(u"root");
const Q7String xmlKeywordEncoding(u"encoding");
const Q7String xmlKeywordVersion(u"version");
const Q7String xmlKeywordXml(u"xml");
const Q7String xmlDeclaration(u"<?xml version=\"1.0\" encoding=\"utf-8\" ?>");
const Q7String xmlArrayNameSuffix(u"Array");

}  // namespace Morv
