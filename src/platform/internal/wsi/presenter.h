// The presenter of the stand-in's dialogs: it shows every dialog that becomes visible in a
// terminal when one is attached (a person answers with the keyboard), answers it from the
// script that WSI_UI_SCRIPT names, or presses its default button; and it writes what was
// shown into the machine's ui/transcript.txt.
//
// Script lines, "<selector>: <action>", are used once each, first match first:
//   selectors: dialog <resource id> | title "<text>" | text "<text>" | any
//              ("every <selector>" keeps the line for all later dialogs too)
//   actions:   press <control id | IDOK | IDCANCEL | IDYES | IDNO | "<button text>">
//              key enter|esc|space|tab|left|right|alt+f4 | close | default | none
//              "after <ms>" before an action waits that many virtual milliseconds.
//              "close" is the close box, which needs a system menu; "key alt+f4" does not.
// Blank lines and lines starting with "#" are ignored.
//
// The transcript shows each dialog as it appears ("--- dialog <id> "<title>"", one line per
// control, the answer), then every change of its title, a text, a progress position or an
// icon as "  at <ms> ms: <control line>" with the virtual milliseconds since it appeared,
// and "--- closed ..." with its result. The program's own versions of the message icons are
// named by the kind they stand for, like the system's.
#pragma once

#include <filesystem>
#include <string>

#include "wsi/types.h"

namespace wsi::presenter {

enum class Mode {
    Automatic,      // a script when WSI_UI_SCRIPT is set, else the terminal when attached, else default
    Off,            // dialogs are left alone (tests that drive dialogs through messages)
    DefaultButton,  // the default button answers
    Script,
    Terminal,
};

// Chooses how dialogs are answered from now on (Automatic reads the environment again).
void setMode(Mode mode);
Mode mode();

// The transcript file of the current machine.
std::filesystem::path transcriptPath();

// A plain-text picture of a window and its controls, as the transcript shows it.
std::string describe(HWND window);

// Paints a window and its controls with the stand-in's metrics and writes it as a PNG file.
// When WSI_UI_PICTURES names a folder, every dialog shown is saved there as
// "<n>-dialog-<id>.png" (in the order shown).
bool savePicture(HWND window, const std::filesystem::path& file);

}  // namespace wsi::presenter
