// Everything the install log of a test holds, read once its writer has stopped.
#pragma once

#include <string>
#include <vector>

#include "Q7Foundation/Q7FileSystem.h"
#include "Uninstall/UninstallInfo.h"
#include "wsi/testkit.h"

inline std::string installLogText(Morv::InstallFileLog& log, const ::UninstallInfo& info,
                                  const wsi::testkit::TestMachine& machine) {
    log.stop();
    std::vector<Morv::Q7String> names;
    Morv::listFiles(info.installFolder(), u"txt", &names);
    std::string text;
    for (const Morv::Q7String& name : names) text += machine.readFile(info.installFolder().str() + u"\\" + name.str());
    return text;
}
