// The presenter: shows each dialog that becomes visible in the terminal, or answers it from a
// script or with its default button, and writes the transcript ui/transcript.txt.
#include "wsi/presenter.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "../gdi/gdi_model.h"
#include "window_model.h"
#include "wsi/base_api.h"
#include "wsi/kernel.h"
#include "wsi/machine.h"

using namespace wsi::ui;

namespace wsi::presenter {

namespace {

// One line of the answer script. The selector chooses which dialogs the line answers; dialogId or
// text holds its operand, and action stays as text until act() carries it out. A rule serves a
// single dialog, then used switches it off, unless every is set.
struct Rule {
    enum class Selector { Dialog, Title, Text, Any } selector = Selector::Any;
    int dialogId = 0;
    std::u16string text;
    bool every = false;
    bool used = false;
    // One-based number of the line in the script, quoted in the transcript next to the answer it
    // gave.
    int line = 0;
    std::string action;  // as written, after "after <ms>"
    DWORD afterMs = 0;
};

// State shared by the threads that show dialogs and the terminal thread. The mutex is recursive
// because setMode() calls resolve() with it held, and resolve() locks it again. The flag dirty is
// atomic because it is read and set outside the lock.
struct State {
    std::recursive_mutex lock;
    // What the caller asked for; active is what resolve() made of it. Keeping both lets a later
    // resolve() decide afresh from the same request.
    Mode requested = Mode::Automatic;
    Mode active = Mode::DefaultButton;
    bool resolved = false;
    std::vector<Rule> rules;
    // A dialog that is hidden stays in the list until it is destroyed, which is how onShown()
    // recognises one that is shown a second time.
    std::vector<HWND> shownDialogs;  // visible presented dialogs, most recent last
    std::atomic<bool> dirty{false};
    bool terminalStarted = false;
};

// Allocated once and not destroyed, so the detached threads can still use it while static
// destructors run at exit.
State& state() {
    static State* s = new State;
    return *s;
}

std::string utf8(std::u16string_view text) { return wsi::toUtf8(text); }

// Strips spaces and tabs at both ends, and a carriage return at the end, so a script with CRLF
// line ends parses like one with LF.
std::string trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

// Changes ASCII letters only and keeps the length, so an offset found in the lowered copy is also
// valid in the original. parseScript() and act() rely on this to cut the operand with its case
// intact.
std::string lowerAscii(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Reads a quoted string at the start of rest; there is no escape for a quote inside it. For
// "Setup" followed by more text the closing quote is at 6, so consumed becomes 7 and the result is
// the five letters between. Without both quotes the result is empty and consumed is 0, whereas an
// empty pair of quotes gives consumed 2.
std::string quoted(std::string_view rest, size_t* consumed) {
    *consumed = 0;
    if (rest.empty() || rest[0] != '"') return {};
    size_t end = rest.find('"', 1);
    if (end == std::string_view::npos) return {};
    *consumed = end + 1;
    return std::string(rest.substr(1, end - 1));
}

// Turns the script into rules in file order, which matters because onShown() takes the first
// match. The line: every title "Setup": after 500 press idok, becomes a Title rule with text
// Setup, every set, afterMs 500 and action "press idok". Blank lines, # lines and lines without a
// known selector are skipped without a message.
std::vector<Rule> parseScript(const std::string& text) {
    std::vector<Rule> rules;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        // Counts skipped lines too, so the number agrees with what an editor shows.
        ++lineNo;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        Rule r;
        r.line = lineNo;
        if (lowerAscii(line).rfind("every ", 0) == 0) {
            r.every = true;
            line = trim(line.substr(6));
        }
        // Quotes are tracked so that a title may itself contain a colon: title "Error: disk":
        // close splits after the closing quote, not after Error.
        size_t colon = std::string::npos;
        // The selector ends at the first colon outside quotes.
        bool inQuotes = false;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '"') inQuotes = !inQuotes;
            if (line[i] == ':' && !inQuotes) {
                colon = i;
                break;
            }
        }
        if (colon == std::string::npos) continue;
        // The selector keeps its original case here for the quoted text; the lowered copy serves
        // only to recognise the keyword.
        std::string selector = trim(line.substr(0, colon));
        std::string action = trim(line.substr(colon + 1));
        std::string sel = lowerAscii(selector);
        size_t used = 0;
        if (sel.rfind("dialog", 0) == 0) {
            r.selector = Rule::Selector::Dialog;
            r.dialogId = std::atoi(trim(selector.substr(6)).c_str());
        } else if (sel.rfind("title", 0) == 0) {
            r.selector = Rule::Selector::Title;
            r.text = wsi::toUtf16(quoted(trim(selector.substr(5)), &used));
        } else if (sel.rfind("text", 0) == 0) {
            r.selector = Rule::Selector::Text;
            r.text = wsi::toUtf16(quoted(trim(selector.substr(4)), &used));
        } else if (sel == "any") {
            r.selector = Rule::Selector::Any;
        } else {
            continue;
        }
        if (lowerAscii(action).rfind("after ", 0) == 0) {
            std::string rest = trim(action.substr(6));
            // Splits "500 press idok" into 500 and "press idok". With no digits after the word,
            // the converted string is empty and the delay is 0, which means answer at once.
            size_t digits = 0;
            while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits]))) ++digits;
            r.afterMs = static_cast<DWORD>(std::strtoul(rest.substr(0, digits).c_str(), nullptr, 10));
            action = trim(rest.substr(digits));
        }
        r.action = action;
        rules.push_back(r);
    }
    return rules;
}

