#include "Uninstall/ZipExtraction.h"

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <map>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Q7Foundation/Q7File.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7Path.h"
#include "Uninstall/FileSystemHelpers.h"
#include "Uninstall/RemovalLog.h"

namespace Morv {

// The archive's file, opened by minizip through these functions so that the narrow path is a
// Windows path of the machine. The first absolute seek after `trackSeeks` is set is noted:
// minizip's entry open seeks to the entry's local header before it looks at the method.
//
// Its reads go through the last two blocks read: minizip goes back and forth between the
// directory and each entry's data, and stdio's buffer, dropped at each seek, made every entry
// of a small file cost several reads of the file.
struct ZipArchiveFile {
    static constexpr size_t kBlockSize = 65536;
    struct Block {
        uint64_t start = 0;
        size_t size = 0;  // fewer than kBlockSize at the end of the file
        uint64_t used = 0;
        std::vector<uint8_t> bytes;
    };

    FILE* file = nullptr;
    bool trackSeeks = false;
    bool seekNoted = false;
    uint64_t notedSeek = 0;
    uint64_t position = 0;  // of the next read
    bool failed = false;    // a read of the file failed
    Block blocks[2];
    uint64_t clock = 0;

    // The block that holds the position, read when neither does; null when the file cannot be read.
    const Block* blockAt(uint64_t at) {
        for (Block& block : blocks)
            if (!block.bytes.empty() && at >= block.start && at - block.start < kBlockSize) {
                block.used = ++clock;
                return &block;
            }
        Block& oldest = blocks[0].used <= blocks[1].used ? blocks[0] : blocks[1];
        try {
            oldest.bytes.resize(kBlockSize);
        } catch (const std::bad_alloc&) {
            failed = true;
            return nullptr;
        }
        oldest.start = at - at % kBlockSize;
        oldest.size = 0;
        if (fseeko(file, static_cast<off_t>(oldest.start), SEEK_SET) != 0) {
            oldest.bytes.clear();
            failed = true;
            return nullptr;
        }
        oldest.size = std::fread(oldest.bytes.data(), 1, kBlockSize, file);
        if (oldest.size < kBlockSize && std::ferror(file)) {
            oldest.bytes.clear();
            failed = true;
            return nullptr;
        }
        oldest.used = ++clock;
        return &oldest;
    }

