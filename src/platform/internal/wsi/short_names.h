// 8.3 short names of the entries of the system drive (see short_names.cpp for how they are made).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wsi {

// Whether the name is itself an 8.3 name, which then has no other.
bool isShortForm(std::u16string_view name);
// The short names of the entries of a folder (open at folderFd), given to those that have
// none yet: each entry's name on the disk with its short name. Entries whose own name is an
// 8.3 name, and links, are not among them.
std::vector<std::pair<std::string, std::u16string>> folderShortNames(int folderFd);
// An entry of a folder's listing: its name on the disk, its Windows name, whether it is a link.
struct ListedName {
    std::string disk;
    std::u16string name;
    bool link = false;
};
// The same from a listing of the folder just made (every entry, in any order), which serves
// as long as each of its entries has its short name already.
std::vector<std::pair<std::string, std::u16string>> folderShortNames(int folderFd, const std::vector<ListedName>& listed);
// The short name of an entry among a folder's short names; empty when it has none.
std::u16string shortNameOf(const std::vector<std::pair<std::string, std::u16string>>& shortNames, std::string_view disk);
// An entry renamed, or moved to another folder, is given its short name anew, as NTFS does:
// the entry now at folderFd/disk forgets the short name of its former name. movedFd, when the
// caller has the entry open (not O_PATH), is asked first whether it keeps any.
void forgetShortName(int folderFd, const std::string& disk, int formerFolderFd, const std::string& formerDisk,
                     int movedFd = -1);
// The name on the disk of the folder's entry whose short name is the one given; empty when none.
std::string entryOfShortName(int folderFd, std::u16string_view shortName);

}  // namespace wsi
