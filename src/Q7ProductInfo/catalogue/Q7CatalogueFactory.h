// The one registry of the catalogue: every file's factory entries merged into one table sorted
// by product type and code, and the walk the factories of Q7ProductInfo run over it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv::catalogue {

// Every entry of every file, sorted by type and code. Built on first use; a code listed twice
// for one type stops the program.
std::span<const Entry> entries();

// The entry of type that knows code, or null.
const Entry* findEntry(uint32_t type, uint32_t code);

// From the last code of modelLine to the first: the first code the type's entries know builds
// the object. Null when none is known; nothing is allocated before a code is found.
std::unique_ptr<Q7ProductInfo> walk(uint32_t type, const std::vector<uint32_t>& modelLine, const Input& input);

}  // namespace Morv::catalogue
