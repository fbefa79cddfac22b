// File-name wildcard matching: "*" stands for any run of characters and "?" for any single
// one; names match without regard to case and as a whole.
#pragma once

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ui/gr1/tstring.h"

namespace Morv::gr1 {

// "^", the pattern with every special character escaped and "?", "*" turned into ".", ".*",
// then "$": *.lnk gives ^.*\.lnk$.
tstring wildcard_to_regex(const tstring& pattern);

// Builds the expression of a wildcard pattern and stores it in the caller's holder; false,
// with the holder unchanged, when it cannot be built.
bool wildcard_regex(std::unique_ptr<std::wregex>& expression, const tstring& pattern,
                    std::regex_constants::syntax_option_type flags);

// Appends the full path of every entry of the folder (not of its sub-folders) whose name
// matches the pattern; "", "*" and "*.*" match every entry. A folder that cannot be listed
// or a pattern that cannot be compiled adds nothing.
void find_files(const std::u16string& folder, const tstring& pattern, std::vector<std::u16string>& list);

}  // namespace Morv::gr1
