#include "Quarnel/DBConnectionSettings.h"

namespace Morv {

DBConnectionSettings::DBConnectionSettings() : charset(u"utf8") {}

}  // namespace Morv