// Settles the mode and loads the script, once until setMode() or a machine reload clears resolved.
// For Automatic the order is script, then terminal, then default button. Script without a script
// path falls back to the default button, and the other modes are taken as requested without
// looking at the script variable.
void resolve() {
    State& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (s.resolved) return;
    s.resolved = true;
    Mode m = s.requested;
    // Parsing again also resets the used marks, so one-time rules can answer once more.
    s.rules.clear();
    if (m == Mode::Automatic || m == Mode::Script) {
        const auto script = wsi::controlVariable("WSI_UI_SCRIPT");
        if (script && !script->empty()) {
            bool ok = false;
            std::string text = wsi::readWholeFile(*script, &ok);
            s.rules = parseScript(text);
            m = Mode::Script;
        } else if (m == Mode::Script) {
            m = Mode::DefaultButton;
        }
    }
    if (m == Mode::Automatic) {
        const char* term = std::getenv("TERM");
        // Both ends must be a terminal: keys are read from standard input and the box is drawn on
        // standard output. With either one redirected, waiting for a person could hang the
        // program, so the default button answers.
        const bool terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && term != nullptr &&
                              std::string(term) != "dumb";
        m = terminal ? Mode::Terminal : Mode::DefaultButton;
    }
    s.active = m;
}

// ---- Describing a dialog ----

struct Item {
    HWND handle;
    std::shared_ptr<Window> window;
    std::string kind;  // button, check, radio, text, icon, edit, progress, line, group
};

// Gives an icon a stable word for the transcript; iconBadge() picks its symbol by the same word,
// so renaming one here changes the drawing too.
std::string iconName(HANDLE image) {
    const int id = wsi::gdi::iconIdOf(static_cast<HICON>(image));
    switch (id) {
        case 32512: return "application";
        case 32513: return "error";
        case 32514: return "question";
        case 32515: return "warning";
        case 32516: return "information";
        case 32517: return "windows";
        case 32518: return "shield";
        // The program's own versions of the message icons, loaded from its resources, show
        // under the kind they stand for.
        case 32768: return "application";
        case 32769: return "error";
        case 32770: return "information";
        case 32771: return "question";
        case 32772: return "shield";
        case 32774: return "warning";
        case 32775: return "windows";
        case 0: return "none";
        default: return "icon " + std::to_string(id);
    }
}

// Collects the children that carry the visible style and names their kind, sorted by top edge and
// then left edge. Both describe() and picture() follow this order, so it also decides which text
// an icon is drawn beside and the order of the button row.
std::vector<Item> itemsOf(HWND dialog) {
    std::vector<Item> items;
    for (HWND child : childrenOf(dialog)) {
        auto w = find(child);
        if (!w || (w->style & WS_VISIBLE) == 0) continue;
        std::string kind;
        const std::u16string cls = lower(w->cls->name);
        if (cls == u"button") {
            // The low style bits hold one type number, not independent flags, so they are masked
            // and compared as a whole.
            const LONG type = w->style & BS_TYPEMASK;
            if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) kind = "check";
            else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) kind = "radio";
            else if (type == BS_GROUPBOX) kind = "group";
            else kind = "button";
        } else if (cls == u"static") {
            const LONG type = w->style & SS_TYPEMASK;
            if (type == SS_ICON) kind = "icon";
            else if (type == SS_ETCHEDHORZ || type == SS_ETCHEDFRAME || type == SS_ETCHEDVERT ||
                     type == SS_BLACKFRAME || type == SS_GRAYFRAME || type == SS_WHITEFRAME)
                kind = "line";
            else if (type == SS_BITMAP) kind = "picture";
            else kind = "text";
        } else if (cls == u"edit") {
            kind = "edit";
        } else if (cls == u"msctls_progress32") {
            kind = "progress";
        } else {
            // A control of some other class is listed in the transcript under its class name;
            // picture() has no branch for it and leaves it out.
            kind = utf8(w->cls->name);
        }
        items.push_back({child, w, kind});
    }
    // A stable sort keeps controls at the same position in child order, so the transcript does not
    // vary between runs.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.window->rect.top != b.window->rect.top) return a.window->rect.top < b.window->rect.top;
        return a.window->rect.left < b.window->rect.left;
    });
    return items;
}

