/*
 * Defines the shared constants; the included extern declarations give them external linkage, which
 * const alone would not.
 */
#include "Q7Setup/UserConfigDefaults.h"

namespace Morv {

const UserConfigGroup defaultUserConfigGroup;
const UserConfigUser defaultUserConfigUser;
const std::unordered_map<Q7String, UserConfigUser> emptyUserConfigTable;
const std::shared_ptr<UserConfigUser> emptyUserConfigHolder;

}  // namespace Morv
