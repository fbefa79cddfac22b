// The program file manifest: every file of the suite's distribution packages has a file id,
// and for each id a source path in the build tree, a folder relative to the install folder
// and an attribute word. The package catalogue lists the ids each package carries.
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7String.h"

namespace Morv {

struct ProgramFileEntry {
    Q7String sourcePath;    // starts with "\"; "\*.*" names all files of a folder
    Q7String targetFolder;  // empty or starting with "\", possibly with a step up first
    int32_t attributes = 0;
};

// The count of rows; file ids run from 0 to one below it.
constexpr int32_t programFileCount = 174;

// Row 0 of the manifest, indexed by file id (below programFileCount). Filled on the first
// call, which must come before any second thread can call it.
const ProgramFileEntry* programFileManifest();

// The last component of the row's source path in lower case (the shared conversion locale);
// empty for an id outside the manifest.
Q7String programFileName(int32_t fileId);

}  // namespace Morv