// An id set on the dialog itself wins over button styles. Otherwise the first child with the
// default push button style counts. The result 0 means there is none.
int defaultIdOf(HWND dialog) {
    auto w = find(dialog);
    if (!w || !w->dialog) return 0;
    if (w->dialog->hasDefId) return w->dialog->defId;
    for (HWND child : childrenOf(dialog)) {
        auto c = find(child);
        if (c && equalNoCase(c->cls->name, u"Button") && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return static_cast<int>(c->id);
    }
    return 0;
}

// Text of a control on a single line: carriage returns are dropped and a line feed becomes a
// backslash and n, since the transcript holds one control per line. Password fields show one mask
// character per UTF-16 unit, so the secret does not reach the transcript or the screen but its
// length does.
std::string displayText(const Window& w) {
    std::u16string text = w.text;
    // Style bits mean different things per window class, so the password bit counts only on an
    // edit control.
    if ((w.style & ES_PASSWORD) != 0 && equalNoCase(w.cls->name, u"Edit"))
        text = std::u16string(text.size(), w.control.passwordChar != 0 ? w.control.passwordChar : u'*');
    std::string out = utf8(text);
    std::string escaped;
    for (char c : out) {
        if (c == '\r') continue;
        if (c == '\n') escaped += "\\n";
        else escaped += c;
    }
    return escaped;
}

// Names a dialog the same way when it is shown and when it is closed, for example: dialog 102
// "Setup". The number is left out when the resource id is negative.
std::string heading(HWND dialog) {
    auto w = find(dialog);
    std::string s = "dialog";
    if (w && w->dialog && w->dialog->resourceId >= 0) s += " " + std::to_string(w->dialog->resourceId);
    if (w) s += " \"" + utf8(w->text) + "\"";
    return s;
}

// "<kind> <id>: <what it shows>" of a control.
std::string itemValue(const Item& item) {
    const Window& c = *item.window;
    // Controls without an id of their own (IDC_STATIC) show -1.
    const long long id = c.id == 0xFFFF || c.id == static_cast<UINT_PTR>(-1) ? -1 : static_cast<long long>(c.id);
    std::string line = item.kind + " " + std::to_string(id) + ":";
    // A progress bar at 40 in the range 0 to 100 reads "40 of 0..100". A line shows nothing after
    // its id, having no content of its own.
    if (item.kind == "icon") line += " " + iconName(c.control.image);
    else if (item.kind == "progress")
        line += " " + std::to_string(c.control.pos) + " of " + std::to_string(c.control.rangeLow) + ".." +
                std::to_string(c.control.rangeHigh);
    else if (item.kind != "line") line += " \"" + displayText(c) + "\"";
    return line;
}

// ---- Changes after a dialog was shown ----
//
// What each presented dialog showed when it was last looked at: its title and what every
// control shows. A change of a title, a text, a progress position or an icon goes into the
// transcript with the virtual time since the dialog was shown.

struct Watch {
    DWORD shownAt = 0;
    std::map<HWND, std::string> values;  // the dialog itself: its title
};

// Separate from the model's lock. Both watch() and recordChanges() call valuesOf(), which takes
// the model's lock, before or between their holds of this one, so the two are not nested. Keep it
// that way to avoid a deadlock through lock order.
std::mutex& watchLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::map<HWND, Watch>& watches() {
    static auto* all = new std::map<HWND, Watch>;
    return *all;
}

// Snapshot of the title and the control values, taken under the model's lock so that it is
// consistent. Lines are left out because they show nothing that could change. An unknown window
// gives an empty map.
std::map<HWND, std::string> valuesOf(HWND dialog) {
    std::lock_guard<std::recursive_mutex> modelGuard(modelLock());
    std::map<HWND, std::string> values;
    auto w = find(dialog);
    if (!w) return values;
    values[dialog] = "title \"" + utf8(w->text) + "\"";
    for (const Item& item : itemsOf(dialog))
        if (item.kind != "line") values[item.handle] = itemValue(item);
    return values;
}

// Stores the starting snapshot that recordChanges() compares with, and starts the clock for the
// "at ... ms" entries.
void watch(HWND dialog) {
    std::map<HWND, std::string> values = valuesOf(dialog);
    std::lock_guard<std::mutex> guard(watchLock());
    watches()[dialog] = Watch{GetTickCount(), std::move(values)};
}

void appendTranscript(const std::string& text);

// Compares the dialog with its last snapshot and writes one transcript line per new or altered
// value, for example "at 250 ms: progress 1001: 40 of 0..100". A control that disappears gives no
// line.
void recordChanges(HWND dialog) {
    {
        std::lock_guard<std::mutex> guard(watchLock());
        // A cheap early exit: changes are also reported for windows that are not watched, and
        // these need no snapshot.
        if (watches().count(dialog) == 0) return;
    }
    const std::map<HWND, std::string> now = valuesOf(dialog);
    std::string lines;
    {
        std::lock_guard<std::mutex> guard(watchLock());
        auto it = watches().find(dialog);
        // The dialog may have been destroyed on its own thread while the snapshot was taken
        // without this lock, so the entry is looked up again.
        if (it == watches().end()) return;
        Watch& seen = it->second;
        const std::string at = "  at " + std::to_string(GetTickCount() - seen.shownAt) + " ms: ";
        for (const auto& [handle, value] : now) {
            auto before = seen.values.find(handle);
            if (before != seen.values.end() && before->second == value) continue;
            lines += at + value + "\n";
        }
        // The new snapshot replaces the old one, so the next call reports only what changed since
        // now.
        seen.values = now;
    }
    // Written after the lock is released, because the file access may have to wait for the
    // transcript's lock file.
    if (!lines.empty()) appendTranscript(lines);
}

void forget(HWND dialog) {
    std::lock_guard<std::mutex> guard(watchLock());
    watches().erase(dialog);
}

// ---- Acting on a dialog ----

void postKey(HWND dialog, UINT key) {
    auto w = find(dialog);
    if (!w) return;
    HWND target = focusOfThread(w->thread);
    // The focus of that thread may lie in another of its windows. The key then goes to the dialog
    // itself, so that it cannot reach the wrong window.
    if (target == nullptr || (target != dialog && !IsChild(dialog, target))) target = dialog;
    PostMessageW(target, WM_KEYDOWN, key, 1);
    // The low word is the repeat count 1; the two top bits mark a key that was down and is now
    // released, as a real key-up message has them.
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

// A key pressed with Alt held.
void postSystemKey(HWND dialog, UINT key) {
    auto w = find(dialog);
    if (!w) return;
    HWND target = focusOfThread(w->thread);
    if (target == nullptr || (target != dialog && !IsChild(dialog, target))) target = dialog;
    // Bit 29 says Alt is held, which is what sets a system key apart from a plain one. The key-up
    // message adds the two release bits to it.
    PostMessageW(target, WM_SYSKEYDOWN, key, 0x20000001);
    PostMessageW(target, WM_SYSKEYUP, key, 0xE0000001);
}

// Clicks by posting the mouse messages, so the button runs its own code on its own thread, as with
// a real mouse. The point 1,1 lies in the button's client area, and the down message must come
// first or the release would not count as a click.
void pressButton(HWND button) {
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
}

// Finds a button by a name such as idok, by number or by quoted caption. A caption that begins
// with a digit is still taken as a caption, because the operand then starts with the quote. An id
// that no child has gives null; captions are not tried after it.
HWND findButton(HWND dialog, const std::string& what) {
    std::string w = lowerAscii(trim(what));
    int id = -1;
    if (w == "idok") id = IDOK;
    else if (w == "idcancel") id = IDCANCEL;
    else if (w == "idyes") id = IDYES;
    else if (w == "idno") id = IDNO;
    else if (w == "idclose") id = IDCLOSE;
    else if (!w.empty() && std::isdigit(static_cast<unsigned char>(w[0]))) id = std::atoi(w.c_str());
    if (id >= 0) {
        for (HWND child : childrenOf(dialog)) {
            auto c = find(child);
            if (c && static_cast<int>(c->id) == id) return child;
        }
        return nullptr;
    }
    size_t used = 0;
    std::u16string text = wsi::toUtf16(quoted(trim(what), &used));
    for (HWND child : childrenOf(dialog)) {
        auto c = find(child);
        // The caption is compared without its mnemonic marks and without regard to case, so "next"
        // finds a button labelled &Next.
        if (c && equalNoCase(c->cls->name, u"Button") && equalNoCase(stripMnemonic(c->text), text)) return child;
    }
    return nullptr;
}

// Carries out an action; returns what the transcript says about it.
std::string act(HWND dialog, const std::string& action) {
    std::string a = lowerAscii(trim(action));
    if (a == "none") return "left alone";
    if (a == "close") {
        // Only a window with a system menu has a close box.
        if ((GetWindowLongW(dialog, GWL_STYLE) & WS_SYSMENU) == 0) return "no close box";
        PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return "close box";
    }
    if (a.rfind("key ", 0) == 0) {
        std::string k = trim(a.substr(4));
        if (k == "alt+f4") {
            // The close box's key: it needs no system menu.
            postSystemKey(dialog, VK_F4);
            return "key alt+f4";
        }
        UINT key = k == "enter" ? VK_RETURN : k == "esc" || k == "escape" ? VK_ESCAPE : k == "space" ? VK_SPACE
                 : k == "tab" ? VK_TAB : k == "left" ? VK_LEFT : k == "right" ? VK_RIGHT : 0;
        if (key == 0) return "unknown key " + k;
        postKey(dialog, key);
        return "key " + k;
    }
    if (a == "default") {
        const int id = defaultIdOf(dialog);
        HWND button = id != 0 ? GetDlgItem(dialog, id) : nullptr;
        if (button == nullptr) return "no default button";
        // A disabled button would ignore the click, so the transcript gives the reason the dialog
        // stays open.
        if (!IsWindowEnabled(button)) return "default button " + std::to_string(id) + " is disabled";
        pressButton(button);
        return "press " + std::to_string(id) + " (default)";
    }
    if (a.rfind("press ", 0) == 0) {
        // Cut from the action as written, not the lowered copy, so that a failure message can
        // quote it unchanged.
        HWND button = findButton(dialog, trim(action).substr(6));
        if (button == nullptr) return "no button " + trim(action.substr(6));
        const int id = GetDlgCtrlID(button);
        if (!IsWindowEnabled(button)) return "button " + std::to_string(id) + " is disabled";
        pressButton(button);
        return "press " + std::to_string(id);
    }
    return "unknown action " + action;
}

// Title and Text look for the rule's text anywhere in the window text, ignoring case: title "set"
// fits both Setup and Reset. Text searches the children of the dialog, hidden ones included, and
// not its title.
bool matches(const Rule& r, HWND dialog) {
    auto w = find(dialog);
    if (!w) return false;
    switch (r.selector) {
        case Rule::Selector::Any: return true;
        case Rule::Selector::Dialog: return w->dialog && w->dialog->resourceId == r.dialogId;
        case Rule::Selector::Title: return lower(w->text).find(lower(r.text)) != std::u16string::npos;
        case Rule::Selector::Text:
            for (HWND child : childrenOf(dialog)) {
                auto c = find(child);
                if (c && lower(c->text).find(lower(r.text)) != std::u16string::npos) return true;
            }
            return false;
    }
    return false;
}

void appendTranscript(const std::string& text) {
    std::filesystem::path path = transcriptPath();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // Held until the function returns. The stream is declared after it and so is closed and
    // flushed first; swapping the two would release the lock before the text is written.
    wsi::FileLock fileLock(path.string() + ".lock", true);
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << text;
}

void terminalStart();

// Called when a window becomes visible. It picks the answer under the state lock, then describes
// the dialog, starts watching it and answers without that lock. The description comes before the
// answer, so the transcript shows the dialog as it first appeared.
void onShown(HWND window) {
    auto w = find(window);
    // Windows that are not dialogs, and child dialogs embedded in another window, are not
    // presented on their own.
    if (!w || !w->dialog || (w->style & WS_CHILD) != 0) return;
    resolve();
    State& s = state();
    std::string answer;
    std::string action;
    DWORD after = 0;
    Mode m;
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        m = s.active;
        if (std::find(s.shownDialogs.begin(), s.shownDialogs.end(), window) == s.shownDialogs.end())
            s.shownDialogs.push_back(window);
        else
            return;  // shown again after hiding: already presented
        if (m == Mode::Script) {
            for (auto& r : s.rules) {
                // The first unused rule that matches wins, so specific lines belong above an "any"
                // line. A one-time rule is marked used under the lock, so two dialogs shown at
                // once cannot both take it.
                if (r.used || !matches(r, window)) continue;
                if (!r.every) r.used = true;
                action = r.action;
                after = r.afterMs;
                answer = " (script line " + std::to_string(r.line) + ")";
                break;
            }
            // A dialog the script does not provide for still gets an answer, because otherwise the
            // program would wait for ever. The transcript marks this case so a gap in the script
            // can be seen.
            if (action.empty()) {
                action = "default";
                answer = " (no script line)";
            }
        } else if (m == Mode::DefaultButton) {
            action = "default";
        }
    }
    std::string text = "--- " + heading(window) + "\n" + describe(window);
    // Started before the answer is given, so changes the answer causes are recorded with their
    // time.
    watch(window);
    if (const auto picturesSetting = wsi::controlVariable("WSI_UI_PICTURES"); picturesSetting && !picturesSetting->empty()) {
        const std::string& pictures = *picturesSetting;
        // Numbers the pictures across the whole run, so a dialog shown twice gets two files, such
        // as 3-dialog-102.png and 4-dialog-102.png. It is atomic because dialogs may appear on
        // different threads.
        static std::atomic<int> count{0};
        std::error_code ec;
        std::filesystem::create_directories(pictures, ec);
        const int id = w->dialog->resourceId;
        savePicture(window, std::filesystem::path(pictures) /
                                (std::to_string(++count) + "-dialog-" + (id >= 0 ? std::to_string(id) : "memory") + ".png"));
    }
    // The dialog is recorded but gets no answer from here; it stays until the program itself
    // closes it.
    if (m == Mode::Off) {
        appendTranscript(text);
        return;
    }
    if (m == Mode::Terminal) {
        appendTranscript(text + "  answer: by a person at the terminal\n");
        terminalStart();
        // Makes the terminal thread draw again even if it is already running and had drawn this
        // dialog.
        s.dirty = true;
        return;
    }
    if (after == 0) {
        std::string what = act(window, action);
        appendTranscript(text + "  answer: " + what + answer + "\n");
    } else {
        // Recorded before the delay runs, so the line holds the action as the script wrote it and
        // not the outcome that act() returns later.
        appendTranscript(text + "  answer: after " + std::to_string(after) + " ms: " + action + answer + "\n");
        // The wait must not block the dialog's own thread, which has to go on handling messages.
        // The captures are copies because this function returns long before the thread ends.
        std::thread([window, action, after] {
            std::this_thread::sleep_for(wsi::realDuration(after));
            // The dialog may have closed during the wait.
            if (IsWindow(window)) act(window, action);
        }).detach();
    }
}

// Called on any change of a window: it asks for a redraw and lets recordChanges() decide whether
// the window is watched and whether a shown value really differs.
void onChanged(HWND window) {
    state().dirty = true;
    recordChanges(window);
}

void onDestroyed(HWND window) {
    // Comes first, so that controls going away with the dialog are no longer compared or recorded.
    forget(window);
    auto w = find(window);
    State& s = state();
    bool presented = false;
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        auto it = std::find(s.shownDialogs.begin(), s.shownDialogs.end(), window);
        presented = it != s.shownDialogs.end();
        if (presented) s.shownDialogs.erase(it);
    }
    s.dirty = true;
    // A window that onShown() did not present has no opening entry, so it gets no closing one
    // either.
    if (!presented || !w || !w->dialog) return;
    bool last = false;
    {
        std::lock_guard<std::recursive_mutex> guard(s.lock);
        last = s.active == Mode::Terminal && s.shownDialogs.empty();
    }
    if (last) {
        // The program may end right after its last dialog: leave a clean screen behind.
        const char* clear = "\x1b[2J\x1b[H\x1b[?25h";
        (void)!write(STDOUT_FILENO, clear, std::strlen(clear));
    }
    std::string line = "--- closed " + heading(window);
    // The result is written only if the dialog was ended; a dialog destroyed in another way has
    // none to report.
    if (w->dialog->ended) line += ": result " + std::to_string(static_cast<long long>(w->dialog->result));
    appendTranscript(line + "\n");
}

