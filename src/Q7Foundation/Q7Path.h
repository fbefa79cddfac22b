// Splitting a file path held in a Q7String: "/" and "\" both separate components and the
// last "." starts the extension.
#pragma once

#include "Q7Foundation/Q7String.h"

namespace Morv {

// The text after the last "."; empty when there is none or it is the last unit.
Q7String pathExtension(const Q7String& path);

// The file name without folder and extension; the whole path when that name is empty.
Q7String pathBaseName(const Q7String& path);

// The last component, one trailing separator ignored.
Q7String pathLastComponent(const Q7String& path);

// Removes one trailing separator; a lone root separator stays.
void pathStripTrailingSeparator(Q7String& path);

// Removes the last component and the separator before it; a path without a separator stays.
void pathRemoveLastComponent(Q7String& path);

}  // namespace Morv
