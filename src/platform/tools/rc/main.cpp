// wsi-rc: the resource compiler step. Reads a resource script (the subset of the .rc
// language the program's resources use) and writes a C++ source file that embeds them in
// the program: wsi-rc <script.rc> <output.cpp> [<depfile>]
//
// Understood: "#define NAME value", "#include "file.h"" (for its #defines) and
// "#include "file.rc"" (its statements too, their file names relative to its own folder);
// other "#" lines are ignored. Resource statements:
//   <name> ICON "file.ico"          -> one RT_ICON per image and the RT_GROUP_ICON
//   <name> BITMAP "file.bmp"        -> the bitmap without its file header (RT_BITMAP)
//   <name> RCDATA "file"            -> the bytes (RT_RCDATA)
//   <name> <TYPE> "file"            -> the bytes under a type of that name (e.g. TEXTFILE)
//   <name> DIALOGEX x, y, cx, cy    -> a DLGTEMPLATEEX (RT_DIALOG), with STYLE, EXSTYLE,
//          CAPTION, FONT, CLASS, MENU and the controls PUSHBUTTON, DEFPUSHBUTTON, LTEXT,
//          CTEXT, RTEXT, EDITTEXT, GROUPBOX, CHECKBOX, AUTOCHECKBOX, RADIOBUTTON,
//          AUTORADIOBUTTON, ICON and CONTROL between BEGIN and END.
// Names are numbers (ordinals) or identifiers (upper-cased names). File names are relative
// to the script's folder.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Turns a resource script into C++ source in three stages. Lexer reads the whole script, follows
// its includes and leaves a flat token list plus a map of defined names. Compiler takes these
// tokens one statement at a time, loads the files they name and appends finished binary resources
// to one list. source() prints that list as byte arrays and a table. Lexer and Compiler share the
// name map, which must be filled with the standard names before lexing starts. A failure at any
// stage is thrown as an exception, which main turns into a message and exit code 1.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The standard values of the names a script uses in styles and ids.
const std::map<std::string, int64_t>& knownNames() {
    // 64-bit values let WS_POPUP (0x80000000) stay positive and IDC_STATIC be -1; the code that
    // writes a style or id narrows it to 32 bits. Some bits have two names, such as WS_GROUP and
    // WS_MINIMIZEBOX, because their meaning depends on whether the window is a control or a
    // top-level window.
    static const std::map<std::string, int64_t> names = {
        {"WS_OVERLAPPED", 0x00000000}, {"WS_POPUP", 0x80000000}, {"WS_CHILD", 0x40000000},
        {"WS_MINIMIZE", 0x20000000}, {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000},
        {"WS_CLIPSIBLINGS", 0x04000000}, {"WS_CLIPCHILDREN", 0x02000000}, {"WS_MAXIMIZE", 0x01000000},
        {"WS_CAPTION", 0x00C00000}, {"WS_BORDER", 0x00800000}, {"WS_DLGFRAME", 0x00400000},
        {"WS_VSCROLL", 0x00200000}, {"WS_HSCROLL", 0x00100000}, {"WS_SYSMENU", 0x00080000},
        {"WS_THICKFRAME", 0x00040000}, {"WS_GROUP", 0x00020000}, {"WS_TABSTOP", 0x00010000},
        {"WS_MINIMIZEBOX", 0x00020000}, {"WS_MAXIMIZEBOX", 0x00010000},
        {"WS_OVERLAPPEDWINDOW", 0x00CF0000}, {"WS_POPUPWINDOW", 0x80880000},
        {"WS_EX_DLGMODALFRAME", 0x00000001}, {"WS_EX_TOPMOST", 0x00000008}, {"WS_EX_TRANSPARENT", 0x00000020},
        {"WS_EX_TOOLWINDOW", 0x00000080}, {"WS_EX_WINDOWEDGE", 0x00000100}, {"WS_EX_CLIENTEDGE", 0x00000200},
        {"WS_EX_CONTROLPARENT", 0x00010000}, {"WS_EX_STATICEDGE", 0x00020000}, {"WS_EX_APPWINDOW", 0x00040000},
        {"WS_EX_LAYOUTRTL", 0x00400000}, {"WS_EX_NOPARENTNOTIFY", 0x00000004}, {"WS_EX_ACCEPTFILES", 0x00000010},
        {"DS_ABSALIGN", 0x01}, {"DS_SYSMODAL", 0x02}, {"DS_LOCALEDIT", 0x20}, {"DS_SETFONT", 0x40},
        {"DS_MODALFRAME", 0x80}, {"DS_NOIDLEMSG", 0x100}, {"DS_SETFOREGROUND", 0x200}, {"DS_3DLOOK", 0x0004},
        {"DS_FIXEDSYS", 0x0008}, {"DS_NOFAILCREATE", 0x0010}, {"DS_CONTROL", 0x0400}, {"DS_CENTER", 0x0800},
        {"DS_CENTERMOUSE", 0x1000}, {"DS_CONTEXTHELP", 0x2000}, {"DS_SHELLFONT", 0x48},
        {"BS_PUSHBUTTON", 0}, {"BS_DEFPUSHBUTTON", 1}, {"BS_CHECKBOX", 2}, {"BS_AUTOCHECKBOX", 3},
        {"BS_RADIOBUTTON", 4}, {"BS_3STATE", 5}, {"BS_AUTO3STATE", 6}, {"BS_GROUPBOX", 7},
        {"BS_USERBUTTON", 8}, {"BS_AUTORADIOBUTTON", 9}, {"BS_OWNERDRAW", 0xB}, {"BS_LEFTTEXT", 0x20},
        {"BS_ICON", 0x40}, {"BS_BITMAP", 0x80}, {"BS_LEFT", 0x100}, {"BS_RIGHT", 0x200}, {"BS_CENTER", 0x300},
        {"BS_TOP", 0x400}, {"BS_BOTTOM", 0x800}, {"BS_VCENTER", 0xC00}, {"BS_MULTILINE", 0x2000},
        {"BS_NOTIFY", 0x4000}, {"BS_FLAT", 0x8000},
        {"SS_LEFT", 0}, {"SS_CENTER", 1}, {"SS_RIGHT", 2}, {"SS_ICON", 3}, {"SS_BLACKRECT", 4},
        {"SS_GRAYRECT", 5}, {"SS_WHITERECT", 6}, {"SS_BLACKFRAME", 7}, {"SS_GRAYFRAME", 8},
        {"SS_WHITEFRAME", 9}, {"SS_SIMPLE", 0xB}, {"SS_LEFTNOWORDWRAP", 0xC}, {"SS_OWNERDRAW", 0xD},
        {"SS_BITMAP", 0xE}, {"SS_ETCHEDHORZ", 0x10}, {"SS_ETCHEDVERT", 0x11}, {"SS_ETCHEDFRAME", 0x12},
        {"SS_REALSIZEIMAGE", 0x800}, {"SS_NOPREFIX", 0x80}, {"SS_NOTIFY", 0x100}, {"SS_CENTERIMAGE", 0x200},
        {"SS_SUNKEN", 0x1000}, {"SS_ENDELLIPSIS", 0x4000}, {"SS_PATHELLIPSIS", 0x8000}, {"SS_WORDELLIPSIS", 0xC000},
        {"ES_LEFT", 0}, {"ES_CENTER", 1}, {"ES_RIGHT", 2}, {"ES_MULTILINE", 4}, {"ES_UPPERCASE", 8},
        {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20}, {"ES_AUTOVSCROLL", 0x40}, {"ES_AUTOHSCROLL", 0x80},
        {"ES_NOHIDESEL", 0x100}, {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000}, {"ES_NUMBER", 0x2000},
        {"PBS_SMOOTH", 1}, {"PBS_VERTICAL", 4}, {"PBS_MARQUEE", 8},
        {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5}, {"IDYES", 6},
        {"IDNO", 7}, {"IDCLOSE", 8}, {"IDHELP", 9}, {"IDC_STATIC", -1},
    };
    return names;
}