// ---- The terminal ----

struct Terminal {
    termios saved{};
    bool raw = false;
};

Terminal& terminal() {
    static Terminal* t = new Terminal;
    return *t;
}

// Runs at exit and on a signal. Clearing raw makes a second call do nothing, so the settings are
// put back once. It also shows the cursor again, which picture() hides.
void restoreTerminal() {
    Terminal& t = terminal();
    if (!t.raw) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &t.saved);
    t.raw = false;
    const char* show = "\x1b[?25h\x1b[0m\n";
    (void)!write(STDOUT_FILENO, show, std::strlen(show));
}

// Puts the terminal back before the process dies, as exit handlers do not run for a fatal signal.
// The parameter hides the function of the same name, hence the global qualifier.
void onSignal(int signal) {
    restoreTerminal();
    ::signal(signal, SIG_DFL);
    // With the default action restored, raising the signal again ends the process by that signal,
    // so the parent sees the true cause and not a normal exit.
    raise(signal);
}

int terminalWidth() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    // The customary width, used when output is not a terminal or it reports no size.
    return 80;
}

// Display width of UTF-8 text (one column per code point; wide scripts take two).
size_t columns(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Takes everything up to the letter m as zero width. That fits the colour and style
        // sequences used inside rows; sequences ending in another letter must not be measured
        // here.
        if (c == 0x1b) {  // skip escape sequences
            while (i < s.size() && s[i] != 'm') ++i;
            ++i;
            continue;
        }
        int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Lead bytes above E2, which include the East Asian scripts, count as two columns. E2
        // itself covers punctuation and the box-drawing characters and counts as one.
        n += len >= 3 && c >= 0xE2 && c != 0xE2 ? 2 : 1;
        i += static_cast<size_t>(len);
    }
    return n;
}

