// The taskbar's app-bar state, a record of the machine (shell/taskbar.ini).
#include "shellapi.h"
#include "wsi/machine.h"

namespace {
std::filesystem::path taskbarFile() { return wsi::machine().store("shell") / "taskbar.ini"; }
}  // namespace

UINT_PTR SHAppBarMessage(DWORD message, PAPPBARDATA data) {
    if (data == nullptr) return 0;
    wsi::FileLock lock(wsi::machine().store("shell") / ".lock", true);
    wsi::Ini ini = wsi::Ini::load(taskbarFile());
    // A fresh machine's taskbar stays on top and does not hide.
    const UINT_PTR state = static_cast<UINT_PTR>(ini.getInt("taskbar", "state", ABS_ALWAYSONTOP));
    switch (message) {
        case ABM_GETSTATE: return state;
        case ABM_SETSTATE:
            ini.set("taskbar", "state", std::to_string(static_cast<DWORD>(data->lParam) & (ABS_AUTOHIDE | ABS_ALWAYSONTOP)));
            ini.set("taskbar", "setStateCalls", std::to_string(ini.getInt("taskbar", "setStateCalls", 0) + 1));
            wsi::writeFileAtomically(taskbarFile(), ini.text());
            return 0;
        default: return 0;
    }
}
