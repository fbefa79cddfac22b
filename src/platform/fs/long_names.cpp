// Names longer than the host's 255 bytes: stored under a digest, spelled from the folder's record.
#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "wsi/machine.h"
#include "wsi/path.h"

namespace wsi {

namespace {

constexpr char kMark = '\xFE';
constexpr std::string_view kRecordName = "\xFE" "names";
constexpr size_t kHostNameMax = 255;
// Twenty bytes of SHA-256: no two names of one folder meet by chance.
constexpr size_t kDigestBytes = 20;

std::string digestOf(std::u16string_view folded) {
    std::string bytes;
    bytes.reserve(folded.size() * 2);
    for (char16_t c : folded) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest names nothing: every long name would otherwise get one disk name.
    const EVP_MD* sha256 = EVP_sha256();
    if (sha256 == nullptr || EVP_Digest(bytes.data(), bytes.size(), digest, &length, sha256, nullptr) != 1 ||
        length < kDigestBytes)
        return {};
    static constexpr char hex[] = "0123456789abcdef";
    std::string out(1, kMark);
    for (size_t i = 0; i < kDigestBytes && i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0xF]);
    }
    return out;
}

std::string readRecord(int folderFd) {
    std::string text;
    const int fd = ::openat(folderFd, std::string(kRecordName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

}  // namespace

std::string diskName(std::u16string_view name) {
    std::string utf8 = toUtf8(name);
    if (utf8.size() <= kHostNameMax) return utf8;
    return digestOf(foldCase(name));
}

bool isLongDiskName(std::string_view name) { return !name.empty() && name[0] == kMark && !isNameRecord(name); }

bool isNameRecord(std::string_view name) { return name == kRecordName; }

void rememberLongName(int folderFd, std::string_view disk, std::u16string_view name) {
    // The last line of a name wins, so a name made again in another spelling shows that one.
    const FolderNames known(folderFd);
    if (known.windowsName(disk) == name) return;
    const std::string line = std::string(disk) + '\t' + toUtf8(name) + '\n';
    const int fd = ::openat(folderFd, std::string(kRecordName).c_str(),
                            O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // One append per line: concurrent writers never interleave inside a line.
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

FolderNames::FolderNames(int folderFd) {
    const std::string text = readRecord(folderFd);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) break;  // a line cut short by a failed write is no entry
        const std::string_view line(text.data() + start, end - start);
        if (const size_t tab = line.find('\t'); tab != std::string_view::npos)
            spellings_.emplace_back(std::string(line.substr(0, tab)), toUtf16(line.substr(tab + 1)));
        start = end + 1;
    }
}

std::u16string FolderNames::windowsName(std::string_view disk) const {
    if (isNameRecord(disk)) return {};
    if (!isLongDiskName(disk)) return toUtf16(disk);
    for (auto it = spellings_.rbegin(); it != spellings_.rend(); ++it)
        if (it->first == disk) return it->second;
    // A long name whose spelling was lost still shows, under its digest.
    return u"~" + toUtf16(disk.substr(1));
}

void dropLoneNameRecord(int folderFd) {
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    bool record = false;
    bool others = false;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (isNameRecord(e->d_name))
            record = true;
        else
            others = true;
    }
    ::closedir(dir);
    if (record && !others) ::unlinkat(folderFd, std::string(kRecordName).c_str(), 0);
}

}  // namespace wsi