// Breaks text at spaces to the given width, with line feeds kept as breaks and runs of spaces
// reduced to one. For width 10, "one two three" gives "one two" and "three", since 7 + 1 + 5 is
// 13. A word longer than the width gets a line of its own, uncut. The result has at least one
// line, which picture() needs when it places an icon.
std::vector<std::string> wrap(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string paragraph;
    while (std::getline(in, paragraph)) {
        std::string line;
        std::istringstream words(paragraph);
        std::string word;
        while (words >> word) {
            if (!line.empty() && columns(line) + 1 + columns(word) > width) {
                lines.push_back(line);
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        lines.push_back(line);
    }
    if (lines.empty()) lines.push_back("");
    return lines;
}

// Underlines the character after a single & and turns a doubled one into a plain &: "Save &&
// E&xit" shows as "Save & Exit" with the x underlined.
std::string withMnemonic(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size() && text[i + 1] != u'&') {
            out += "\x1b[4m" + utf8(std::u16string(1, text[i + 1])) + "\x1b[24m";
            ++i;
        } else if (text[i] == u'&') {
            out += "&";
            ++i;
        } else {
            out += utf8(std::u16string(1, text[i]));
        }
    }
    return out;
}

// Each badge is three columns wide; picture() adds one space and fits it into an indent of four,
// so a wider badge would shift the text beside it.
std::string iconBadge(HANDLE image) {
    std::string name = iconName(image);
    if (name == "error") return "\x1b[1;31m(x)\x1b[0m";
    if (name == "warning") return "\x1b[1;33m(!)\x1b[0m";
    if (name == "question") return "\x1b[1;34m(?)\x1b[0m";
    if (name == "information") return "\x1b[1;34m(i)\x1b[0m";
    if (name == "shield") return "\x1b[1;33m(#)\x1b[0m";
    return "(*)";
}

