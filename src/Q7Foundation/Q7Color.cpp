/*
 * Gives the pure virtual base destructor the body derived destructors call.
 */
#include "Q7Foundation/Q7Color.h"

namespace Morv {

Q7Color::~Q7Color() = default;

Q7RgbColor::~Q7RgbColor() = default;

}  // namespace Morv
