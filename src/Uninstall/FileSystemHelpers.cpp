#include "Uninstall/FileSystemHelpers.h"

#include <afx.h>
#include <shellapi.h>
#include <shlobj.h>
#include <winioctl.h>

#include <cstring>
#include <cwctype>
#include <optional>
#include <random>
#include <vector>

#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/ProtectedDescriptor.h"
#include "Uninstall/RemovalLog.h"
#include "Uninstall/SecurityHelpers.h"
#include "ui/gr1/wildcard.h"

namespace Morv {

namespace {

std::u16string randomPart() {
    std::random_device source;
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    std::u16string text;
    // 64 bits: the folder is made exclusively with a protected list, so its name need only be
    // unknown beforehand, and a short one leaves room on the command lines that name it.
    for (int i = 0; i < 2; ++i) {
        const uint32_t value = source();
        for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
    }
    return text;
}

}  // namespace

namespace {

bool isSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

// A full local path as Windows makes it full: the drive letter and the components, without
// empty and "." components, each ".." taking off the component before it (never the drive),
// without the dots and blanks that end the last component when no separator follows it, and
// without one dot that ends any other component ("D:\MALVO \Tools" lies in "MALVO ", not in
// "MALVO"). Nothing for a text that is not of the form "X:\...".
struct FolderPath {
    char16_t drive = 0;
    std::vector<std::u16string> components;

    // This path is the other one or a folder above it, compared without regard to case.
    bool holds(const FolderPath& other) const {
        if (upper(drive) != upper(other.drive) || components.size() > other.components.size()) return false;
        for (size_t i = 0; i < components.size(); ++i)
            if (folded(components[i]) != folded(other.components[i])) return false;
        return true;
    }
    // The text Windows takes back to the same path: a component ending in a dot is written
    // with one more dot before a separator, and a last one ending in a dot or blank is
    // followed by a separator.
    std::u16string text() const {
        std::u16string out{drive, u':', u'\\'};
        for (size_t i = 0; i < components.size(); ++i) {
            const std::u16string& component = components[i];
            const bool last = i + 1 == components.size();
            out += (i == 0 ? u"" : u"\\") + component;
            if (component.back() == u'.' && !last) out += u'.';
            if (last && component.back() == u'.') out += u".\\";
            if (last && component.back() == u' ') out += u"\\";
        }
        return out;
    }
    static char16_t upper(char16_t unit) { return static_cast<char16_t>(std::towupper(static_cast<wint_t>(unit))); }
    static std::u16string folded(std::u16string text) {
        for (char16_t& unit : text) unit = upper(unit);
        return text;
    }
};

bool localAbsolute(const std::u16string& text) {
    return text.size() >= 3 && text[0] < 0x80 && std::iswalpha(static_cast<wint_t>(text[0])) && text[1] == u':' &&
           isSeparator(text[2]);
}

bool climbing(const std::u16string& text) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !isSeparator(text[end])) ++end;
        if (text.compare(start, end - start, u"..") == 0) return true;
        start = end + 1;
    }
    return false;
}

// A path in its final form ("\\?\C:\..." as GetFinalPathNameByHandleW gives it, or the object
// manager's "\??\C:\...") holds its names as they are: nothing is trimmed, and only a backslash
// separates. A "." or ".." there is a name no folder has: no path at all.
std::optional<FolderPath> verbatimPath(const std::u16string& text) {
    for (std::u16string_view prefix : {std::u16string_view(u"\\\\?\\"), std::u16string_view(u"\\??\\")}) {
        if (text.size() < prefix.size() + 3 || text.compare(0, prefix.size(), prefix) != 0) continue;
        const std::u16string rest = text.substr(prefix.size());
        if (!localAbsolute(rest) || rest[2] != u'\\' || rest.find(u'/') != std::u16string::npos) return std::nullopt;
        FolderPath path;
        path.drive = FolderPath::upper(rest[0]);
        size_t start = 3;
        while (start <= rest.size()) {
            size_t end = rest.find(u'\\', start);
            if (end == std::u16string::npos) end = rest.size();
            std::u16string component = rest.substr(start, end - start);
            start = end + 1;
            if (component == u"." || component == u"..") return std::nullopt;
            if (!component.empty()) path.components.push_back(std::move(component));
        }
        return path;
    }
    return std::nullopt;
}