std::string picture(HWND dialog);

void render(HWND dialog) {
    std::string out;
    {
        // Texts and states change on the dialog's thread: read them under the model's lock.
        std::lock_guard<std::recursive_mutex> modelGuard(modelLock());
        out = picture(dialog);
    }
    // Written after the model's lock is released, so a slow terminal does not hold up the
    // program's dialogs.
    if (!out.empty()) (void)!write(STDOUT_FILENO, out.data(), out.size());
}

// Builds the whole screen as one string: title bar, body rows, then the buttons in one row at the
// bottom. The layout follows the sorted order of the controls, not their coordinates. Group boxes
// and bitmaps are left out. The caller must hold the model's lock, as render() does.
std::string picture(HWND dialog) {
    auto w = find(dialog);
    if (!w) return {};
    // A terminal of 80 columns gives a box of 76 and an inner width of 72; one of 40 columns gives
    // 36 and 32. Below 34 columns the box stays at 30.
    const int boxWidth = std::clamp(terminalWidth() - 4, 30, 76);
    const size_t inner = static_cast<size_t>(boxWidth - 4);
    std::vector<std::string> body;
    std::string icon;
    std::vector<std::string> buttons;
    HWND focus = focusOfThread(w->thread);
    // Enter presses the focused push button, else the default one: mark that one.
    int defId = defaultIdOf(dialog);
    if (auto f = find(focus); f && f->parent == dialog && equalNoCase(f->cls->name, u"Button") &&
                              ((f->style & BS_TYPEMASK) == BS_PUSHBUTTON || (f->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON))
        defId = static_cast<int>(f->id);
    for (const Item& item : itemsOf(dialog)) {
        const Window& c = *item.window;
        const bool disabled = (c.style & WS_DISABLED) != 0;
        if (item.kind == "icon") {
            icon = iconBadge(c.control.image);
        } else if (item.kind == "text") {
            if (c.text.empty()) continue;
            std::string text = (c.style & SS_NOPREFIX) != 0 ? utf8(c.text) : utf8(stripMnemonic(c.text));
            // While an icon is waiting for its text, the text is wrapped four columns narrower and
            // indented by four. Later texts use the full width again, because the icon is cleared
            // once it is placed.
            for (auto& l : wrap(text, inner - (icon.empty() ? 0 : 4))) body.push_back((icon.empty() ? "" : "    ") + l);
            if (!icon.empty() && body.size() >= 1) {
                // Puts the badge into the indent of the first line just added. Wrapping with the
                // same width gives the number of those lines: with 3 of them and 5 rows in all,
                // the first is row 2.
                body[body.size() - wrap(text, inner - 4).size()].replace(0, 4, icon + " ");
                icon.clear();
            }
        } else if (item.kind == "line") {
            body.push_back(std::string("\x01"));  // a rule across the box
        } else if (item.kind == "progress") {
            // At least 1, so an empty range does not divide by zero.
            const int range = std::max(1, c.control.rangeHigh - c.control.rangeLow);
            const int percent = (c.control.pos - c.control.rangeLow) * 100 / range;
            // Seven columns are kept free: two brackets, a space and up to four characters for
            // "100%". With an inner width of 72 the bar has 65 cells, and position 30 of 0..200 is
            // 15%, which fills 9.
            const int barWidth = static_cast<int>(inner) - 7;
            // Clamped because a position outside the range would otherwise make one of the two
            // string lengths negative.
            const int filled = barWidth * std::clamp(percent, 0, 100) / 100;
            body.push_back("[" + std::string(static_cast<size_t>(filled), '#') +
                           std::string(static_cast<size_t>(barWidth - filled), '.') + "] " + std::to_string(percent) + "%");
        } else if (item.kind == "check" || item.kind == "radio") {
            std::string mark = item.kind == "check" ? (c.control.check == BST_CHECKED ? "[x] " : "[ ] ")
                                                   : (c.control.check == BST_CHECKED ? "(o) " : "( ) ");
            std::string line = mark + withMnemonic(c.text);
            if (item.handle == focus) line = "\x1b[7m" + line + "\x1b[27m";
            body.push_back(line);
        } else if (item.kind == "edit") {
            std::string value = displayText(c);
            std::string line = "[" + value + std::string(value.size() < 20 ? 20 - value.size() : 0, '_') + "]";
            if (item.handle == focus) line = "\x1b[7m" + line + "\x1b[27m";
            body.push_back(line);
        } else if (item.kind == "button") {
            std::string label = withMnemonic(c.text);
            const bool isDefault = static_cast<int>(c.id) == defId;
            std::string b = (isDefault ? "[[ " : "[ ") + label + (isDefault ? " ]]" : " ]");
            if (disabled) b = "\x1b[2m" + b + "\x1b[22m";
            if (item.handle == focus) b = "\x1b[7m" + b + "\x1b[27m";
            buttons.push_back(b);
        }
    }
    // An icon with no text after it would be lost, so it gets a row of its own at the top.
    if (!icon.empty()) body.insert(body.begin(), icon);
    // Clears the screen, moves to the top left and hides the cursor. restoreTerminal() and the
    // code that runs after the last dialog show it again.
    std::string out = "\x1b[2J\x1b[H\x1b[?25l\n";
    // Pads by display columns, not bytes, so that styled or non-ASCII text keeps the right border
    // straight.
    auto pad = [&](const std::string& s) {
        const size_t used = columns(s);
        return s + std::string(used < inner ? inner - used : 0, ' ');
    };
    std::string title = " " + utf8(w->text) + " ";
    if (columns(title) > inner) title = title.substr(0, inner);
    std::string top = "  \u250c\u2500\x1b[1m" + title + "\x1b[22m";
    // Starts at the title's width plus one because one dash already stands before the title.
    // Together they make inner + 2 columns, the same as the rules and the bottom edge.
    for (size_t i = columns(title) + 1; i < inner + 2; ++i) top += "\u2500";
    out += top + "\u2510\n";
    auto row = [&](const std::string& s) { out += "  \u2502 " + pad(s) + " \u2502\n"; };
    row("");
    for (auto& l : body) {
        if (l == "\x01") {
            std::string rule = "  \u251c";
            for (size_t i = 0; i < inner + 2; ++i) rule += "\u2500";
            out += rule + "\u2524\n";
        } else {
            row(l);
        }
    }
    row("");
    if (!buttons.empty()) {
        std::string line;
        for (auto& b : buttons) line += (line.empty() ? "" : "  ") + b;
        // Spaces in front push the buttons to the right edge of the box.
        const size_t used = columns(line);
        row(std::string(used < inner ? inner - used : 0, ' ') + line);
    }
    std::string bottom = "  \u2514";
    for (size_t i = 0; i < inner + 2; ++i) bottom += "\u2500";
    out += bottom + "\u2518\n\n";
    out += "  \x1b[2mTab/arrows move  Enter presses [[ ]]  Space presses the highlighted  Esc cancels\x1b[22m\n";
    return out;
}

// The most recently shown dialog that is still visible, so when a nested dialog closes the one
// beneath it returns. Hidden dialogs stay in the list and have to be passed over.
HWND topDialog() {
    State& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    for (auto it = s.shownDialogs.rbegin(); it != s.shownDialogs.rend(); ++it)
        if (IsWindowVisible(*it)) return *it;
    return nullptr;
}

// Translates the bytes of one read into window messages. An escape sequence is recognised only if
// it lies whole within this read; an escape byte on its own is the Esc key. Bytes of 0x80 and
// above match no branch and are dropped.
void handleKeys(HWND dialog, const char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == 0x1b) {
            // The sequence is the escape byte and five more, so the last one is at i + 5, which
            // must be below n. It is tested before the three-byte arrow form, which starts with
            // the same bracket.
            if (i + 5 < n && std::strncmp(data + i + 1, "[1;3S", 5) == 0) {  // Alt+F4
                i += 5;
                postSystemKey(dialog, VK_F4);
                continue;
            }
            if (i + 2 < n && data[i + 1] == '[') {
                const char k = data[i + 2];
                i += 2;
                if (k == 'A') postKey(dialog, VK_UP);
                else if (k == 'B') postKey(dialog, VK_DOWN);
                else if (k == 'C') postKey(dialog, VK_RIGHT);
                else if (k == 'D') postKey(dialog, VK_LEFT);
                else if (k == 'Z') postKey(dialog, VK_LEFT);  // Shift+Tab
                // An unknown letter is swallowed along with its prefix, so that it does not count
                // as Esc and cancel the dialog.
                continue;
            }
            postKey(dialog, VK_ESCAPE);
        } else if (c == '\r' || c == '\n') {
            postKey(dialog, VK_RETURN);
        } else if (c == '\t') {
            postKey(dialog, VK_TAB);
        } else if (c == ' ') {
            postKey(dialog, VK_SPACE);
        } else if (c == 0x7f) {
            postKey(dialog, VK_BACK);
        } else if (c >= 0x20 && c < 0x7f) {
            auto w = find(dialog);
            if (!w) return;
            HWND target = focusOfThread(w->thread);
            if (target == nullptr) target = dialog;
            // Printable characters are posted as finished characters, with no key-down and key-up
            // pair around them.
            PostMessageW(target, WM_CHAR, c, 1);
        }
    }
}

