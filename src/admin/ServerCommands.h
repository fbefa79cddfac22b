// The commands of the suite's servers, each a name and a number, made before the program starts.
#pragma once

#include "Q7Foundation/Q7ConstantTable.h"

namespace Morv {

extern const Q7ConstantTable<Q7CommandRecord> serverCommands;

}  // namespace Morv
