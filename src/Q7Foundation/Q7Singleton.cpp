#include "Q7Foundation/Q7Singleton.h"

namespace Morv {

const Q7String& pathSeparator() {
    static const Q7String separator(u"\\");
    return separator;
}

const Q7String& emptyString() {
    static const Q7String empty;
    return empty;
}

}  // namespace Morv