// Runs on its own detached thread for the rest of the process. It redraws when the top dialog
// changes or something marked it dirty, and passes keys to the dialog that was on top at the start
// of the round.
void terminalLoop() {
    HWND shown = nullptr;
    for (;;) {
        HWND dialog = topDialog();
        State& s = state();
        // The flag is cleared before drawing, so a change that arrives during the drawing sets it
        // again and leads to another one. When the dialog itself has changed the flag is not read,
        // and a second drawing may follow in the next round.
        if (dialog != shown || (dialog != nullptr && s.dirty.exchange(false))) {
            if (dialog != nullptr) render(dialog);
            else if (shown != nullptr) {
                const char* clear = "\x1b[2J\x1b[H\x1b[?25h";
                (void)!write(STDOUT_FILENO, clear, std::strlen(clear));
            }
            shown = dialog;
        }
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        // The 30 ms limit also sets the pace of redrawing: without a key press, a change shows up
        // after about that time at the latest.
        if (poll(&fd, 1, 30) > 0 && (fd.revents & POLLIN) != 0) {
            char buffer[64];
            ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            // Keys typed while no dialog is open are read and dropped, so they do not answer the
            // next one.
            if (n > 0 && dialog != nullptr) handleKeys(dialog, buffer, static_cast<size_t>(n));
        }
    }
}

