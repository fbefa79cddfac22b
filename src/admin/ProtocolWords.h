// The vocabulary of the suite's network protocols, made before the program starts: the words
// and separators of HTTP and RTSP messages, the month and day abbreviations of their dates and
// the names of configuration changes sent between the services. The name service's test key
// is not kept among them: nothing here uses it, and a key written into the program would be
// readable by anyone who has the program.
#pragma once

#include "Q7Foundation/Q7ConstantTable.h"

namespace Morv {

extern const Q7StringConstants httpWords;
extern const Q7StringConstants monthAbbreviations;
extern const Q7StringConstants dayAbbreviations;
extern const Q7StringConstants configurationChangeNames;

}  // namespace Morv
