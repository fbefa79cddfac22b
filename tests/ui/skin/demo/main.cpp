// A small program that loads the skin of an OEM's build under the watchdog and shows the
// uninstaller's two alerts: the missing administrator rights and the question whether to
// remove every package of the update service. For trying the alert in a terminal by hand
// (WSI_MACHINE names the machine): ui-alert-demo [oem code]
#include <cstdio>
#include <cstdlib>

#include "ui/AlertDlg.h"
#include "ui/ProductIdentity.h"
#include "ui/SkinLoader.h"
#include "ui/StringTable.h"
#include "ui/gr1/tstring.h"

int main(int argc, char** argv) {
    using namespace Morv;
    const int32_t oem = argc > 1 ? std::atoi(argv[1]) : 0;
    productIdentity.set(oem, 1);

    WCHAR program[MAX_PATH]{};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    XTPSkinManager()->SetApplyOptions(15);
    bool skinned = false;
    SkinLoaderFn::loadSkin(XTPSkinManager(), program, SkinLoaderFn::skinIniForOem(oem), &skinned, true);

    const Q7String title = productDisplayName(oem, productIdentity.productType, productIdentity.certFlags);
    const int rights = showAlert(nullptr, title, currentStringTable[3850], currentStringTable[6781], alertIconError,
                                 currentStringTable[283], Q7String(), Q7String(), 0, 0, nullptr, nullptr, true, nullptr,
                                 false, nullptr);
    const gr1::tstring question = gr1::tstring::from_format(currentStringTable[3119], currentStringTable[2536]);
    const int purge = showAlert(nullptr, title, question.c_str(), Q7String(), alertIconQuestion,
                                currentStringTable[283], currentStringTable[61], Q7String(), 0, 0, nullptr, nullptr,
                                true, nullptr, false, nullptr);

    SkinLoaderFn::loadSkin(XTPSkinManager(), nullptr, nullptr, nullptr, true);
    std::printf("skin %s: %s\nrights alert: %d\nremove all packages: %d\n",
                Q7String(SkinLoaderFn::skinIniForOem(oem)).toStdString().c_str(), skinned ? "loaded" : "not loaded",
                rights, purge);
    return 0;
}