void terminalStart() {
    State& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // One terminal thread serves all dialogs, so later calls do nothing. Starting it again would
    // also save the raw settings as the ones to restore.
    if (s.terminalStarted) return;
    s.terminalStarted = true;
    Terminal& t = terminal();
    if (tcgetattr(STDIN_FILENO, &t.saved) == 0) {
        termios raw = t.saved;
        // Keys arrive at once and are not echoed into the drawing. Signal keys are left on, so
        // Ctrl+C still works and goes through onSignal().
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        // Enter then arrives as a carriage return; handleKeys() accepts both forms, which also
        // covers a terminal whose settings could not be changed.
        raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
        // With both values 0 a read returns at once; the waiting is done by poll() in
        // terminalLoop().
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        t.raw = true;
        std::atexit(restoreTerminal);
        signal(SIGINT, onSignal);
        signal(SIGTERM, onSignal);
    }
    std::thread(terminalLoop).detach();
}

}  // namespace

// Takes effect at once and reads the script afresh. Clearing the list makes open dialogs count as
// new, so one that is shown again is presented and answered under the new mode.
void setMode(Mode m) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    s.requested = m;
    s.resolved = false;
    s.shownDialogs.clear();
    resolve();
}

// The mode in effect, so the result is what the request was resolved to and not Automatic. The
// first call may load the script.
Mode mode() {
    resolve();
    std::lock_guard<std::recursive_mutex> guard(state().lock);
    return state().active;
}

std::filesystem::path transcriptPath() { return wsi::machine().store("ui") / "transcript.txt"; }

// One line per visible control in reading order, for example: button 1: "OK" [default] [focus].
// The model's lock is held throughout, so focus, default button and texts belong to the same
// moment. Unlike picture(), it marks the dialog's own default button even when another button has
// the focus.
std::string describe(HWND dialog) {
    std::lock_guard<std::recursive_mutex> modelGuard(modelLock());
    std::string out;
    HWND focus = nullptr;
    if (auto w = find(dialog)) focus = focusOfThread(w->thread);
    const int defId = defaultIdOf(dialog);
    for (const Item& item : itemsOf(dialog)) {
        const Window& c = *item.window;
        std::string line = "  " + itemValue(item);
        if ((item.kind == "check" || item.kind == "radio") && c.control.check == BST_CHECKED) line += " [checked]";
        if (item.kind == "button" && static_cast<int>(c.id) == defId) line += " [default]";
        if ((c.style & WS_DISABLED) != 0) line += " [disabled]";
        if (item.handle == focus) line += " [focus]";
        out += line + "\n";
    }
    return out;
}

}  // namespace wsi::presenter

namespace wsi::ui {

// Connects the presenter to the window model, once per process however often or from however many
// threads it is called.
void ensurePresenter() {
    static std::once_flag once;
    std::call_once(once, [] {
        Observer o;
        o.shown = wsi::presenter::onShown;
        o.changed = wsi::presenter::onChanged;
        o.destroyed = wsi::presenter::onDestroyed;
        setObserver(o);
        wsi::onMachineReload([] {
            auto& s = wsi::presenter::state();
            std::lock_guard<std::recursive_mutex> guard(s.lock);
            // Only marks the mode as out of date; the next dialog or call of mode() reads the
            // settings and the script again. The requested mode and the list of shown dialogs are
            // kept.
            s.resolved = false;
        });
    });
}

}  // namespace wsi::ui