    // As fread: the bytes read, fewer at the end of the file or when it cannot be read.
    size_t read(void* buffer, size_t count) {
        auto* out = static_cast<uint8_t*>(buffer);
        size_t done = 0;
        while (done < count) {
            const Block* block = blockAt(position);
            if (block == nullptr) break;
            const size_t offset = static_cast<size_t>(position - block->start);
            if (offset >= block->size) break;
            const size_t n = std::min(count - done, block->size - offset);
            std::memcpy(out + done, block->bytes.data() + offset, n);
            done += n;
            position += n;
        }
        return done;
    }
};

namespace {

constexpr uint16_t kLzmaMethod = 14;
constexpr uint32_t kCopyBufferSize = 8192;
constexpr uint32_t kNameBufferSize = 260;
constexpr uint32_t kLocalHeaderSize = 30;
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kZipLzmaHeaderSize = 4;  // version (2 bytes), properties size (2 bytes)
constexpr uint32_t kLzmaPropertiesSize = 5;
// Fewer unconsumed bytes than this and the input buffer is filled again first.
constexpr size_t kLzmaRefillThreshold = 20;
// Fresh names tried for one new file before it fails.
constexpr int kNewNamesTried = 16;

voidpf ZCALLBACK openArchiveFile(voidpf opaque, const void* fileName, int mode) {
    auto* archive = static_cast<ZipArchiveFile*>(opaque);
    if (fileName == nullptr || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    // Back from the narrow form the caller made, in the same conversion.
    const Q7String path(static_cast<const char*>(fileName));
    archive->file = _wfopen(path.c_str(), u"rb");
    return archive->file != nullptr ? archive : nullptr;
}

uLong ZCALLBACK readArchiveFile(voidpf, voidpf stream, void* buffer, uLong size) {
    return static_cast<uLong>(static_cast<ZipArchiveFile*>(stream)->read(buffer, size));
}

uLong ZCALLBACK writeArchiveFile(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK tellArchiveFile(voidpf, voidpf stream) { return static_cast<ZipArchiveFile*>(stream)->position; }

long ZCALLBACK seekArchiveFile(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* archive = static_cast<ZipArchiveFile*>(stream);
    int whence = SEEK_SET;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) whence = SEEK_CUR;
    else if (origin == ZLIB_FILEFUNC_SEEK_END) whence = SEEK_END;
    if (whence == SEEK_SET && archive->trackSeeks && !archive->seekNoted) {
        archive->seekNoted = true;
        archive->notedSeek = offset;
    }
    // As fseeko: a position before the start is refused, one past the end is taken.
    int64_t from = 0;
    if (whence == SEEK_CUR) {
        from = static_cast<int64_t>(archive->position);
    } else if (whence == SEEK_END) {
        if (fseeko(archive->file, 0, SEEK_END) != 0) return -1;
        const off_t end = ftello(archive->file);
        if (end < 0) return -1;
        from = end;
    }
    const int64_t at = from + static_cast<int64_t>(offset);
    if (at < 0) return -1;
    archive->position = static_cast<uint64_t>(at);
    return 0;
}

int ZCALLBACK closeArchiveFile(voidpf, voidpf stream) {
    auto* archive = static_cast<ZipArchiveFile*>(stream);
    const int result = archive->file != nullptr ? std::fclose(archive->file) : 0;
    archive->file = nullptr;
    return result;
}

int ZCALLBACK archiveFileError(voidpf, voidpf stream) {
    const auto* archive = static_cast<ZipArchiveFile*>(stream);
    return archive->failed || std::ferror(archive->file) ? 1 : 0;
}

uint32_t littleEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t littleEndian16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool readAt(ZipArchiveFile& archive, uint64_t position, uint8_t* buffer, size_t count) {
    if (archive.file == nullptr) return false;
    archive.position = position;
    return archive.read(buffer, count) == count;
}

// Creates the decoder from the zip form's header at the start of the buffered input.
int startLzmaDecoder(LzmaEntryReader& reader) {
    const uint8_t* header = reader.input.data() + reader.inputStart;
    if (reader.inputEnd - reader.inputStart < kZipLzmaHeaderSize + kLzmaPropertiesSize) return kZipBadData;
    if (littleEndian16(header + 2) != kLzmaPropertiesSize) return kZipBadData;
    lzma_filter decoded = {LZMA_FILTER_LZMA1, nullptr};
    if (lzma_properties_decode(&decoded, nullptr, header + kZipLzmaHeaderSize, kLzmaPropertiesSize) != LZMA_OK)
        return kZipBadData;
    lzma_options_lzma options = *static_cast<lzma_options_lzma*>(decoded.options);
    std::free(decoded.options);
    // The stream may or may not end with a marker; its size is the entry's.
    options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    options.ext_size_low = static_cast<uint32_t>(reader.uncompressedSize);
    options.ext_size_high = static_cast<uint32_t>(reader.uncompressedSize >> 32);
    // A dictionary larger than the whole output is never used; a forged size must not make
    // the decoder reserve gigabytes.
    const uint64_t useful = std::max<uint64_t>(reader.uncompressedSize, LZMA_DICT_SIZE_MIN);
    if (options.dict_size > useful) options.dict_size = static_cast<uint32_t>(useful);
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    reader.stream = LZMA_STREAM_INIT;
    if (lzma_raw_decoder(&reader.stream, filters) != LZMA_OK) return kZipBadData;
    reader.decoderStarted = true;
    reader.inputStart += kZipLzmaHeaderSize + kLzmaPropertiesSize;
    return 0;
}

// Moves what is left to the front and reads more compressed data behind it.
int refillLzmaInput(LzmaEntryReader& reader) {
    const size_t unconsumed = reader.inputEnd - reader.inputStart;
    if (unconsumed >= kLzmaRefillThreshold || reader.compressedLeft == 0) return 0;
    std::memmove(reader.input.data(), reader.input.data() + reader.inputStart, unconsumed);
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(kLzmaInputBufferSize - unconsumed, reader.compressedLeft));
    if (!readAt(*reader.file, reader.position, reader.input.data() + unconsumed, wanted)) return kZipReadFailure;
    reader.position += wanted;
    reader.compressedLeft -= wanted;
    reader.inputStart = 0;
    reader.inputEnd = unconsumed + wanted;
    return 0;
}

// The entry's name may not climb out of the target folder or name another drive.
const char16_t* unsafeNameReason(const std::u16string& name) {
    if (name.empty()) return u"an empty name";
    if (name[0] == u'\\') return u"an absolute name";
    if (name.find(u':') != std::u16string::npos) return u"a drive or stream name";
    size_t start = 0;
    while (start < name.size()) {
        size_t end = name.find(u'\\', start);
        if (end == std::u16string::npos) end = name.size();
        std::u16string component = name.substr(start, end - start);
        // Windows drops trailing dots and blanks, so "..", ". ." and "..." all step up or
        // stay; only an empty component between two separators is harmless.
        if (!component.empty()) {
            while (!component.empty() && (component.back() == u'.' || component.back() == u' ')) component.pop_back();
            if (component.empty()) return u"a \"..\" or \".\" component";
        }
        start = end + 1;
    }
    return nullptr;
}

std::u16string fullPathOf(const std::u16string& path) {
    WCHAR buffer[32768];
    const DWORD length = GetFullPathNameW(path.c_str(), 32768, buffer, nullptr);
    if (length == 0 || length >= 32768) return {};
    return std::u16string(buffer, length);
}

bool startsWithIgnoringCase(const std::u16string& text, const std::u16string& prefix) {
    return text.size() >= prefix.size() && Q7String(text.substr(0, prefix.size())).equalsIgnoreCase(Q7String(prefix));
}

std::u16string folded(std::u16string text) {
    for (char16_t& unit : text) unit = static_cast<char16_t>(std::towupper(static_cast<wint_t>(unit)));
    return text;
}

// Why what stands at the name must not be replaced: a link, a folder, or a file that has a
// second name (another file of someone's); null when nothing is there or a plain file of its own.
const char16_t* takenNameReason(const Q7String& path) {
    // The name itself is opened, never what a link there leads to.
    const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? nullptr : u"what is at its name cannot be looked at";
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const char16_t* reason = nullptr;
    if (!GetFileInformationByHandle(handle, &information)) reason = u"what is at its name cannot be looked at";
    else if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) reason = u"a link is at its name";
    else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) reason = u"a folder is at its name";
    else if (information.nNumberOfLinks != 1) reason = u"a second name of another file is at its name";
    CloseHandle(handle);
    return reason;
}