std::optional<FolderPath> folderPath(const std::u16string& text) {
    if (std::optional<FolderPath> final = verbatimPath(text)) return final;
    if (!localAbsolute(text)) return std::nullopt;
    FolderPath path;
    path.drive = FolderPath::upper(text[0]);
    size_t start = 3;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !isSeparator(text[end])) ++end;
        std::u16string component = text.substr(start, end - start);
        const bool last = end >= text.size();
        start = end + 1;
        if (component == u"..") {
            if (!path.components.empty()) path.components.pop_back();
            continue;
        }
        if (component == u".") continue;
        if (last) {
            while (!component.empty() && (component.back() == u'.' || component.back() == u' ')) component.pop_back();
        } else if (!component.empty() && component.back() == u'.') {
            component.pop_back();
        }
        if (!component.empty()) path.components.push_back(std::move(component));
    }
    return path;
}

// The path strictly below the folder.
bool below(const FolderPath& folder, const FolderPath& path) {
    return folder.holds(path) && path.components.size() > folder.components.size();
}

// The final path of an open file or folder, every link and short name on the way followed, its
// names as they are; nothing when it lies on no drive.
std::optional<FolderPath> finalPathOf(HANDLE file) {
    std::u16string buffer(MAX_PATH, u'\0');
    DWORD length = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= buffer.size()) {
        buffer.resize(length);
        length = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    if (length == 0 || length >= buffer.size()) return std::nullopt;
    buffer.resize(length);
    // "\\?\C:\..." for a drive; a network path ("\\?\UNC\...") is on no drive.
    return verbatimPath(buffer);
}

// The same for an existing file or folder by its path; nothing when it cannot be opened.
std::optional<FolderPath> finalFolderPath(const std::u16string& path) {
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<FolderPath> final = finalPathOf(file);
    CloseHandle(file);
    return final;
}

bool isLink(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void findBelow(const std::u16string& folder, const std::u16string& extension, std::vector<std::u16string>* list) {
    CFileFind finder;
    BOOL more = finder.FindFile((folder + u"\\*.*").c_str());
    while (more) {
        more = finder.FindNextFile();
        if (finder.IsDots()) continue;
        const std::u16string path(finder.GetFilePath().GetString());
        if (finder.IsDirectory() && !finder.MatchesMask(FILE_ATTRIBUTE_REPARSE_POINT))
            findBelow(path, extension, list);
        const size_t dot = path.rfind(u'.');
        const std::u16string ending = dot == std::u16string::npos ? path : path.substr(dot);
        if ((extension.empty() || ending == extension) && list != nullptr) list->push_back(withoutNtPrefix(path));
    }
}

}  // namespace

void findFilesByExtension(const std::u16string& folder, const std::u16string& extension,
                          std::vector<std::u16string>* list) {
    // Searched through the "\\?\" form, which reaches a tree deeper than MAX_PATH; the paths
    // found are given without it.
    const std::u16string start = longPathForm(folder);
    if (isLink(GetFileAttributesW(start.c_str()))) return;
    findBelow(start, extension, list);
}

bool isFullLocalPath(const std::u16string& path) { return localAbsolute(path); }

bool climbsUp(const std::u16string& path) { return climbing(path); }

std::u16string fullLocalPath(const std::u16string& path) {
    const std::optional<FolderPath> full = folderPath(path);
    return full ? full->text() : std::u16string();
}

bool isPathBelow(const std::u16string& path, const std::u16string& folder) {
    const std::optional<FolderPath> outer = folderPath(folder);
    const std::optional<FolderPath> inner = folderPath(path);
    return outer && inner && !outer->components.empty() && below(*outer, *inner);
}

bool isPathAtOrBelow(const std::u16string& path, const std::u16string& folder) {
    const std::optional<FolderPath> outer = folderPath(folder);
    const std::optional<FolderPath> inner = folderPath(path);
    return outer && inner && !outer->components.empty() && outer->holds(*inner);
}

