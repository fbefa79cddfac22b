// Unpacking the component archives of the install side: every entry of a zip archive into a
// target folder, stored, deflated (zlib) and LZMA (method 14) entries alike.
#pragma once

#include <lzma.h>
#include <unzip.h>

#include <cstdint>
#include <set>
#include <vector>

#include "Q7Foundation/Q7String.h"

namespace Morv {

// Entries refused without being unpacked. A larger entry, or one whose sizes promise more
// than this ratio of output to compressed data (above the free allowance), is taken for a
// forged size or a zip bomb; so is an archive whose entries together promise more than the
// ratio times the archive's own size.
constexpr uint64_t kMaxZipEntryBytes = uint64_t{1} << 31;
constexpr uint64_t kMaxZipCompressionRatio = 200;
constexpr uint64_t kZipRatioFreeBytes = uint64_t{1} << 20;

// The compressed-input buffer of a method-14 entry.
constexpr uint32_t kLzmaInputBufferSize = 16384;

// Results of the method-14 reader besides a count of bytes.
constexpr int kZipEndOfListOfFile = UNZ_END_OF_LIST_OF_FILE;  // -100
constexpr int kZipNoOpenEntry = UNZ_PARAMERROR;                // -102
constexpr int kZipBadData = UNZ_BADZIPFILE;                    // -103
constexpr int kZipNoMemory = UNZ_INTERNALERROR;                // -104
constexpr int kZipReadFailure = UNZ_ERRNO;                     // -1

// The archive file as the extraction reads it (through the Windows file functions).
struct ZipArchiveFile;

// The read state of one open method-14 entry.
struct LzmaEntryReader {
    LzmaEntryReader();
    ~LzmaEntryReader();
    LzmaEntryReader(const LzmaEntryReader&) = delete;
    LzmaEntryReader& operator=(const LzmaEntryReader&) = delete;

    ZipArchiveFile* file = nullptr;     // the archive's file, for the compressed data
    bool open = false;
    uint64_t position = 0;              // next byte of compressed data in the archive file
    uint64_t compressedLeft = 0;        // still to read from the archive
    uint64_t uncompressedLeft = 0;      // still to produce
    uint64_t uncompressedSize = 0;
    std::vector<uint8_t> input;         // kLzmaInputBufferSize bytes
    size_t inputStart = 0;              // unconsumed bytes: [inputStart, inputEnd)
    size_t inputEnd = 0;
    bool decoderStarted = false;
    bool decoderFreed = false;
    lzma_stream stream;
    uint32_t crc = 0;                   // of the bytes produced so far

    void freeDecoder();
};

// Opens the current entry of the archive for method-14 reading: 0, or -102 without a current
// entry, -103 for a damaged local header or another method, -104 without memory.
int openCurrentFileLzma(unzFile archive, LzmaEntryReader& reader);

// The next decoded bytes of the open method-14 entry: their count, 0 at the end of the entry,
// -102 without an open entry, -103 for bad data, -1 when the archive cannot be read.
int readCurrentFileLzma(unzFile archive, void* buffer, uint32_t length, LzmaEntryReader* reader);

// What became of the entries of one extraction.
struct ZipExtractionOutcome {
    uint32_t unpacked = 0;  // files and folders that came out whole
    uint32_t failed = 0;    // entries refused, skipped or not unpacked
    bool whole() const { return failed == 0; }
};

// Unpacks every entry into the target folder, creating the folders it needs and replacing
// files; each path unpacked goes into the set when one is given (a folder with its trailing
// backslash). True when the archive could be opened; the outcome, when given, counts the
// entries that came out and those that did not.
// An entry whose name is absolute, holds a drive, a ".." component or lands outside the target
// folder is refused and logged. Every folder from the base folder (the install root, say; by
// default the folder that holds the target) down to an entry is a real folder of its own,
// created when missing and reaching its place below the base folder's; an entry whose way
// passes a link, or whose name is taken by a link, a folder or a second name of another file,
// is refused and logged, and nothing is written through it. Each file is written to a new file
// of a fresh name beside it (created exclusively, never taking another entry's name) and checked
// (complete, sizes and CRC right); once every file is written, all are put on the disk at once
// and each is moved over its previous file. An entry that does not come out whole keeps the
// previous file and is logged; a file that cannot be created or written (a full disk) keeps
// every previous file of the archive. Entries are unpacked under their own names whatever they
// are, and no lock is taken: the install alone writes below its root. Entries a damaged
// directory keeps from being reached count as failed.
bool extractZipArchive(const Q7String& archive, Q7String target, std::set<Q7String>* extracted,
                       ZipExtractionOutcome* outcome = nullptr, const Q7String& base = Q7String());

}  // namespace Morv