// ---- Tokens ----

struct Token {
    // End is the default, so a default-made Token also means "nothing given". dialog() and
    // control() rely on this for a menu, window class or title that the script leaves out.
    enum Kind { Word, Number, Text, Symbol, End } kind = End;
    std::string text;
    // Set for Number tokens only; a Word gets its value later, when the Compiler looks it up among
    // the defined names.
    int64_t number = 0;
    int line = 0;
    fs::path folder;  // of the script the token comes from
};

// Does all its work in the constructor; afterwards the token list no longer changes, so a
// reference from peek() stays valid across calls of next(). Since every #define has been read
// before the first statement is compiled, a name may be used above its definition, and the last
// definition counts for the whole script.
class Lexer {
public:
    // Gathers ordinary lines in body and tokenizes them in blocks. A block ends where another
    // script is included, so that script's tokens land between the statements before and after the
    // #include. The map is held by reference: it must outlive the lexer, and nested lexers add to
    // the same one.
    Lexer(const std::string& source, std::map<std::string, int64_t>& defines, const fs::path& folder)
        : defines_(defines), folder_(folder) {
        std::istringstream in(source);
        std::string line;
        int number = 0;
        int firstLine = 1;
        std::string body;
        while (std::getline(in, line)) {
            ++number;
            size_t first = line.find_first_not_of(" \t");
            // A directive is recognised by "#" as the first character after blanks, before any
            // tokenizing. Conditional lines are not evaluated, so the statements in both branches
            // of an #ifdef are read.
            if (first != std::string::npos && line[first] == '#') {
                // An included script's statements come in where it is included.
                std::vector<Token> included;
                if (directive(line.substr(first), included)) {
                    // The text collected so far must become tokens before the included ones are
                    // appended, or the statements would change order.
                    tokenize(body, firstLine);
                    tokens_.insert(tokens_.end(), included.begin(), included.end());
                    body.clear();
                    // The next block starts on the line after the #include; tokenize() counts on
                    // from here.
                    firstLine = number + 1;
                } else {
                    // An empty line stands in for the directive, so that the line numbers of later
                    // tokens still match the script.
                    body += "\n";
                }
                continue;
            }
            body += line + "\n";
        }
        tokenize(body, firstLine);
    }
    // The scripts and headers included, for the dependency file.
    std::set<std::string> includedFiles;
    // Past the end this keeps returning an End token and does not move, so callers need no check
    // of their own before reading.
    Token next() { return position_ < tokens_.size() ? tokens_[position_++] : Token{}; }
    const Token& peek() const {
        static const Token end;
        return position_ < tokens_.size() ? tokens_[position_] : end;
    }

private:
    // True when it included a script, whose tokens it hands back.
    bool directive(const std::string& line, std::vector<Token>& included) {
        // Handles one "#" line. Only an included .rc file gives true; a #define, a header, an
        // unreadable include and an unknown directive all give false, and the constructor then
        // just keeps the line count.
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "#define") {
            std::string name;
            std::string value;
            in >> name;
            std::getline(in, value);
            const auto slash = value.find("//");
            if (slash != std::string::npos) value.erase(slash);
            // Strips blanks and the outer parentheses, so " (101) // main" has already lost its
            // comment and now becomes "101". When nothing but such characters is left, everything
            // is erased and the name stays undefined.
            value.erase(0, value.find_first_not_of(" \t("));
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == ')' || value.back() == '\r')) value.pop_back();
            if (value.empty()) return false;
            try {
                // Base 0 accepts decimal, 0x hexadecimal and leading-zero octal numbers.
                defines_[name] = std::stoll(value, nullptr, 0);
            } catch (...) {
                // Not a number, so it may be the name of an earlier definition, whose value is
                // copied: after "#define A 5", "#define B A" gives B the value 5. Anything else is
                // passed over without an error here; using the name in an expression later fails
                // with "unknown name".
                auto known = defines_.find(value);
                if (known != defines_.end()) defines_[name] = known->second;
            }
        } else if (word == "#include") {
            std::string file;
            std::getline(in, file);
            const auto open = file.find_first_of("\"<");
            const auto close = file.find_last_of("\">");
            // Needs two separate delimiters; with a single quote character both searches find the
            // same position and the line is ignored.
            if (open == std::string::npos || close <= open) return false;
            // Relative to the folder of the including script, which for a nested include need not
            // be that of the main script.
            const fs::path header = folder_ / file.substr(open + 1, close - open - 1);
            std::ifstream stream(header);
            if (!stream) return false;  // system headers: their names are known already
            std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
            // Reads the included file completely, its own includes too, and puts its definitions
            // into the shared map. This happens for headers as well, so text without a closing
            // quote in a header also stops the run.
            Lexer inner(text, defines_, header.parent_path());
            includedFiles.insert(header.string());
            includedFiles.insert(inner.includedFiles.begin(), inner.includedFiles.end());
            // A header counts only for its definitions and as a dependency; the tokens of its
            // declarations would make no sense as resource statements and are dropped.
            if (header.extension() != ".rc") return false;
            included = inner.tokens_;
            return true;
        }
        return false;
    }

    // Splits one block into tokens and appends them. Characters with no other role, such as a
    // comma, "|" or a brace, become one-character Symbol tokens; a minus sign is one too, so
    // negative numbers are put together later in value().
    void tokenize(const std::string& body, int firstLine) {
        int line = firstLine;
        size_t i = 0;
        while (i < body.size()) {
            const char c = body[i];
            if (c == '\n') {
                ++line;
                ++i;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
            } else if (c == '/' && i + 1 < body.size() && body[i + 1] == '/') {
                while (i < body.size() && body[i] != '\n') ++i;
            } else if (c == '/' && i + 1 < body.size() && body[i + 1] == '*') {
                // Line breaks inside the comment are counted to keep later line numbers right. A
                // comment that is never closed takes the rest of the block.
                i += 2;
                while (i + 1 < body.size() && !(body[i] == '*' && body[i + 1] == '/')) {
                    if (body[i] == '\n') ++line;
                    ++i;
                }
                i += 2;
            } else if (c == '"') {
                std::string text;
                ++i;
                for (;;) {
                    if (i >= body.size()) throw Error("line " + std::to_string(line) + ": unterminated text");
                    if (body[i] == '"') {
                        // A doubled quote stands for one quote character inside the text, so "say
                        // ""hi""" gives say "hi".
                        if (i + 1 < body.size() && body[i + 1] == '"') {
                            text.push_back('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (body[i] == '\\' && i + 1 < body.size()) {
                        const char e = body[i + 1];
                        // n, t and r become control characters; any other escaped character stands
                        // for itself. A backslash in a file name therefore has to be doubled, or
                        // written as a forward slash.
                        text.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e);
                        i += 2;
                        continue;
                    }
                    text.push_back(body[i++]);
                }
                tokens_.push_back({Token::Text, text, 0, line, folder_});
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                // Takes letters along with the digits, which covers hexadecimal digits and
                // suffixes. "0x10L" loses its L below and is read as 16. A number too large for 64
                // bits makes stoll throw, which ends the run through main's handler.
                size_t end = i;
                while (end < body.size() && std::isalnum(static_cast<unsigned char>(body[end]))) ++end;
                std::string text = body.substr(i, end - i);
                while (!text.empty() && (text.back() == 'L' || text.back() == 'l' || text.back() == 'U' || text.back() == 'u')) text.pop_back();
                tokens_.push_back({Token::Number, text, std::stoll(text, nullptr, 0), line, folder_});
                i = end;
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                size_t end = i;
                while (end < body.size() && (std::isalnum(static_cast<unsigned char>(body[end])) || body[end] == '_')) ++end;
                tokens_.push_back({Token::Word, body.substr(i, end - i), 0, line, folder_});
                i = end;
            } else {
                tokens_.push_back({Token::Symbol, std::string(1, c), 0, line, folder_});
                ++i;
            }
        }
    }

    std::map<std::string, int64_t>& defines_;
    // Copied into each token, so that a file name still resolves against its own script after the
    // tokens of several scripts have been merged.
    fs::path folder_;
    std::vector<Token> tokens_;
    size_t position_ = 0;
};