// An archive of no entries is nothing but its directory's end record, at offset 0, where
// minizip does not look for it.
bool isEmptyArchive(const Q7String& archive) {
    constexpr uint32_t kEndRecordSize = 22;
    FILE* file = _wfopen(archive.c_str(), u"rb");
    if (file == nullptr) return false;
    uint8_t record[kEndRecordSize];
    bool empty = std::fread(record, 1, kEndRecordSize, file) == kEndRecordSize && littleEndian32(record) == 0x06054b50 &&
                 littleEndian16(record + 8) == 0 && littleEndian16(record + 10) == 0 && fseeko(file, 0, SEEK_END) == 0 &&
                 ftello(file) == static_cast<off_t>(kEndRecordSize + littleEndian16(record + 20));
    std::fclose(file);
    return empty;
}

// The path as the file functions take it, in the "\\?\" form when it is too long for the plain one.
std::u16string apiPathOf(const std::u16string& path) { return fileApiPath(Q7String(path)); }

// Flushes the file or folder at the path, opened as itself, never through a link at its name.
bool flushPath(const std::u16string& path, bool folder) {
    const HANDLE handle =
        CreateFileW(apiPathOf(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | (folder ? FILE_FLAG_BACKUP_SEMANTICS : 0),
                    nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool flushed = FlushFileBuffers(handle) != FALSE;
    return CloseHandle(handle) != FALSE && flushed;
}

// Flushes every file of the drive that holds the folder at once, which takes an administrator
// (as the install runs); false when the drive cannot be opened or flushed.
bool flushVolumeOf(const std::u16string& folder) {
    if (folder.size() < 2 || folder[1] != u':') return false;
    const char16_t volume[] = {u'\\', u'\\', u'.', u'\\', folder[0], u':', 0};
    const HANDLE handle = CreateFileW(volume, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool flushed = FlushFileBuffers(handle) != FALSE;
    CloseHandle(handle);
    return flushed;
}

void logEntry(const char16_t* what, const Q7String& entry, const Q7String& archive) {
    logRemovalNote(Q7String(u"Zip entry ") + what + u": " + entry + u" (" + archive + u")");
}

class ArchiveExtraction {
public:
    ArchiveExtraction(const Q7String& archive, const Q7String& target, std::set<Q7String>* extracted,
                      const Q7String& base)
        : archive_(archive), target_(target), extracted_(extracted), base_(base), random_(std::random_device()()) {}
    ArchiveExtraction(const ArchiveExtraction&) = delete;
    ArchiveExtraction& operator=(const ArchiveExtraction&) = delete;
    // New files never moved in do not stay behind.
    ~ArchiveExtraction() {
        for (const PendingFile& file : pending_) DeleteFileW(apiPathOf(file.temporary).c_str());
    }

    bool run();
    const ZipExtractionOutcome& outcome() const { return outcome_; }

private:
    void entry(const unz_file_info64& info, const Q7String& name);
    bool refused(const unz_file_info64& info, const Q7String& name, const Q7String& full);
    // Makes the folder and every folder between the base folder and it real folders of their
    // own (created when missing); the reason one is not, or null. The folder the last one
    // reaches goes to reached.
    const char16_t* realFolder(const std::u16string& folder, std::u16string& reached);
    // Streams the open entry into a new file beside the one at the entry's name, to be moved
    // over it with the others once every file is written; the reason it failed, or null.
    const char16_t* copyEntry(const unz_file_info64& info, bool lzma, const Q7String& full, const Q7String& name,
                              const std::u16string& reachedFolder);
    // Notes the full path of every entry, which no new file may take.
    void noteEntryPaths();
    // Removes, once per folder, the new files an unpacking stopped before its end (a crash, a
    // power cut) left beside this archive's entries there: the folder is one of the suite's,
    // found real on the way.
    void sweepLeftNewFiles(const Q7String& folder, const std::u16string& reached);
    // Creates a new file of a fresh name beside the target, exclusively, so that nothing at the
    // name (a link, another entry, anybody's file) is opened; its path goes to temporary.
    HANDLE createNewFile(const Q7String& full, std::u16string& temporary);
    // Puts the new files on the disk and moves each over its target; the entries that do not
    // come out keep their previous files.
    void moveIn();
    // Gives up every new file not yet moved in: its entry keeps its previous file.
    void dropPending(const char16_t* why);
    void closeEntry(bool lzma) {
        if (lzma) {
            reader_.open = false;
            reader_.freeDecoder();
        } else {
            unzCloseCurrentFile(zip_);
        }
    }
    void list(const Q7String& path) {
        ++outcome_.unpacked;
        if (extracted_ != nullptr) extracted_->insert(path);
    }
    void fail(const Q7String& what, const Q7String& name) {
        ++outcome_.failed;
        logEntry(what.c_str(), name, archive_);
    }

    Q7String archive_;
    Q7String target_;
    std::set<Q7String>* extracted_;
    Q7String base_;
    std::u16string root_;  // the target folder's full path, with its trailing backslash
    std::u16string baseFull_;     // the base folder made full
    std::u16string baseReached_;  // the folder it reaches; empty when it cannot be followed
    // Folders found real (folded), each with the folder it reaches.
    std::map<std::u16string, std::u16string> realFolders_;
    ZipExtractionOutcome outcome_;
    ZipArchiveFile file_;
    unzFile zip_ = nullptr;
    LzmaEntryReader reader_;
    uint64_t promised_ = 0;
    uint64_t budget_ = 0;
    // A new file written whole, waiting to be moved over its target.
    struct PendingFile {
        std::u16string temporary;
        Q7String target;
        Q7String name;  // the entry's, for the log
    };
    std::vector<PendingFile> pending_;
    // The folded full paths of the archive's entries.
    std::set<std::u16string> entryPaths_;
    // The folded full paths the archive's file entries took so far.
    std::set<std::u16string> claimedFiles_;
    // The folded paths of the folders swept of earlier unpackings' new files, as they reach them
    // (every spelling of one folder sweeps it once, before any new file of this run is there).
    std::set<std::u16string> sweptFolders_;
    // Set once a new file could not be created or written: the disk is full or failing, and
    // no file of this archive is moved in.
    bool writeFailed_ = false;
    std::mt19937_64 random_;
};

bool ArchiveExtraction::run() {
    zlib_filefunc64_def functions = {openArchiveFile, readArchiveFile,  writeArchiveFile, tellArchiveFile,
                                     seekArchiveFile, closeArchiveFile, archiveFileError, &file_};
    const std::string narrow = archive_.toStdString();
    zip_ = unzOpen2_64(narrow.c_str(), &functions);
    if (zip_ == nullptr) return isEmptyArchive(Q7String(narrow.c_str()));
    reader_.file = &file_;
    if (target_.at(target_.length() - 1) != u'\\') target_ += u"\\";
    root_ = fullPathOf(target_.str());
    if (!root_.empty() && root_.back() != u'\\') root_ += u'\\';
    // Where the caller vouches for the place: the base folder, else the folder of the target.
    std::u16string base = base_.isEmpty() ? parentOf(fullLocalPath(target_.str())) : base_.str();
    if (base.size() == 2 && base[1] == u':') base += u'\\';  // "C:" alone is a current folder
    baseFull_ = fullLocalPath(base);
    baseReached_ = baseFull_.empty() ? std::u16string() : reachedPath(baseFull_);
    // What the entries together may promise.
    uint64_t archiveSize = 0;
    if (fseeko(file_.file, 0, SEEK_END) == 0) archiveSize = static_cast<uint64_t>(std::max<off_t>(ftello(file_.file), 0));
    budget_ = archiveSize * kMaxZipCompressionRatio + kZipRatioFreeBytes;
    noteEntryPaths();

    // minizip stops at a damaged record of the directory: the entries it never reaches did
    // not come out either.
    unz_global_info64 global{};
    const bool counted = unzGetGlobalInfo64(zip_, &global) == UNZ_OK;
    uint64_t reached = 0;
    if (unzGoToFirstFile(zip_) == UNZ_OK) {
        for (;;) {
            unz_file_info64 info;
            char name[kNameBufferSize];
            if (unzGetCurrentFileInfo64(zip_, &info, name, kNameBufferSize, nullptr, 0, nullptr, 0) != UNZ_OK) break;
            ++reached;
            if (info.size_filename >= kNameBufferSize) {
                // It would be cut short (and unterminated) in the buffer.
                fail(u"refused, its name is longer than 259 bytes", Q7String(std::string(name, kNameBufferSize - 1)));
            } else {
                Q7String entryName(name);
                entryName.replace(u"/", u"\\", true);
                entry(info, entryName);
            }
            if (unzGoToNextFile(zip_) != UNZ_OK) break;
        }
    }
    if (counted && reached < global.number_entry) {
        const uint64_t missed = global.number_entry - reached;
        outcome_.failed += static_cast<uint32_t>(std::min<uint64_t>(missed, UINT32_MAX));
        logRemovalNote(Q7String(u"Zip archive's directory is damaged, entries not read: ") +
                       Q7String(std::to_string(missed)) + u" (" + archive_ + u")");
    }
    if (writeFailed_) dropPending(u"another file of the archive cannot be written");
    else moveIn();
    unzCloseCurrentFile(zip_);
    reader_.open = false;
    reader_.freeDecoder();
    unzClose(zip_);
    return true;
}

bool ArchiveExtraction::refused(const unz_file_info64& info, const Q7String& name, const Q7String& full) {
    if (const char16_t* reason = unsafeNameReason(name.str())) {
        fail(Q7String(u"refused, ") + reason, name);
        return true;
    }
    const std::u16string landing = fullPathOf(full.str());
    if (root_.empty() || landing.empty() || !startsWithIgnoringCase(landing, root_) || landing.size() == root_.size()) {
        fail(u"refused, it lands outside the target folder", name);
        return true;
    }
    const uint64_t size = info.uncompressed_size;
    if (size > kMaxZipEntryBytes) {
        fail(u"refused, its size is beyond the limit", name);
        return true;
    }
    if (size > kZipRatioFreeBytes && size / kMaxZipCompressionRatio > info.compressed_size) {
        fail(u"refused, it expands beyond the compression limit", name);
        return true;
    }
    if (promised_ + size > budget_) {
        fail(u"refused, the archive's entries expand beyond the compression limit", name);
        return true;
    }
    promised_ += size;
    return false;
}

const char16_t* ArchiveExtraction::realFolder(const std::u16string& folder, std::u16string& reached) {
    if (baseFull_.empty() || baseReached_.empty()) return u"its base folder cannot be followed";
    const std::u16string full = fullLocalPath(folder);
    // A drive's root holds every path of its drive.
    const bool inBase = baseFull_.size() == 3 ? full.size() >= 3 && folded(full.substr(0, 3)) == folded(baseFull_)
                                              : isPathAtOrBelow(full, baseFull_);
    if (full.empty() || !inBase) return u"it lies outside its base folder";
    // From the base folder down, one name at a time.
    std::u16string at = baseFull_;
    reached = baseReached_;
    size_t start = at.size() + (at.back() == u'\\' ? 0 : 1);
    while (start < full.size()) {
        size_t end = full.find(u'\\', start);
        if (end == std::u16string::npos) end = full.size();
        const std::u16string name = full.substr(start, end - start);
        start = end + 1;
        if (at.back() != u'\\') at += u'\\';
        at += name;
        const std::u16string expected = reached + (reached.back() == u'\\' ? u"" : u"\\") + name;
        if (const auto known = realFolders_.find(folded(at)); known != realFolders_.end()) {
            reached = known->second;
            continue;
        }
        DWORD attributes = GetFileAttributesW(at.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (!CreateDirectoryW(at.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
                return u"a folder on its way cannot be created";
            attributes = GetFileAttributesW(at.c_str());
        }
        if (attributes == INVALID_FILE_ATTRIBUTES) return u"a folder on its way cannot be looked at";
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return u"a folder on its way is a link";
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return u"a file stands where a folder on its way belongs";
        // Judged by the folder it reaches: below the base folder's, at its own name.
        const std::u16string resolved = resolvedPath(at);
        if (resolved.empty() || !isSameFolder(resolved, expected)) return u"a folder on its way leads elsewhere";
        realFolders_.emplace(folded(at), resolved);
        reached = resolved;
    }
    return nullptr;
}

void ArchiveExtraction::entry(const unz_file_info64& info, const Q7String& name) {
    const Q7String full = target_ + name;
    if (refused(info, name, full)) return;
    const bool lzma = info.compression_method == kLzmaMethod;
    const int opened = lzma ? openCurrentFileLzma(zip_, reader_) : unzOpenCurrentFile(zip_);
    if (opened != UNZ_OK) {
        fail(u"skipped, it cannot be opened", name);
        return;
    }
    std::u16string reached;
    if (name.at(name.length() - 1) == u'\\') {
        closeEntry(lzma);
        if (const char16_t* reason = realFolder(full.str(), reached)) return fail(Q7String(u"refused, ") + reason, name);
        list(full);
        return;
    }
    // Two entries landing on one file (one name twice, in another case, with a trailing dot):
    // the later one would silently take the earlier one's place.
    std::u16string landing = fullPathOf(full.str());
    while (!landing.empty() && (landing.back() == u'.' || landing.back() == u' ')) landing.pop_back();
    if (!claimedFiles_.insert(folded(landing)).second) {
        closeEntry(lzma);
        return fail(u"refused, another entry of the archive has its name", name);
    }
    Q7String parent = full;
    pathRemoveLastComponent(parent);
    // What stands at the file's own name is looked at once, right before the new file is moved
    // there: a look now as well would cost every entry a second one and decide nothing.
    const char16_t* reason = realFolder(parent.str(), reached);
    if (reason == nullptr) sweepLeftNewFiles(parent, reached);
    if (reason != nullptr) {
        closeEntry(lzma);
        return fail(Q7String(u"refused, ") + reason, name);
    }
    if (writeFailed_) {
        closeEntry(lzma);
        return fail(u"not unpacked, another file of the archive cannot be written", name);
    }
    if (const char16_t* failure = copyEntry(info, lzma, full, name, reached))
        return fail(Q7String(u"not unpacked, ") + failure, name);
}

void ArchiveExtraction::noteEntryPaths() {
    if (unzGoToFirstFile(zip_) != UNZ_OK) return;
    do {
        unz_file_info64 info;
        char name[kNameBufferSize];
        if (unzGetCurrentFileInfo64(zip_, &info, name, kNameBufferSize, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        if (info.size_filename >= kNameBufferSize) continue;
        Q7String entryName(name);
        entryName.replace(u"/", u"\\", true);
        const std::u16string full = fullPathOf((target_ + entryName).str());
        if (!full.empty()) entryPaths_.insert(folded(full));
    } while (unzGoToNextFile(zip_) == UNZ_OK);
}

// A new file's name: "<entry>" then this mark, random hex digits and this end.
constexpr std::u16string_view kNewMark = u".~";
constexpr size_t kNewDigits = 16;
constexpr std::u16string_view kNewEnd = u".new";
constexpr char16_t kHexDigits[] = u"0123456789abcdef";

// Whether the name is of a new file's form; the entry's name goes to entry.
bool isNewFileName(const std::u16string& name, std::u16string& entry) {
    constexpr size_t suffix = kNewMark.size() + kNewDigits + kNewEnd.size();
    if (name.size() <= suffix) return false;
    const size_t at = name.size() - suffix;
    if (name.compare(at, kNewMark.size(), kNewMark) != 0 || name.compare(name.size() - kNewEnd.size(), kNewEnd.size(), kNewEnd) != 0)
        return false;
    for (size_t i = at + kNewMark.size(); i < name.size() - kNewEnd.size(); ++i)
        if (std::u16string_view(kHexDigits).find(name[i]) == std::u16string_view::npos) return false;
    entry = name.substr(0, at);
    return true;
}

void ArchiveExtraction::sweepLeftNewFiles(const Q7String& folder, const std::u16string& reached) {
    const std::u16string full = fullPathOf(folder.str());
    if (full.empty() || reached.empty() || !sweptFolders_.insert(folded(reached)).second) return;
    const auto inFolder = [](const std::u16string& path) { return path.back() == u'\\' ? path : path + u'\\'; };
    const std::u16string spelled = inFolder(full);
    const std::u16string real = inFolder(reached);
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(apiPathOf(real + u"*" + std::u16string(kNewEnd)).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        // A folder of the name is nobody's new file; a link there goes, not what it leads to.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        const std::u16string name(found.cFileName);
        std::u16string entryName;
        if (!isNewFileName(name, entryName) || entryPaths_.count(folded(spelled + entryName)) == 0) continue;
        if (entryPaths_.count(folded(spelled + name)) != 0) continue;  // an entry of the archive itself
        DeleteFileW(apiPathOf(real + name).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

HANDLE ArchiveExtraction::createNewFile(const Q7String& full, std::u16string& temporary) {
    for (int attempt = 0; attempt < kNewNamesTried; ++attempt) {
        std::u16string name = full.str() + std::u16string(kNewMark);
        uint64_t bits = random_();
        for (size_t digit = 0; digit < kNewDigits; ++digit, bits >>= 4) name += kHexDigits[bits & 0xF];
        name += kNewEnd;
        // Another entry of the archive may go by this name.
        const std::u16string landing = fullPathOf(name);
        if (landing.empty() || entryPaths_.count(folded(landing)) != 0) continue;
        const HANDLE handle = CreateFileW(apiPathOf(name).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                          nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            temporary = name;
            return handle;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

const char16_t* ArchiveExtraction::copyEntry(const unz_file_info64& info, bool lzma, const Q7String& full,
                                             const Q7String& name, const std::u16string& reachedFolder) {
    // Written beside the file under a fresh name: the previous file stays until the new one is
    // whole and on the disk.
    std::u16string temporary;
    const HANDLE handle = createNewFile(full, temporary);
    if (handle == INVALID_HANDLE_VALUE) {
        closeEntry(lzma);
        writeFailed_ = true;
        return u"the file cannot be created";
    }
    const auto drop = [&temporary] { DeleteFileW(apiPathOf(temporary).c_str()); };
    // The new file lies where its folder was found to be, not where a link put it since.
    const std::u16string placed = resolvedPathOf(handle);
    if (placed.empty() || !isSameFolder(parentOf(placed), reachedFolder)) {
        CloseHandle(handle);
        drop();
        closeEntry(lzma);
        return u"its folder leads elsewhere";
    }
    uint8_t buffer[kCopyBufferSize];
    uint64_t written = 0;
    bool writeFailed = false;
    int read;
    while ((read = lzma ? readCurrentFileLzma(zip_, buffer, kCopyBufferSize, &reader_)
                        : unzReadCurrentFile(zip_, buffer, kCopyBufferSize)) > 0) {
        DWORD done = 0;
        if (!WriteFile(handle, buffer, static_cast<DWORD>(read), &done, nullptr) || done != static_cast<DWORD>(read)) {
            writeFailed = true;
            break;
        }
        written += static_cast<uint64_t>(read);
    }
    if (!CloseHandle(handle)) writeFailed = true;
    bool crcMatches;
    if (lzma) {
        crcMatches = reader_.crc == info.crc;
        closeEntry(true);
    } else {
        crcMatches = unzCloseCurrentFile(zip_) != UNZ_CRCERROR;
    }
    const char16_t* failure = nullptr;
    if (writeFailed) failure = u"the file cannot be written";
    else if (read < 0) failure = u"its data cannot be read or decoded";
    else if (written != info.uncompressed_size) failure = u"its data ends early";
    else if (!crcMatches) failure = u"its CRC does not match";
    if (failure != nullptr) {
        drop();
        if (writeFailed) writeFailed_ = true;
        return failure;
    }
    try {
        pending_.push_back({temporary, full, name});
    } catch (const std::bad_alloc&) {
        drop();
        writeFailed_ = true;
        return u"no memory is left";
    }
    return nullptr;
}

void ArchiveExtraction::dropPending(const char16_t* why) {
    for (const PendingFile& file : pending_) {
        DeleteFileW(apiPathOf(file.temporary).c_str());
        fail(Q7String(u"not unpacked, ") + why, file.name);
    }
    pending_.clear();
}

void ArchiveExtraction::moveIn() {
    if (pending_.empty()) return;
    // Every new file on the disk before the first previous one goes: one flush of the drive,
    // or, where the drive cannot be flushed, each file's own.
    const bool volumeFlushed = flushVolumeOf(root_);
    if (!volumeFlushed) {
        for (const PendingFile& file : pending_) {
            if (flushPath(file.temporary, false)) continue;
            return dropPending(u"the file cannot be put on the disk");
        }
    }
    std::map<std::u16string, std::u16string> folders;  // folded, as given
    for (PendingFile& file : pending_) {
        const char16_t* refusal = takenNameReason(file.target);
        const char16_t* failure = nullptr;
        // The move alone, not written through: the folders are flushed once after all of them.
        if (refusal == nullptr &&
            !MoveFileExW(apiPathOf(file.temporary).c_str(), apiPathOf(file.target.str()).c_str(),
                         MOVEFILE_REPLACE_EXISTING))
            failure = u"the previous file cannot be replaced";
        if (refusal != nullptr || failure != nullptr) {
            DeleteFileW(apiPathOf(file.temporary).c_str());
            fail(refusal != nullptr ? Q7String(u"refused, ") + refusal : Q7String(u"not unpacked, ") + failure,
                 file.name);
        } else {
            list(file.target);
            const std::u16string folder = parentOf(file.temporary);
            folders.emplace(folded(folder), folder);
        }
        file.temporary.clear();
    }
    pending_.clear();
    // The moves on the disk: the drive once more, or each folder that took one.
    bool movesFlushed = volumeFlushed && flushVolumeOf(root_);
    if (!movesFlushed) {
        movesFlushed = true;
        for (const auto& folder : folders) movesFlushed = flushPath(folder.second, true) && movesFlushed;
    }
    if (!movesFlushed) {
        // The files are in place, but the disk may not keep them.
        ++outcome_.failed;
        logRemovalNote(Q7String(u"Zip archive's unpacked files cannot be put on the disk (") + archive_ + u")");
    }
}

}  // namespace

LzmaEntryReader::LzmaEntryReader() : stream(LZMA_STREAM_INIT) {}

LzmaEntryReader::~LzmaEntryReader() { freeDecoder(); }

void LzmaEntryReader::freeDecoder() {
    if (decoderStarted) lzma_end(&stream);
    decoderStarted = false;
}

int openCurrentFileLzma(unzFile archive, LzmaEntryReader& reader) {
    unz_file_info64 info;
    if (archive == nullptr || reader.file == nullptr ||
        unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return kZipNoOpenEntry;
    reader.open = false;
    reader.freeDecoder();
    // minizip's own open finds the local header (and refuses the method); it is checked here
    // against the central directory as minizip checks it for the other methods.
    reader.file->trackSeeks = true;
    reader.file->seekNoted = false;
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(archive, &method, &level, 1) == UNZ_OK) unzCloseCurrentFile(archive);
    reader.file->trackSeeks = false;
    if (!reader.file->seekNoted) return kZipBadData;
    const uint64_t header = reader.file->notedSeek;
    uint8_t local[kLocalHeaderSize];
    if (!readAt(*reader.file, header, local, kLocalHeaderSize)) return kZipBadData;
    if (littleEndian32(local) != kLocalHeaderSignature || littleEndian16(local + 8) != info.compression_method)
        return kZipBadData;
    const bool sizesFollowData = (littleEndian16(local + 6) & 0x8) != 0;
    if (!sizesFollowData) {
        if (littleEndian32(local + 14) != info.crc) return kZipBadData;
        const uint32_t compressed = littleEndian32(local + 18);
        const uint32_t uncompressed = littleEndian32(local + 22);
        if (compressed != 0xFFFFFFFFu && compressed != info.compressed_size) return kZipBadData;
        if (uncompressed != 0xFFFFFFFFu && uncompressed != info.uncompressed_size) return kZipBadData;
    }
    if (littleEndian16(local + 26) != info.size_filename) return kZipBadData;
    try {
        reader.input.resize(kLzmaInputBufferSize);
    } catch (const std::bad_alloc&) {
        return kZipNoMemory;
    }
    if (info.compression_method != kLzmaMethod) return kZipBadData;
    reader.position = header + kLocalHeaderSize + littleEndian16(local + 26) + littleEndian16(local + 28);
    reader.compressedLeft = info.compressed_size;
    reader.uncompressedLeft = info.uncompressed_size;
    reader.uncompressedSize = info.uncompressed_size;
    reader.inputStart = reader.inputEnd = 0;
    reader.crc = 0;
    reader.open = true;
    return 0;
}

int readCurrentFileLzma(unzFile archive, void* buffer, uint32_t length, LzmaEntryReader* reader) {
    if (archive == nullptr || reader == nullptr || !reader->open || reader->file == nullptr) return kZipNoOpenEntry;
    const uint64_t limit = std::min<uint64_t>(length, reader->uncompressedLeft);
    if ((reader->compressedLeft == 0 && reader->uncompressedLeft == 0) || limit == 0) {
        reader->freeDecoder();
        return 0;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    for (;;) {
        if (const int refill = refillLzmaInput(*reader); refill != 0) return refill;
        const size_t buffered = reader->inputEnd - reader->inputStart;
        if (buffered == 0 && reader->compressedLeft == 0) return 0;
        if (!reader->decoderStarted) {
            if (const int started = startLzmaDecoder(*reader); started != 0) return started;
            continue;
        }
        reader->stream.next_in = reader->input.data() + reader->inputStart;
        reader->stream.avail_in = buffered;
        reader->stream.next_out = out;
        reader->stream.avail_out = static_cast<size_t>(limit);
        const lzma_ret result = lzma_code(&reader->stream, LZMA_RUN);
        const size_t consumed = buffered - reader->stream.avail_in;
        const size_t produced = static_cast<size_t>(limit) - reader->stream.avail_out;
        reader->inputStart += consumed;
        if (result != LZMA_OK && result != LZMA_STREAM_END) return kZipBadData;
        if (produced > 0) {
            reader->crc = static_cast<uint32_t>(crc32(reader->crc, out, static_cast<uInt>(produced)));
            reader->uncompressedLeft -= produced;
            return static_cast<int>(produced);
        }
        // Nothing came out: only more input can help, and only if some was taken.
        if (consumed == 0 || result == LZMA_STREAM_END) return kZipBadData;
    }
}

bool extractZipArchive(const Q7String& archive, Q7String target, std::set<Q7String>* extracted,
                       ZipExtractionOutcome* outcome, const Q7String& base) {
    if (target.isEmpty()) return false;
    ArchiveExtraction extraction(archive, target, extracted, base);
    const bool opened = extraction.run();
    if (outcome != nullptr) *outcome = extraction.outcome();
    return opened;
}

}  // namespace Morv