std::u16string windowsFolderPath() {
    WCHAR buffer[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::u16string(buffer, length) : std::u16string();
}

namespace {

std::u16string userProfileFolder() {
    PIDLIST_ABSOLUTE list = nullptr;
    if (SHGetSpecialFolderLocation(nullptr, CSIDL_PROFILE, &list) != S_OK || list == nullptr) return {};
    WCHAR buffer[MAX_PATH] = {};
    const BOOL found = SHGetPathFromIDListW(list, buffer);
    CoTaskMemFree(list);
    return found ? std::u16string(buffer) : std::u16string();
}

}  // namespace

std::u16string parentOf(const std::u16string& path) {
    // A separator that ends the path keeps the blank or dot that ends its last name.
    const bool kept = path.size() > 3 && isSeparator(path.back()) &&
                      (path[path.size() - 2] == u' ' || path[path.size() - 2] == u'.');
    const size_t end = kept ? path.size() - 2 : std::u16string::npos;
    const size_t slash = path.find_last_of(u"\\/", end);
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

const char16_t* systemFolderRefusal(const std::u16string& text) {
    // A drive root, a relative path or one that climbs has no folder strictly below it.
    if (!isFullLocalPath(text) || climbsUp(text) || !isPathAtOrBelow(text, text))
        return u"not a folder below a drive root";
    // Judged as Windows makes it full: "C:\Users\Bob\" and "C:\Users\Bob\." are the profile.
    const std::u16string folder = fullLocalPath(text);
    const std::u16string windows = windowsFolderPath();
    if (windows.empty() || holdsAnyFormOf(folder, windows)) return u"the Windows folder";
    const std::u16string profile = userProfileFolder();
    const std::u16string profiles = parentOf(profile);
    if (profiles.empty() || holdsAnyFormOf(folder, profiles)) return u"the user profiles";
    // Every profile, also one moved elsewhere and reached through a link at its usual place.
    if (isSameFolder(parentOf(folder), profiles) || holdsAnyFormOf(folder, profile)) return u"a user profile";
    for (const std::u16string& forms : folderForms(profiles)) {
        std::vector<std::u16string> entries;
        gr1::find_files(forms, gr1::tstring(u"*"), entries);
        for (const std::u16string& entry : entries) {
            const DWORD attributes = GetFileAttributesW(entry.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                holdsAnyFormOf(folder, entry))
                return u"a user profile";
        }
    }
    return nullptr;
}

namespace {

// An unquoted command line's program as it is written: the text up to its first ".exe" that
// ends a name (arguments may follow), else the whole line.
std::u16string writtenUnquotedProgram(const std::u16string& line) {
    std::u16string folded(line);
    for (char16_t& c : folded)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    for (size_t exe = folded.find(u".exe"); exe != std::u16string::npos; exe = folded.find(u".exe", exe + 1)) {
        const size_t end = exe + 4;
        if (end == line.size() || line[end] == u' ' || line[end] == u'\t') return line.substr(0, end);
    }
    return line;
}

std::u16string withoutLeadingBlanks(const std::u16string& text) {
    const size_t start = text.find_first_not_of(u" \t");
    return start == std::u16string::npos ? std::u16string() : text.substr(start);
}

}  // namespace

std::u16string commandLineWrittenProgram(const std::u16string& commandLine) {
    const std::u16string line = withoutLeadingBlanks(commandLine);
    if (line.empty()) return {};
    if (line[0] == u'"') {
        const size_t close = line.find(u'"', 1);
        return line.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1);
    }
    return writtenUnquotedProgram(line);
}

std::u16string commandLineProgram(const std::u16string& commandLine) {
    const std::u16string line = withoutLeadingBlanks(commandLine);
    if (line.empty() || line[0] == u'"') return commandLineWrittenProgram(line);
    // Unquoted, Windows tries the text up to each blank in turn ("C:\Program Files\x.exe -a"
    // first runs "C:\Program.exe" when there is one).
    for (size_t blank = line.find(u' '); ; blank = line.find(u' ', blank + 1)) {
        const std::u16string candidate = line.substr(0, blank);
        for (const std::u16string& file : {candidate, candidate + u".exe"})
            if (isExistingFile(Q7String(file.c_str()))) return file;
        if (blank == std::u16string::npos) break;
    }
    // Nothing there (any more): the program ends with its ".exe"; arguments may follow.
    return writtenUnquotedProgram(line);
}

std::u16string withoutNtPrefix(const std::u16string& path) {
    // "\??\C:\..." (the object manager's form) and "\\?\C:\..." name the same file.
    for (std::u16string_view prefix : {std::u16string_view(u"\\??\\"), std::u16string_view(u"\\\\?\\")})
        if (path.size() > prefix.size() + 2 && path.compare(0, prefix.size(), prefix) == 0 &&
            path[prefix.size() + 1] == u':')
            return path.substr(prefix.size());
    return path;
}

std::u16string expandedEnvironmentText(const std::u16string& text) {
    if (text.find(u'%') == std::u16string::npos) return text;
    std::u16string buffer(text.size() + 260, u'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (needed == 0) return text;
        if (needed <= buffer.size()) {
            buffer.resize(needed - 1);
            return buffer;
        }
        buffer.assign(needed, u'\0');
    }
    return text;
}

std::u16string nativeExpandedText(const std::u16string& text) {
    if (text.find(u'%') == std::u16string::npos) return text;
    BOOL wow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &wow64) || !wow64) return expandedEnvironmentText(text);
    // A 64-bit process has the native folders where this 32-bit one has the "(x86)" ones.
    static const std::pair<std::u16string_view, std::u16string_view> kNative[] = {
        {u"PROGRAMFILES", u"%ProgramW6432%"}, {u"COMMONPROGRAMFILES", u"%CommonProgramW6432%"}};
    std::u16string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find(u'%', at);
        const size_t close = open == std::u16string::npos ? open : text.find(u'%', open + 1);
        if (close == std::u16string::npos) {
            out += text.substr(at);
            break;
        }
        out += text.substr(at, open - at);
        const std::u16string name = text.substr(open + 1, close - open - 1);
        const std::u16string variable = text.substr(open, close - open + 1);
        std::u16string upper = name;
        for (char16_t& c : upper)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        bool replaced = false;
        for (const auto& [own, native] : kNative)
            if (upper == own) {
                out += native;
                replaced = true;
            }
        if (replaced || (!name.empty() && expandedEnvironmentText(variable) != variable)) {
            if (!replaced) out += variable;
            at = close + 1;
        } else if (name.empty()) {
            // "%%" names no variable and is read as a pair, as the system's own expansion reads it.
            out += u"%%";
            at = close + 1;
        } else {
            // No variable: the first "%" stays, and the second may open the next one.
            out += u'%';
            at = open + 1;
        }
    }
    return expandedEnvironmentText(out);
}

