// Helpers shared by the record stores of the simulated machine.
#include "wsi/records.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "wsi/module_api.h"
#include "wsi/process_api.h"
#include "wsi/registry_store.h"

namespace wsi {

std::string quoteValue(std::u16string_view text) {
    std::string out = "\"";
    for (char c : toUtf8(text)) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

std::u16string unquoteValue(std::string_view stored) {
    if (stored.size() < 2 || stored.front() != '"' || stored.back() != '"') return toUtf16(stored);
    std::string out;
    for (size_t i = 1; i + 1 < stored.size(); ++i) {
        char c = stored[i];
        if (c == '\\' && i + 2 < stored.size()) {
            const char e = stored[++i];
            c = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        }
        out += c;
    }
    return toUtf16(out);
}

std::u16string fileNameOf(std::u16string_view path) {
    const size_t slash = path.find_last_of(u"\\/");
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

std::string recordFileName(std::u16string_view key) {
    std::string out;
    for (char16_t c : key) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'{' ||
                           c == u'}' || c == u'.';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "%%%04X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    // "." and ".." are no names for a record file.
    if (out.empty() || out == "." || out == "..") out = "%" + out;
    // A long key (256 characters, or accented ones, which take five bytes each) would pass the
    // host's 255-byte limit for names: its start and a hash of the whole key stand for it.
    constexpr size_t kLongest = 200;
    if (out.size() > kLongest) {
        uint64_t hash = 14695981039346656037ull;  // FNV-1a over the key's UTF-16 units
        for (char16_t c : key) {
            hash = (hash ^ static_cast<uint8_t>(c & 0xFF)) * 1099511628211ull;
            hash = (hash ^ static_cast<uint8_t>(c >> 8)) * 1099511628211ull;
        }
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, "~%016llx", static_cast<unsigned long long>(hash));
        out = out.substr(0, kLongest - 17) + buffer;
    }
    return out;
}

std::string registryTextData(std::u16string_view text) {
    std::u16string terminated(text);
    terminated += u'\0';
    return std::string(reinterpret_cast<const char*>(terminated.data()), terminated.size() * 2);
}

std::u16string textOfRegistryData(const std::string& data) {
    std::u16string out(data.size() / 2, u'\0');
    std::memcpy(out.data(), data.data(), out.size() * 2);
    while (!out.empty() && out.back() == 0) out.pop_back();
    return out;
}

uint64_t nextCounter(const std::filesystem::path& counterFile, uint64_t first) {
    uint64_t value = first;
    const std::string text = readWholeFile(counterFile);
    if (!text.empty()) {
        try {
            value = std::stoull(text);
        } catch (...) {
            value = first;
        }
    }
    writeFileAtomically(counterFile, std::to_string(value + 1));
    return value;
}

namespace {

void appendToTools(const std::string& text) {
    const auto file = machine().root() / "tools.log";
    FileLock lock(machine().root() / "tools.log.lock", true);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;
    ::close(fd);
}

}  // namespace

void appendToolLog(const std::string& tool, std::u16string_view commandLine) {
    appendToTools(tool + ": " + toUtf8(commandLine) + "\n");
}

void runTool(const std::string& tool, const std::function<int(std::ostream& out)>& body) {
    appendToolLog(tool, GetCommandLineW());
    std::ostringstream out;
    const int code = reg::failClosed<int>(1, [&] { return body(out); }, [&](DWORD error) {
        out << "the machine's registry cannot be " << (error == 1013 ? "written" : "read") << " (error " << error << ")\n";
    });
    // Each line of output under the command line it answers, marked as the tool's; one write,
    // so that tools running at once do not mix their lines.
    std::string lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);)
        if (line.find_first_not_of(" \r") != std::string::npos) lines += "  " + tool + " | " + line + "\n";
    lines += "  " + tool + " | exit code " + std::to_string(code) + "\n";
    appendToTools(lines);
    // The full 32-bit exit code goes into the process table.
    ExitProcess(static_cast<UINT>(code));
    std::_Exit(code);  // not reached: ExitProcess does not return
}

}  // namespace wsi
