// Names longer than the host's 255 bytes: stored under a digest, spelled from the folder's record.
#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "wsi/machine.h"
#include "wsi/path.h"

namespace wsi {

namespace {

constexpr char kMark = '\xFE';
constexpr std::string_view kRecordName = "\xFE" "names";
// The record rewritten, before it takes the record's place.
constexpr std::string_view kNewRecordName = "\xFE" "names.new";
// A record is rewritten, without the names gone from the folder, each time its growth passes
// a power of two from this size on: it stays within twice what the folder's names need, and
// the rewrites cost a constant share of the notes.
constexpr off_t kRewriteFrom = 4096;
// The latest notes are kept as they are: a caller may be about to make the name it looked up.
constexpr size_t kKeptLatest = 8;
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

bool isNameRecord(std::string_view name) { return name == kRecordName || name == kNewRecordName; }

namespace {

// Rewrites the record with the last spelling of each name that is still an entry of the folder
// (and the latest notes as they are), and puts it in the record's place; the caller holds the
// folder's lock. Readers see the old record or the new one, never a part.
void rewriteRecord(int folderFd) {
    const std::string text = readRecord(folderFd);
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) break;
        lines.emplace_back(text.data() + start, end - start + 1);
        start = end + 1;
    }
    std::map<std::string_view, size_t> last;
    for (size_t i = 0; i < lines.size(); ++i) last[lines[i].substr(0, lines[i].find('\t'))] = i;
    std::string kept;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string disk(lines[i].substr(0, lines[i].find('\t')));
        struct stat st {};
        if (last[lines[i].substr(0, disk.size())] != i) continue;
        if (i + kKeptLatest < lines.size() && ::fstatat(folderFd, disk.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        kept += lines[i];
    }
    const std::string fresh(kNewRecordName);
    const int fd = ::openat(folderFd, fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const bool written = ::write(fd, kept.data(), kept.size()) == static_cast<ssize_t>(kept.size());
    ::close(fd);
    if (!written || ::renameat(folderFd, fresh.c_str(), folderFd, std::string(kRecordName).c_str()) != 0)
        ::unlinkat(folderFd, fresh.c_str(), 0);
}

}  // namespace

void rememberLongName(int folderFd, std::string_view disk, std::u16string_view name) {
    // Notes are added and the record rewritten under the folder's lock.
    const int lockFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lockFd < 0) return;
    while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
    }
    // The last line of a name wins, so a name made again in another spelling shows that one.
    const FolderNames known(folderFd);
    if (known.windowsName(disk) != name) {
        const std::string line = std::string(disk) + '\t' + toUtf8(name) + '\n';
        const int fd = ::openat(folderFd, std::string(kRecordName).c_str(),
                                O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            struct stat before {};
            struct stat after {};
            const bool measured = ::fstat(fd, &before) == 0;
            // One append per line: a writer that does not lock never interleaves inside a line.
            const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
            if (measured && written && ::fstat(fd, &after) == 0 && after.st_size >= kRewriteFrom &&
                static_cast<off_t>(std::bit_floor(static_cast<uint64_t>(after.st_size))) > before.st_size)
                rewriteRecord(folderFd);
            ::close(fd);
        }
    }
    ::close(lockFd);
}

FolderNames::FolderNames(int folderFd) : record_(readRecord(folderFd)) {
    const std::string_view text(record_);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) break;  // a line cut short by a failed write is no entry
        if (const size_t tab = text.substr(start, end - start).find('\t'); tab != std::string_view::npos)
            spellings_.push_back(Spelling{start, start + tab, end});
        start = end + 1;
    }
}

std::u16string FolderNames::windowsName(std::string_view disk) const {
    if (isNameRecord(disk)) return {};
    if (!isLongDiskName(disk)) return toUtf16(disk);
    const std::string_view text(record_);
    for (auto it = spellings_.rbegin(); it != spellings_.rend(); ++it)
        if (text.substr(it->disk, it->tab - it->disk) == disk)
            return toUtf16(text.substr(it->tab + 1, it->end - it->tab - 1));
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
    if (record && !others) {
        ::unlinkat(folderFd, std::string(kNewRecordName).c_str(), 0);
        ::unlinkat(folderFd, std::string(kRecordName).c_str(), 0);
    }
}

}  // namespace wsi
