// The entries of folders by their names without regard to case, kept current for every process's
// changes (see name_index.cpp).
#pragma once

#include <string>
#include <string_view>

namespace wsi {

enum class IndexAnswer {
    found,    // an entry matches: its name on the disk is given
    absent,   // no entry matches
    unknown,  // the index cannot tell (the host refused what it needs): list the folder instead
};

// The entry of the folder open at folderFd (O_RDONLY) whose name, read as UTF-16 and folded,
// is `folded`; as the folder stands at the time of the call, including what other processes did.
IndexAnswer findFoldedEntry(int folderFd, std::u16string_view folded, std::string& found);

}  // namespace wsi
