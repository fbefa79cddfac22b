// The process-wide default user records, made before the program starts and destroyed at exit.
#pragma once

#include <memory>
#include <unordered_map>

#include "Q7Setup/UserConfig.h"

namespace Morv {

extern const UserConfigGroup defaultUserConfigGroup;
extern const UserConfigUser defaultUserConfigUser;
// Users by name and the shared user record, both empty.
extern const std::unordered_map<Q7String, UserConfigUser> emptyUserConfigTable;
extern const std::shared_ptr<UserConfigUser> emptyUserConfigHolder;

}  // namespace Morv
