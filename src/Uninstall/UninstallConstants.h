// The names the uninstaller builds its paths and registry look-ups from, made before the
// program starts and never changed after.
#pragma once

#include "Q7Foundation/Q7Singleton.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

// Package folders of the distribution relative to a program folder. The installed-file list is
// a table built at compile time and takes the texts; the strings are made from the same texts.
namespace packageFolderText {
inline constexpr char16_t protectedFiles[] = u"\\..\\DistributePackage\\_protected";
inline constexpr char16_t protectedFilesX64[] = u"\\..\\DistributePackage\\_protected\\x64";
inline constexpr char16_t utility[] = u"\\..\\DistributePackage\\_utility";
}  // namespace packageFolderText

extern const Q7String protectedPackageFolder;
extern const Q7String protectedPackageFolderX64;
extern const Q7String utilityPackageFolder;

// The value under the suite's key whose presence tells that the pre-installed service is there.
extern const Q7String preinstalledServiceVersionValue;
// The list of unpacked files in the install folder.
extern const Q7String additionalFileListName;

// The folders below the install root.
extern const Q7ConstString clientFolderName;
extern const Q7ConstString installFolderName;
extern const Q7ConstString serverFolderName;
extern const Q7ConstString updateFolderName;
// The folder name that stands for the install root itself in removeFolderIfEmpty.
extern const Q7ConstString installRootMarker;

}  // namespace Morv