// ---- Output ----

struct Resource {
    // A type or name is either text or a number. The text wins when it is not empty, so code that
    // fills in an ordinal must leave the text empty.
    std::u16string typeName;  // empty: typeOrdinal
    uint16_t typeOrdinal = 0;
    std::u16string name;      // empty: nameOrdinal
    uint16_t nameOrdinal = 0;
    std::string data;
};

// Decodes UTF-8 into UTF-16. The lead byte tells the length and gives the top bits, and each
// following byte adds six: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9. Malformed bytes
// are not reported; a sequence cut short at the end yields the bits it has.
std::u16string widen(const std::string& utf8) {
    std::u16string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        uint32_t c = b;
        size_t len = 1;
        if (b >= 0xF0) { c = b & 0x07; len = 4; }
        else if (b >= 0xE0) { c = b & 0x0F; len = 3; }
        else if (b >= 0xC0) { c = b & 0x1F; len = 2; }
        for (size_t k = 1; k < len && i + k < utf8.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += len;
        if (c >= 0x10000) {
            // Characters above U+FFFF need two units. U+1F600 leaves 0xF600, whose upper ten bits
            // give 0xD83D and lower ten bits 0xDE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// Builds the binary layout of a dialog or icon directory. Values are copied as they lie in memory,
// so the little-endian order that Windows resources use comes from the machine running this tool.
class Writer {
public:
    void word(uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); }
    void dword(uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
    // Ends the text with a zero unit; an empty text is thus a single zero word, which in a dialog
    // template also means "none".
    void text(const std::u16string& t) {
        for (char16_t c : t) word(c);
        word(0);
    }
    // Pads to a multiple of four, counted from the start of bytes. The alignment is right only
    // when the structure being written begins at offset 0 of this Writer.
    void align() {
        while (bytes.size() % 4 != 0) bytes.push_back(0);
    }
    std::string bytes;
};

// A recursive-descent parser over the lexer's tokens: statement() picks the kind of resource,
// dialog() reads a template and calls control() for its lines, and value() reads every number.
// Each method leaves the lexer just behind what it has read.
class Compiler {
public:
    Compiler(const fs::path& script) : folder_(script.parent_path()) {
        // Must come before the Lexer is made, because a #define may refer to a standard name. The
        // script's own definitions are written over these and so take precedence.
        defines_ = knownNames();
        std::ifstream in(script, std::ios::binary);
        if (!in) throw Error("cannot read " + script.string());
        std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A UTF-8 byte order mark would hide a "#" on the first line or turn into symbols that
        // statement() refuses as a resource name.
        if (source.rfind("\xEF\xBB\xBF", 0) == 0) source.erase(0, 3);
        lexer_ = std::make_unique<Lexer>(source, defines_, folder_);
        dependencies.insert(script.string());
        dependencies.insert(lexer_->includedFiles.begin(), lexer_->includedFiles.end());
    }

    void run() {
        while (lexer_->peek().kind != Token::End) statement();
    }

    // In the order they are finished, which is also their order in the generated table; the images
    // of an icon come before its group.
    std::vector<Resource> resources;
    // Every file that was opened successfully. As a sorted set it names each path once and in a
    // stable order, whatever the order of reading.
    std::set<std::string> dependencies;

private:
    [[noreturn]] void fail(const std::string& what) {
        // The line is that of the next unread token, not of one already taken; at the end of the
        // script it is 0.
        throw Error("line " + std::to_string(lexer_->peek().line) + ": " + what);
    }

    // Takes the token before checking it. This does no harm, as a mismatch throws and parsing does
    // not go on.
    Token expect(Token::Kind kind, const char* what) {
        Token t = lexer_->next();
        if (t.kind != kind) fail(std::string(what) + " expected");
        return t;
    }

    // Many callers ignore the result, so a comma between two values may be missing. Where the
    // result is used, the comma announces an optional value.
    bool acceptComma() {
        if (lexer_->peek().kind == Token::Symbol && lexer_->peek().text == ",") {
            lexer_->next();
            return true;
        }
        return false;
    }

    bool atEndOfList() {
        const Token& t = lexer_->peek();
        return t.kind != Token::Symbol || t.text != ",";
    }

    // A number or an expression of names and numbers joined by "|", "+" and "NOT". A
    // control's style starts from the control's own bits (onto): "NOT X" removes them.
    int64_t value(int64_t onto = 0, bool hasBase = false) {
        // Terms are handled from left to right. Starting from 0x50000000 with a base, "NOT
        // WS_VISIBLE | WS_GROUP" first clears 0x10000000 and then sets 0x00020000, giving
        // 0x40020000.
        int64_t result = onto;
        // With a base the first term has to be merged into it; otherwise the first term is the
        // result so far.
        bool first = !hasBase;
        for (;;) {
            bool negate = false;
            if (lexer_->peek().kind == Token::Word && lexer_->peek().text == "NOT") {
                lexer_->next();
                negate = true;
            }
            bool minus = false;
            if (lexer_->peek().kind == Token::Symbol && lexer_->peek().text == "-") {
                lexer_->next();
                minus = true;
            }
            Token t = lexer_->next();
            int64_t term = 0;
            if (t.kind == Token::Number) {
                term = t.number;
            } else if (t.kind == Token::Word) {
                auto it = defines_.find(t.text);
                if (it == defines_.end()) fail("unknown name " + t.text);
                term = it->second;
            } else if (t.kind == Token::Symbol && t.text == "(") {
                // The inner expression starts afresh from 0 and is finished before a minus or NOT
                // in front applies, so "NOT (A | B)" clears the bits of both.
                term = value();
                expect(Token::Symbol, "')'");
            } else {
                fail("value expected");
            }
            if (minus) term = -term;
            if (negate) result &= ~term;
            else result = first ? term : (result | term);
            first = false;
            const Token& op = lexer_->peek();
            if (op.kind == Token::Symbol && (op.text == "|" || op.text == "+")) {
                lexer_->next();
                continue;
            }
            return result;
        }
    }

    // Resolves a name or type to exactly one of its two forms. A number, or a word found among the
    // definitions, sets the ordinal, cut to 16 bits, and leaves name empty. Other words become
    // upper-case text: with no definition, "logo" is stored as LOGO.
    void nameOf(const Token& t, std::u16string& name, uint16_t& ordinal) {
        if (t.kind == Token::Number) {
            ordinal = static_cast<uint16_t>(t.number);
            return;
        }
        auto it = defines_.find(t.text);
        if (t.kind == Token::Word && it != defines_.end()) {
            ordinal = static_cast<uint16_t>(it->second);
            return;
        }
        std::string upper = t.text;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        name = widen(upper);
    }

    // A file named by a text token, relative to the folder of the script that names it.
    std::string readFile(const Token& name) {
        // The token's folder is used, not folder_, since the statement may come from an included
        // script in another directory.
        const fs::path file = name.folder / name.text;
        std::ifstream in(file, std::ios::binary);
        if (!in) fail("cannot read " + file.string());
        dependencies.insert(file.string());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Every statement starts with a name and a type; the type decides what follows. Branches that
    // need one resource append it here, while icon() appends several itself.
    void statement() {
        Token nameToken = lexer_->next();
        if (nameToken.kind != Token::Word && nameToken.kind != Token::Number) fail("resource name expected");
        Token type = expect(Token::Word, "resource type");
        Resource r;
        nameOf(nameToken, r.name, r.nameOrdinal);
        if (type.text == "DIALOGEX" || type.text == "DIALOG") {
            r.typeOrdinal = 5;
            // DIALOG and DIALOGEX both produce the extended template.
            r.data = dialog();
            resources.push_back(r);
        } else if (type.text == "ICON") {
            icon(r, readFile(expect(Token::Text, "file name")));
        } else if (type.text == "BITMAP") {
            std::string bytes = readFile(expect(Token::Text, "file name"));
            // The 14 bytes are the bitmap file header, which a bitmap resource does not contain;
            // its data starts with the info header behind it. The length check also keeps substr()
            // within the file.
            if (bytes.size() < 14 || bytes.compare(0, 2, "BM") != 0) fail("not a bitmap file");
            r.typeOrdinal = 2;
            r.data = bytes.substr(14);
            resources.push_back(r);
        } else if (type.text == "RCDATA") {
            r.typeOrdinal = 10;
            r.data = readFile(expect(Token::Text, "file name"));
            resources.push_back(r);
        } else {
            // A type that is itself a defined name ends up as a number: with "#define TEXTFILE
            // 256" the resource has type 256, without it the type is the text TEXTFILE.
            nameOf(type, r.typeName, r.typeOrdinal);
            r.data = readFile(expect(Token::Text, "file name"));
            resources.push_back(r);
        }
    }

    // An .ico file: its images become RT_ICON resources with new ordinals, listed by the
    // RT_GROUP_ICON resource under the given name.
    void icon(Resource group, const std::string& file) {
        // All header fields are read through this check, so a file that ends early fails instead
        // of being read past its end.
        auto at16 = [&](size_t offset) {
            if (offset + 2 > file.size()) fail("icon file cut short");
            return static_cast<uint16_t>(static_cast<unsigned char>(file[offset]) | (static_cast<unsigned char>(file[offset + 1]) << 8));
        };
        auto at32 = [&](size_t offset) { return static_cast<uint32_t>(at16(offset) | (at16(offset + 2) << 16)); };
        if (at16(0) != 0 || at16(2) != 1) fail("not an icon file");
        const uint16_t count = at16(4);
        Writer directory;
        directory.word(0);
        directory.word(1);
        directory.word(count);
        for (uint16_t i = 0; i < count; ++i) {
            // The directory entries of 16 bytes follow a 6-byte header. For the second image (i =
            // 1) the entry is at 22, its size at 30 and its offset at 34.
            const size_t entry = 6 + 16u * i;
            const uint32_t size = at32(entry + 8);
            const uint32_t offset = at32(entry + 12);
            // Added in 64 bits; in 32 bits an offset near the maximum plus the size could wrap
            // round to a small number and pass.
            if (static_cast<uint64_t>(offset) + size > file.size()) fail("icon image outside the file");
            Resource image;
            image.typeOrdinal = 3;
            // The counter belongs to the Compiler, not to this icon, so images of different icons
            // in one script do not get the same number. The first one is 1.
            image.nameOrdinal = ++iconOrdinal_;
            image.data = file.substr(offset, size);
            resources.push_back(image);
            // The group's entry equals the file's for 12 bytes; the 4-byte file offset after them
            // is replaced by the 2-byte ordinal of the image. The range is known to exist because
            // at32(entry + 12) has read beyond it.
            directory.bytes.append(file, entry, 12);
            directory.word(image.nameOrdinal);
        }
        group.typeOrdinal = 14;
        group.data = directory.bytes;
        resources.push_back(group);
    }

    // Writes a menu, class or title the way dialog templates hold it: quoted text as written, an
    // ordinal as 0xFFFF followed by the number. An ICON control whose title is a name defined as
    // 101 gets the words 0xFFFF, 0x0065.
    void nameOrOrdinal(Writer& w, const Token& t) {
        if (t.kind == Token::Text) {
            w.text(widen(t.text));
            return;
        }
        std::u16string name;
        uint16_t ordinal = 0;
        nameOf(t, name, ordinal);
        if (name.empty()) {
            w.word(0xFFFF);
            w.word(ordinal);
        } else {
            w.text(name);
        }
    }

    // A parsed control waiting to be written. The title stays a token, because only
    // nameOrOrdinal() decides between text and ordinal.
    struct Item {
        uint32_t style = 0;
        uint32_t exStyle = 0;
        int16_t x = 0, y = 0, cx = 0, cy = 0;
        uint32_t id = 0;
        std::u16string className;  // empty: classOrdinal
        uint16_t classOrdinal = 0;
        Token title;
    };

    // Reads the whole dialog first and writes it afterwards, since the template's header holds the
    // number of controls and the final style, which are known only at the end.
    std::string dialog() {
        const int16_t x = static_cast<int16_t>(value());
        acceptComma();
        const int16_t y = static_cast<int16_t>(value());
        acceptComma();
        const int16_t cx = static_cast<int16_t>(value());
        acceptComma();
        const int16_t cy = static_cast<int16_t>(value());
        uint32_t helpId = 0;
        if (acceptComma()) helpId = static_cast<uint32_t>(value());
        uint32_t style = 0x80000000 | 0x00800000 | 0x00080000;  // WS_POPUP | WS_BORDER | WS_SYSMENU
        // Remembered because a caption adds WS_CAPTION only to the default style; a STYLE line is
        // taken as the script gives it.
        bool styleGiven = false;
        uint32_t exStyle = 0;
        std::u16string caption;
        bool hasFont = false;
        uint16_t pointSize = 8;
        uint16_t weight = 0;
        uint8_t italic = 0;
        uint8_t charset = 1;
        std::u16string face;
        Token menu;
        Token windowClass;
        for (;;) {
            const Token& t = lexer_->peek();
            // Options may come in any order. The loop ends at BEGIN or at a token that is not a
            // word, which lets "{" open the list as well.
            if (t.kind != Token::Word || t.text == "BEGIN") break;
            const std::string option = lexer_->next().text;
            if (option == "STYLE") {
                style = static_cast<uint32_t>(value());
                styleGiven = true;
            } else if (option == "EXSTYLE") {
                exStyle = static_cast<uint32_t>(value());
            } else if (option == "CAPTION") {
                caption = widen(expect(Token::Text, "caption").text);
            } else if (option == "FONT") {
                hasFont = true;
                pointSize = static_cast<uint16_t>(value());
                acceptComma();
                face = widen(expect(Token::Text, "font face").text);
                // Weight, italic and character set are optional but positional: each is looked for
                // only behind its own comma, and the defaults above remain otherwise.
                if (acceptComma()) weight = static_cast<uint16_t>(value());
                if (acceptComma()) italic = static_cast<uint8_t>(value());
                if (acceptComma()) charset = static_cast<uint8_t>(value());
            } else if (option == "MENU") {
                menu = lexer_->next();
            } else if (option == "CLASS") {
                windowClass = lexer_->next();
            } else if (option == "LANGUAGE") {
                // Both numbers are read to get past them; the language does not enter the
                // resource.
                value();
                acceptComma();
                value();
            } else {
                fail("unknown dialog option " + option);
            }
        }
        if (!caption.empty() && !styleGiven) style |= 0x00C00000;  // WS_CAPTION
        // This bit tells the reader of the template that font fields follow, so a FONT line has to
        // set it even when STYLE leaves it out.
        if (hasFont) style |= 0x40;                                 // DS_SETFONT
        if (lexer_->peek().kind == Token::Symbol && lexer_->peek().text == "{") lexer_->next();
        else if (expect(Token::Word, "BEGIN").text != "BEGIN") fail("BEGIN expected");
        std::vector<Item> items;
        for (;;) {
            const Token& t = lexer_->peek();
            // When the script ends without a closing END or "}", control() meets the End token and
            // fails, so this loop cannot run on.
            if ((t.kind == Token::Word && t.text == "END") || (t.kind == Token::Symbol && t.text == "}")) {
                lexer_->next();
                break;
            }
            items.push_back(control());
        }
        Writer w;
        // Version 1 followed by 0xFFFF is how Windows tells an extended template from the older
        // form, whose first field is the style.
        w.word(1);
        w.word(0xFFFF);
        w.dword(helpId);
        w.dword(exStyle);
        w.dword(style);
        w.word(static_cast<uint16_t>(items.size()));
        w.word(static_cast<uint16_t>(x));
        w.word(static_cast<uint16_t>(y));
        w.word(static_cast<uint16_t>(cx));
        w.word(static_cast<uint16_t>(cy));
        if (menu.kind == Token::End) w.word(0); else nameOrOrdinal(w, menu);
        if (windowClass.kind == Token::End) w.word(0); else nameOrOrdinal(w, windowClass);
        w.text(caption);
        // Asks the style and not hasFont: a STYLE with DS_SETFONT or DS_SHELLFONT but no FONT line
        // also promises these fields, and they are then written with the defaults and an empty
        // face.
        if ((style & 0x40) != 0) {
            w.word(pointSize);
            w.word(weight);
            w.bytes.push_back(static_cast<char>(italic));
            w.bytes.push_back(static_cast<char>(charset));
            w.text(face);
        }
        for (const Item& item : items) {
            // Each control must start on a 4-byte boundary; the texts before it have any even
            // length.
            w.align();
            // The control's help id, which the script's control lines do not set here.
            w.dword(0);
            w.dword(item.exStyle);
            w.dword(item.style);
            w.word(static_cast<uint16_t>(item.x));
            w.word(static_cast<uint16_t>(item.y));
            w.word(static_cast<uint16_t>(item.cx));
            w.word(static_cast<uint16_t>(item.cy));
            w.dword(item.id);
            if (item.className.empty()) {
                w.word(0xFFFF);
                w.word(item.classOrdinal);
            } else {
                w.text(item.className);
            }
            if (item.title.kind == Token::End) w.word(0); else nameOrOrdinal(w, item.title);
            w.word(0);  // no creation data
        }
        return w.bytes;
    }

    // Reads one control line. CONTROL names its class and has its style before the position; the
    // short forms take class and base style from the table and may add a style after the position.
    Item control() {
        const std::string kind = expect(Token::Word, "control").text;
        // What a short form stands for: window class, style bits beyond child and visible, and
        // whether a title comes before the id. EDITTEXT has none, so its first value is already
        // the id.
        struct Form {
            uint16_t classOrdinal;
            uint32_t style;
            bool hasText;
        };
        static const std::map<std::string, Form> forms = {
            {"PUSHBUTTON", {0x80, 0x00010000 | 0, true}},
            {"DEFPUSHBUTTON", {0x80, 0x00010000 | 1, true}},
            {"CHECKBOX", {0x80, 0x00010000 | 2, true}},
            {"AUTOCHECKBOX", {0x80, 0x00010000 | 3, true}},
            {"RADIOBUTTON", {0x80, 4, true}},
            {"AUTORADIOBUTTON", {0x80, 9, true}},
            {"GROUPBOX", {0x80, 7, true}},
            {"LTEXT", {0x82, 0x00020000 | 0, true}},
            {"CTEXT", {0x82, 0x00020000 | 1, true}},
            {"RTEXT", {0x82, 0x00020000 | 2, true}},
            {"ICON", {0x82, 3, true}},
            {"EDITTEXT", {0x81, 0x00010000 | 0x00800000, false}},
        };
        Item item;
        // WS_CHILD | WS_VISIBLE, the base of every control. DEFPUSHBUTTON adds 0x00010001 to it
        // and gets 0x50010001.
        const uint32_t childVisible = 0x40000000 | 0x10000000;
        if (kind == "CONTROL") {
            item.title = lexer_->next();
            acceptComma();
            item.id = static_cast<uint32_t>(value());
            acceptComma();
            Token cls = lexer_->next();
            static const std::map<std::string, uint16_t> classes = {
                {"BUTTON", 0x80}, {"EDIT", 0x81}, {"STATIC", 0x82}, {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};
            // Upper-cased for the lookup only. A class outside the six standard ones keeps the
            // spelling of the script.
            std::string upper = cls.text;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            auto known = classes.find(upper);
            if (known != classes.end()) item.classOrdinal = known->second;
            else item.className = widen(cls.text);
            acceptComma();
            item.style = static_cast<uint32_t>(value(childVisible, true));
            acceptComma();
            position(item, true);
            if (acceptComma()) item.exStyle = static_cast<uint32_t>(value());
            return item;
        }
        auto form = forms.find(kind);
        if (form == forms.end()) fail("unknown control " + kind);
        item.classOrdinal = form->second.classOrdinal;
        item.style = childVisible | form->second.style;
        if (form->second.hasText) {
            item.title = lexer_->next();
            acceptComma();
        }
        item.id = static_cast<uint32_t>(value());
        acceptComma();
        position(item, kind != "ICON");
        // Works on the form's own bits, so a script can remove one: LTEXT starts with 0x50020000,
        // and "NOT WS_GROUP" leaves 0x50000000.
        if (acceptComma()) item.style = static_cast<uint32_t>(value(item.style, true));
        if (acceptComma()) item.exStyle = static_cast<uint32_t>(value());
        return item;
    }

    void position(Item& item, bool sizeRequired) {
        item.x = static_cast<int16_t>(value());
        acceptComma();
        item.y = static_cast<int16_t>(value());
        // Only an ICON may stop after y, leaving width and height 0. Once a comma follows, the
        // next two values are read as the size, so an ICON with a style must give its size too.
        if (!sizeRequired && atEndOfList()) return;
        acceptComma();
        item.cx = static_cast<int16_t>(value());
        acceptComma();
        item.cy = static_cast<int16_t>(value());
    }

    fs::path folder_;
    // Declared before lexer_, which refers to it, and therefore destroyed after it.
    std::map<std::string, int64_t> defines_;
    // A pointer because the lexer can be made only once the script has been read in the
    // constructor's body.
    std::unique_ptr<Lexer> lexer_;
    uint16_t iconOrdinal_ = 0;
};

// Writes a name as a C++ UTF-16 literal. Quotes, backslashes, question marks (which could form
// trigraphs) and everything outside printable ASCII become hexadecimal escapes.
std::string cText(const std::u16string& text) {
    std::string out = "u\"";
    char piece[8];
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out.push_back(static_cast<char>(c));
        } else {
            std::snprintf(piece, sizeof piece, "\\x%04x", static_cast<unsigned>(c));
            out += piece;
            // Closes the literal and opens a new one after each escape, because a hexadecimal
            // escape would swallow digits that follow it. A"1 becomes u"A\x0022" u"1", which the
            // compiler joins again.
            out += "\" u\"";
        }
    }
    return out + "\"";
}

// Array number i belongs to table row i; both loops must go through the list in the same order for
// the names data0, data1 and so on to match.
std::string source(const std::vector<Resource>& resources) {
    std::string out = "// Written by wsi-rc from the program's resource script.\n#include \"wsi/resources.h\"\n\nnamespace {\n";
    char piece[8];
    for (size_t i = 0; i < resources.size(); ++i) {
        out += "const unsigned char data" + std::to_string(i) + "[] = {";
        const std::string& d = resources[i].data;
        for (size_t k = 0; k < d.size(); ++k) {
            if (k % 20 == 0) out += "\n    ";
            std::snprintf(piece, sizeof piece, "%u,", static_cast<unsigned char>(d[k]));
            out += piece;
        }
        // C++ has no arrays without elements, so empty data gets one byte; the table still states
        // the true size 0.
        if (d.empty()) out += "0";
        out += "\n};\n";
    }
    out += "const wsi::EmbeddedResource resources[] = {\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        const Resource& r = resources[i];
        // nullptr in a text column means that the ordinal before it counts. A dialog numbered 101
        // starts its row with 5, nullptr, 101, nullptr.
        out += "    {" + std::to_string(r.typeOrdinal) + ", " + (r.typeName.empty() ? "nullptr" : cText(r.typeName)) + ", " +
               std::to_string(r.nameOrdinal) + ", " + (r.name.empty() ? "nullptr" : cText(r.name)) + ", data" +
               std::to_string(i) + ", " + std::to_string(r.data.size()) + "},\n";
    }
    // The table needs a row for the same reason; the count passed to the registration stays 0, so
    // this row is not counted.
    if (resources.empty()) out += "    {0, nullptr, 0, nullptr, nullptr, 0},\n";
    out += "};\nconst wsi::ResourceRegistration registration(resources, " + std::to_string(resources.size()) + ");\n}  // namespace\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: wsi-rc <script.rc> <output.cpp> [<depfile>]\n";
        return 2;
    }
    try {
        Compiler compiler(argv[1]);
        compiler.run();
        // Opened only after the script has compiled, so an error in the script leaves an existing
        // output file untouched.
        std::ofstream out(argv[2], std::ios::binary);
        out << source(compiler.resources);
        // Catches a file that could not be opened as well, since writing to a stream in a failed
        // state does nothing and keeps the state.
        if (!out) throw Error(std::string("cannot write ") + argv[2]);
        if (argc > 3) {
            std::ofstream dep(argv[3]);
            // A make rule with the output as target and one file on each continued line, so a
            // change in an icon or header also triggers a rebuild.
            dep << argv[2] << ":";
            for (const auto& file : compiler.dependencies) dep << " \\\n  " << file;
            dep << "\n";
        }
    } catch (const std::exception& e) {
        // Also reached by standard library exceptions, such as a number out of range, whose text
        // carries no script line.
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
