#include "Uninstall/UninstallConstants.h"

#include <memory>

#include "Q7Foundation/Q7ConstantTable.h"

namespace Morv {

const Q7String protectedPackageFolder(packageFolderText::protectedFiles);
const Q7String protectedPackageFolderX64(packageFolderText::protectedFilesX64);
const Q7String utilityPackageFolder(packageFolderText::utility);

const Q7String preinstalledServiceVersionValue = Q7String(u"PreinstalledService") + u"Version";
const Q7String additionalFileListName(u"AdditionalFileList");

constinit const Q7ConstString clientFolderName(u"Client");
constinit const Q7ConstString installFolderName(u"Install");
constinit const Q7ConstString serverFolderName(u"Server");
constinit const Q7ConstString updateFolderName(u"Update");
constinit const Q7ConstString installRootMarker(u"~!@#$%^&*()_+MALVOROOT");

namespace {

// Names of the embedded-system and code-signing steps of other programs of the suite; this
// program keeps them with the rest of its start-up names but reads none of them.
const char16_t* const unreadTexts[] = {
    u"SOFTWARE\\Morv Windows Embedded Standard 8",
    u"Model",
    u"Pre-installed",
    u"Pre-installed300",
    u"Pre-installed300A",
    u"Bin\\signcode\\",
    u"signcode_%S.bat",
    u"Morv\\VuMOGeneric\\bin\\util\\signremote.exe",
};

const Q7StringConstants unreadNames(unreadTexts);

// A holder the program keeps from start to exit with nothing in it, released with the other
// start-up objects.
const std::shared_ptr<void> emptyHolder;

}  // namespace

}  // namespace Morv