std::u16string reachedPath(const std::u16string& path) {
    const std::optional<FolderPath> full = folderPath(path);
    if (!full) return {};
    // The deepest folder on the way that exists tells where the rest would lie. Each folder on
    // the way is opened by the text Windows takes back to that very folder: a name that ends
    // in a blank or a dot before a separator keeps it, as it does in the whole path.
    for (size_t depth = full->components.size();; --depth) {
        FolderPath head{full->drive, {full->components.begin(), full->components.begin() + static_cast<long>(depth)}};
        const std::u16string text = head.text();
        const std::optional<FolderPath> reached = finalFolderPath(text);
        if (reached) {
            FolderPath out = *reached;
            out.components.insert(out.components.end(), full->components.begin() + static_cast<long>(depth),
                                  full->components.end());
            return out.text();
        }
        // Only a part that is not there gives way to its folder: one that is there but cannot
        // be followed to a drive (a link to a network share, to a volume without a letter, or
        // to nothing) leaves the place unknown.
        if (GetFileAttributesW(text.c_str()) != INVALID_FILE_ATTRIBUTES) return {};
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return {};
        if (depth == 0) return full->text();
    }
}

std::vector<std::u16string> linksOnTheWay(const std::u16string& path) {
    std::vector<std::u16string> links;
    const std::optional<FolderPath> full = folderPath(path);
    if (!full) return links;
    for (size_t depth = 1; depth <= full->components.size(); ++depth) {
        const FolderPath head{full->drive, {full->components.begin(), full->components.begin() + static_cast<long>(depth)}};
        const DWORD attributes = GetFileAttributesW(head.text().c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) break;
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) links.push_back(head.text());
    }
    return links;
}

