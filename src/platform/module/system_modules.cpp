// The built-in system modules and their exports.
#include "dbghelp.h"
#include "wsi/modules.h"

namespace wsi {

namespace {
// Builds the table of built-in modules, tying export names to functions linked into this program.
// proc erases a function's type to FARPROC, so whoever looks an export up must cast it back to the
// exact signature before calling. systemModules builds a fresh vector per call, and each module is
// filled in before push_back, which copies it; a later change to the local variable would not
// reach the list.
template <typename F>
FARPROC proc(F function) {
    return reinterpret_cast<FARPROC>(function);
}

// Reports composition as on without asking the system; a null pointer is skipped and still gives
// S_OK.
HRESULT dwmIsCompositionEnabled(BOOL* enabled) {
    if (enabled != nullptr) *enabled = TRUE;
    return S_OK;
}
}  // namespace

std::vector<VirtualModule> systemModules() {
    std::vector<VirtualModule> modules;
    VirtualModule ntdll;
    ntdll.fileName = u"ntdll.dll";
    // Set for ntdll and kernel32 alone; dbghelp and dwmapi keep the default of the field.
    ntdll.alwaysLoaded = true;
    ntdll.byName["RtlGetVersion"] = proc(&RtlGetVersion);
    modules.push_back(ntdll);

    VirtualModule kernel32;
    kernel32.fileName = u"kernel32.dll";
    kernel32.alwaysLoaded = true;
    kernel32.byName["GetTickCount64"] = proc(&GetTickCount64);
    kernel32.byName["GetNativeSystemInfo"] = proc(&GetNativeSystemInfo);
    kernel32.byName["IsWow64Process"] = proc(&IsWow64Process);
    kernel32.byName["GetProductInfo"] = proc(&GetProductInfo);
    kernel32.byName["InitializeCriticalSectionEx"] = proc(&InitializeCriticalSectionEx);
    kernel32.byName["GetUserDefaultUILanguage"] = proc(&GetUserDefaultUILanguage);
    kernel32.byName["SetThreadUILanguage"] = proc(&SetThreadUILanguage);
    kernel32.byName["GetThreadUILanguage"] = proc(&GetThreadUILanguage);
    kernel32.byName["GetLocaleInfoEx"] = proc(&GetLocaleInfoEx);
    modules.push_back(kernel32);

    VirtualModule dbghelp;
    dbghelp.fileName = u"dbghelp.dll";
    dbghelp.byName["MiniDumpWriteDump"] = proc(&MiniDumpWriteDump);
    modules.push_back(dbghelp);

    VirtualModule dwmapi;
    dwmapi.fileName = u"dwmapi.dll";
    dwmapi.byName["DwmIsCompositionEnabled"] = proc(&dwmIsCompositionEnabled);
    modules.push_back(dwmapi);
    return modules;
}

}  // namespace wsi
