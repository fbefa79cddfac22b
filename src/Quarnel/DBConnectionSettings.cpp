/*
 * Sets utf8 as the default charset and wipes each record's secrets on destruction.
 */
#include "Quarnel/DBConnectionSettings.h"

#include "Quarnel/SecretMemory.h"

namespace Morv {

DBConnectionSettings::DBConnectionSettings() : charset(u"utf8") {}

DBConnectionSettings::~DBConnectionSettings() {
    cleanse(password);
    cleanse(keys);
}

}  // namespace Morv