bool reachedThroughLink(const std::u16string& path) { return !linksOnTheWay(path).empty(); }

namespace {

// What a link holds, as FSCTL_GET_REPARSE_POINT lays it out (the layout has no header of its
// own in the SDK's user headers): the tag, then a junction's or a symbolic link's names.
struct ReparseData {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
};
constexpr DWORD kSymbolicLinkRelative = 1;

// Where a link leads: from the drive's root of a full target, or (without start) from the
// folder that holds the link for a relative one, by these names.
struct LinkTarget {
    std::optional<FolderPath> start;
    std::vector<std::u16string> names;
};

std::optional<LinkTarget> linkTarget(const std::u16string& link) {
    const HANDLE file = CreateFileW(link.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<unsigned char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD size = 0;
    const BOOL read = DeviceIoControl(file, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                                      static_cast<DWORD>(data.size()), &size, nullptr);
    CloseHandle(file);
    if (!read || size < sizeof(ReparseData)) return std::nullopt;
    ReparseData head{};
    std::memcpy(&head, data.data(), sizeof head);
    // A symbolic link's names come after its flags; any other kind of reparse point leads
    // somewhere this cannot tell.
    size_t names = sizeof head;
    DWORD flags = 0;
    if (head.tag == IO_REPARSE_TAG_SYMLINK) {
        if (size < names + sizeof flags) return std::nullopt;
        std::memcpy(&flags, data.data() + names, sizeof flags);
        names += sizeof flags;
    } else if (head.tag != IO_REPARSE_TAG_MOUNT_POINT) {
        return std::nullopt;
    }
    if (names + head.substituteOffset + head.substituteLength > size || head.substituteLength % 2 != 0)
        return std::nullopt;
    std::u16string substitute(head.substituteLength / 2, u'\0');
    std::memcpy(substitute.data(), data.data() + names + head.substituteOffset, head.substituteLength);
    LinkTarget target;
    if (head.tag == IO_REPARSE_TAG_SYMLINK && (flags & kSymbolicLinkRelative) != 0) {
        size_t start = 0;
        // "\x" starts from the root of the link's own drive.
        if (!substitute.empty() && substitute[0] == u'\\') {
            const std::optional<FolderPath> own = folderPath(link);
            if (!own) return std::nullopt;
            target.start = FolderPath{own->drive, {}};
            start = 1;
        }
        while (start <= substitute.size()) {
            size_t end = substitute.find(u'\\', start);
            if (end == std::u16string::npos) end = substitute.size();
            if (end > start) target.names.push_back(substitute.substr(start, end - start));
            start = end + 1;
        }
        return target;
    }
    // A full target names a drive ("\??\C:\..."); a volume without a letter or a network
    // share leads where no folder of a drive can be judged.
    const std::optional<FolderPath> full = verbatimPath(substitute);
    if (!full) return std::nullopt;
    target.start = FolderPath{full->drive, {}};
    target.names = full->components;
    return target;
}

}  // namespace

namespace {

// The verbatim form of a path: its names as they are, whatever they end in.
std::u16string verbatimText(const FolderPath& path) {
    std::u16string out = u"\\\\?\\";
    out += path.drive;
    out += u":";
    for (const std::u16string& component : path.components) out += u"\\" + component;
    if (path.components.empty()) out += u"\\";
    return out;
}

}  // namespace

bool deleteFileInHeldFolders(const std::u16string& path, const std::u16string& root) {
    const std::u16string holder = parentOf(fullLocalPath(path));
    const size_t cut = path.find_last_of(u"\\/");
    const std::optional<FolderPath> reachedRoot = folderPath(reachedPath(root));
    if (holder.empty() || cut == std::u16string::npos || !reachedRoot || reachedRoot->components.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // A folder that is gone says so, as the deletion would.
    const std::optional<FolderPath> folder = finalFolderPath(holder);
    if (!folder || !reachedRoot->holds(*folder)) {
        const DWORD error = GetLastError();
        SetLastError(!folder && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? error
                                                                                                 : ERROR_ACCESS_DENIED);
        return false;
    }
    // Each folder from the root down is opened as itself and kept from being renamed or removed
    // while the file goes: none can give way to a link out of the suite meanwhile. One that is
    // a link already is refused.
    std::vector<HANDLE> held;
    const auto release = [&held] {
        for (HANDLE handle : held) CloseHandle(handle);
    };
    FolderPath at{folder->drive, {}};
    for (const std::u16string& component : folder->components) {
        at.components.push_back(component);
        if (at.components.size() < reachedRoot->components.size()) continue;
        const std::u16string text = verbatimText(at);
        const HANDLE handle = CreateFileW(text.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                          nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            release();
            SetLastError(error);
            return false;
        }
        held.push_back(handle);
        BY_HANDLE_FILE_INFORMATION information{};
        if (!GetFileInformationByHandle(handle, &information) ||
            (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            release();
            SetLastError(ERROR_ACCESS_DENIED);
            return false;
        }
    }
    FolderPath file = *folder;
    file.components.push_back(path.substr(cut + 1));
    const bool deleted = deleteFileClearingReadOnly(Q7String(verbatimText(file).c_str()));
    const DWORD error = GetLastError();
    release();
    SetLastError(error);
    return deleted;
}

std::optional<WayOfPath> wayOfPath(const std::u16string& path) {
    // As many as Windows follows while it opens one path.
    constexpr size_t kMaxLinksFollowed = 63;
    const std::optional<FolderPath> full = folderPath(path);
    if (!full) return std::nullopt;
    WayOfPath way;
    FolderPath at{full->drive, {}};
    std::vector<std::u16string> pending(full->components.rbegin(), full->components.rend());
    while (!pending.empty()) {
        const std::u16string name = std::move(pending.back());
        pending.pop_back();
        if (name == u".") continue;
        if (name == u"..") {
            if (!at.components.empty()) at.components.pop_back();
            continue;
        }
        const std::u16string folder = at.text();
        if (way.folders.empty() || way.folders.back() != folder) way.folders.push_back(folder);
        FolderPath next = at;
        next.components.push_back(name);
        const std::u16string text = next.text();
        const DWORD attributes = GetFileAttributesW(text.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            // The rest is not there: nothing further on the way to judge.
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return way;
            return std::nullopt;
        }
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            at = std::move(next);
            continue;
        }
        way.links.push_back(text);
        if (way.links.size() > kMaxLinksFollowed) return std::nullopt;
        const std::optional<LinkTarget> target = linkTarget(text);
        if (!target) return std::nullopt;
        if (target->start) at = *target->start;
        pending.insert(pending.end(), target->names.rbegin(), target->names.rend());
    }
    way.reached = at.text();
    return way;
}

bool isSameFolder(const std::u16string& one, const std::u16string& other) {
    return isPathAtOrBelow(one, other) && isPathAtOrBelow(other, one);
}

std::vector<std::u16string> folderForms(const std::u16string& folder) {
    std::vector<std::u16string> forms;
    const std::u16string full = fullLocalPath(folder);
    if (full.empty()) return forms;
    forms.push_back(full);
    const std::u16string reached = reachedPath(full);
    if (!reached.empty() && !isSameFolder(reached, full)) forms.push_back(reached);
    return forms;
}

bool holdsAnyFormOf(const std::u16string& folder, const std::u16string& other) {
    for (const std::u16string& form : folderForms(other))
        if (isPathAtOrBelow(form, folder)) return true;
    return false;
}

namespace {

// Whether a form of the path and a form of the folder stand as the comparison asks.
bool anyFormsMeet(const std::u16string& path, const std::u16string& folder,
                  bool (*meet)(const std::u16string&, const std::u16string&)) {
    if (meet(path, folder)) return true;
    const std::vector<std::u16string> folders = folderForms(folder);
    for (const std::u16string& form : folderForms(path))
        for (const std::u16string& outer : folders)
            if (meet(form, outer)) return true;
    return false;
}

}  // namespace

bool liesBelow(const std::u16string& path, const std::u16string& folder) {
    return anyFormsMeet(path, folder, isPathBelow);
}

bool liesAtOrBelow(const std::u16string& path, const std::u16string& folder) {
    return anyFormsMeet(path, folder, isPathAtOrBelow);
}

bool deleteFolderTreeLogged(const Q7String& folder) {
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        logRemovalFailure(u"Deleting the folder", folder, error);
        return false;
    }
    // The suite's own folders go whole, read-only ones too.
    if (deleteDirectoryTree(folder, true)) return true;
    logRemovalFailure(u"Deleting the folder", folder, GetLastError());
    return false;
}

std::u16string resolvedPath(const std::u16string& path) {
    const std::optional<FolderPath> final = finalFolderPath(path);
    return final ? final->text() : std::u16string();
}

std::u16string resolvedPathOf(HANDLE file) {
    const std::optional<FolderPath> final = finalPathOf(file);
    return final ? final->text() : std::u16string();
}

DWORD moduleFolder(LPWSTR buffer, DWORD size) {
    if (GetModuleFileNameW(nullptr, buffer, size) == 0) return GetLastError();
    std::u16string_view path(buffer);
    const size_t cut = path.rfind(u'\\');
    if (cut != std::u16string_view::npos) buffer[cut] = 0;
    return ERROR_SUCCESS;
}

std::u16string systemProgramPath(const char16_t* file) {
    WCHAR folder[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) return {};
    return std::u16string(folder, length) + u"\\" + file;
}

TempFolder::TempFolder(const std::u16string& name, bool makeCurrent) {
    WCHAR windows[MAX_PATH + 1] = {};
    std::u16string root;
    if (GetWindowsDirectoryW(windows, MAX_PATH + 1) != 0) {
        const std::u16string text(windows);
        const size_t cut = text.find(u'\\');
        root = cut == std::u16string::npos ? text : text.substr(0, cut + 1);
    }
    // A list protected from inheritance that lets in only the system and the administrators:
    // made with the drive root's inherited list, every signed-in user could change what an
    // elevated installer is about to run from it.
    const WellKnownSids sids;
    std::vector<uint8_t> descriptor =
        protectedDescriptor({sids.localSystem, sids.administrators}, GENERIC_ALL, SUB_CONTAINERS_AND_OBJECTS_INHERIT);
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), descriptor.data(), FALSE};
    // A fresh name every time, created exclusively: an existing folder is never taken over.
    for (int attempt = 0; attempt < 8 && !created_ && !descriptor.empty(); ++attempt) {
        path_ = root + name + u"_" + randomPart();
        created_ = CreateDirectoryW(path_.c_str(), &attributes) != FALSE;
    }
    if (!created_) path_ = root + name;
    if (!makeCurrent) return;
    WCHAR current[MAX_PATH - 1] = {};
    if (GetCurrentDirectoryW(MAX_PATH - 1, current) != 0) previousDirectory_ = current;
    if (created_) SetCurrentDirectoryW(path_.c_str());
}

TempFolder::~TempFolder() {
    if (!created_) return;
    if (!previousDirectory_.empty()) SetCurrentDirectoryW(previousDirectory_.c_str());
    remove();
}

int TempFolder::remove() const {
    if (!created_) return ERROR_PATH_NOT_FOUND;
    std::u16string from = path_;
    from.push_back(0);  // the list ends with a second null
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    return SHFileOperationW(&operation);
}

Q7String joinedPath(const Q7String& folder, const char16_t* name) {
    const Q7String part(name);
    return withFormat(u"%@\\%@", &folder, &part);
}

bool isExistingFile(const Q7String& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace Morv
