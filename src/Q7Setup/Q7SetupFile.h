// A configuration set on disk. The binary form is a magic number, the Adler-32 of everything
// after the first 8 bytes and a keyed archive holding the product information (key 1), the
// program's setup version (key 2) and the set; the XML form is the XML text of the set with a
// four-byte side file holding the text's Adler-32. Failures are status codes, never exceptions.
//
// A binary file is built in memory and read wholly into memory once its magic number is found:
// the archive looks items up and links them with many small reads, writes and seeks, each of
// which would be a call to the system on the file itself.
//
// A file being written lives under a temporary name in its folder and replaces the target at
// close, once it is complete with its checksum: a crash or a failed save leaves the previous
// file as it was. Savers of one file take turns (Q7SaveLock) from create to close, and a reader
// reads the file (in the XML form with its side file, so that it never finds a pair from two
// saves) in a turn of its own. A reader closes the file once it has read it (a binary file into
// memory, an XML file into its archive's tree), before it gives its turn back: the run time
// opens without delete sharing, so a file held open outside the turn would fail a save's move
// over it.
#pragma once

#include <cstdint>
#include <memory>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7File.h"
#include "Q7Foundation/Q7FileStream.h"
#include "Q7Foundation/Q7Lock.h"
#include "Q7Foundation/Q7SafeSave.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7ProductInfo/Q7ProductInfo.h"
#include "Q7Setup/SetupVersion.h"

namespace Morv {

class ConfigurationSet;
class Q7SetupFileImpl;

// The Adler-32 of the next count bytes of the stream (1 for none), read in blocks of 8192
// bytes. It stops early where the stream ends.
uint32_t computeStreamAdler32(Q7Stream& stream, uint32_t count);

class Q7SetupFile {
public:
    enum Status : int32_t {
        ERROR_NONE = 0,
        ERROR_OPEN_READ = 1,
        ERROR_OPEN_WRITE = 2,
        ERROR_INVALID_FORMAT = 3,
        ERROR_CHECKSUM = 4,
        ERROR_NEWER_VERSION = 5,
    };
    enum Format : uint8_t {
        // Written to the file by save, which so reports a write the platform refuses, and
        // again at close for whatever the archive took after it.
        FORMAT_BINARY = 0,
        FORMAT_XML = 1,
        // Written at close.
        FORMAT_BINARY_BUFFERED = 2,
    };

    // Any other format throws Q7Exception.
    explicit Q7SetupFile(uint8_t format);
    // Closes, then destroys the back end.
    ~Q7SetupFile();
    Q7SetupFile(const Q7SetupFile&) = delete;
    Q7SetupFile& operator=(const Q7SetupFile&) = delete;

    // The back end keeps a clone.
    void setProductInfo(const Q7ProductInfo& productInfo);
    // Needs a product information and a closed back end (assertions); false when either is
    // missing, and while an earlier failure is recorded.
    bool create(const Q7String& path, uint8_t mode);
    // Writes the set's setup-file form for its own table and the checksum. False, with the
    // status kept, while an earlier failure is recorded; false with status 3 when the set
    // cannot be written, to the archive or, for a file written by save, to the file, also when
    // a record's code or the memory fails with a standard exception. Other exceptions pass; a
    // save that does not reach its end is never published.
    bool save(ConfigurationSet& set);
    void close();

    uint8_t format() const { return m_format; }
    int32_t lastError() const { return _lastError; }
    // The program's versions, or those a binary file stored.
    const SetupVersion& version() const { return m_version; }
    // Readers open files through the back end and read the set from its archive.
    Q7SetupFileImpl& backEnd() { return *_pImpl; }

private:
    friend class Q7SetupFileImpl;
    void createImpl();

    uint8_t m_format;
    int32_t _lastError = ERROR_NONE;
    SetupVersion m_version;
    std::unique_ptr<Q7SetupFileImpl> _pImpl;
};

class Q7SetupFileImpl {
public:
    explicit Q7SetupFileImpl(Q7SetupFile& owner, std::unique_ptr<Q7Archive> archive);
    virtual ~Q7SetupFileImpl();
    Q7SetupFileImpl(const Q7SetupFileImpl&) = delete;
    Q7SetupFileImpl& operator=(const Q7SetupFileImpl&) = delete;

    // Each returns whether the owner's status is ERROR_NONE afterwards. A back end still open
    // is closed first.
    virtual bool createInMemory(uint32_t initialSize, bool growable) = 0;
    virtual bool createFile(const Q7String& path, uint8_t mode) = 0;
    // Reads the bytes the source holds (its written length).
    virtual bool openFromMemory(Q7MemoryStream& source, bool checkVersion) = 0;
    virtual bool openFile(const Q7String& path, bool checkVersion) = 0;
    // Closes the archive and the file, moves a completely written file into place and
    // releases the lock. Never throws.
    virtual void close();
    virtual bool testFileChecksum() = 0;
    virtual void updateChecksum() = 0;
    // Writes what a create has built so far to a file that save writes; false when the
    // platform refuses it.
    virtual bool writeFile() { return true; }

    void setProductInfo(const Q7ProductInfo& productInfo);
    const std::shared_ptr<Q7ProductInfo>& productInfo() const { return m_productInfo; }
    Q7Stream* stream() const { return m_current; }
    Q7Archive& archive() { return *m_archive; }
    // What createInMemory wrote, until close.
    const Q7MemoryStream& memoryStream() const { return m_memory; }
    Q7RecursiveLock& lock() { return m_lock; }
    bool isWriting() const { return m_writing != 0; }
    uint8_t mode() const { return m_mode; }
    uint32_t checksum() const { return m_checksum; }
    const Q7String& fileName() const { return _fileName; }

    // The file being written is incomplete: close discards it instead of moving it into place.
    void markWriteFailed() { m_writeFailed = true; }
    // A save reached its end: the file being written is complete again.
    void markWriteComplete() { m_writeFailed = false; }

protected:
    void setStatus(int32_t status) { m_owner._lastError = status; }
    int32_t status() const { return m_owner._lastError; }
    bool succeeded() const { return m_owner._lastError == Q7SetupFile::ERROR_NONE; }
    SetupVersion& ownerVersion() { return m_owner.m_version; }

    // Takes the lock, closing first what is still open.
    void begin();
    // Creates the temporary file the target will be replaced by and attaches the file stream;
    // false (status 2, lock released) when it cannot be created.
    bool createTarget(const Q7String& path, uint8_t mode);
    // Opens the file for reading and attaches the file stream; false (status 1, lock released)
    // when it cannot be opened.
    bool openSource(const Q7String& path);
    // Detaches the file stream and closes the file, once read or at close.
    void closeSource();
    // Wraps the source's written bytes, which the back end does not own.
    void wrapMemory(Q7MemoryStream& source);
    // Opens the archive on the stream for writing or reading.
    void openArchive(Q7Stream& stream, bool forWriting);
    // Runs the work; a Q7Exception sets status 3, then closes the back end, which so discards
    // a file being written.
    template <typename Work>
    bool guarded(Work work);
    // Steps of close that the back ends extend.
    virtual void finishWriting() {}
    // Moves the finished file into place; false, with the previous file kept, when it fails.
    virtual bool commitFile(Q7SafeSave& save);
    // Mends what an interrupted earlier save of the target left, before a new one begins; false
    // when it is left unmended, and the save must not begin.
    virtual bool recoverTarget() { return true; }

    Q7SetupFile& m_owner;
    uint8_t m_writing = 0;
    uint8_t m_mode = 0;
    uint32_t m_checksum = 0;
    Q7File m_file;
    Q7String _fileName;
    Q7RecursiveLock m_lock;
    std::unique_ptr<Q7Archive> m_archive;
    Q7FileStream _fs;
    Q7MemoryStream m_memory;
    Q7Stream* m_current = nullptr;
    std::shared_ptr<Q7ProductInfo> m_productInfo;
    // The file being written, under its temporary name until close moves it into place; null
    // when none is.
    std::unique_ptr<Q7SafeSave> m_save;
    // The save's turn among the savers of the file, held from create to close.
    std::unique_ptr<Q7SaveLock> m_turn;

private:
    // Moves the finished temporary file over the target, or removes it.
    void publish();
    void releaseLock();

    bool m_locked = false;
    bool m_writeFailed = false;
};

class Q7SetupFileBinaryImpl : public Q7SetupFileImpl {
public:
    static constexpr uint32_t magic = 0x35499004u;
    static constexpr uint32_t headerSize = 8;

    Q7SetupFileBinaryImpl(Q7SetupFile& owner, bool buffered);
    ~Q7SetupFileBinaryImpl() override;

    bool createInMemory(uint32_t initialSize, bool growable) override;
    bool createFile(const Q7String& path, uint8_t mode) override;
    bool openFromMemory(Q7MemoryStream& source, bool checkVersion) override;
    bool openFile(const Q7String& path, bool checkVersion) override;
    bool testFileChecksum() override;
    void updateChecksum() override;
    // Format 0 only: the other writes its file at close.
    bool writeFile() override;

    bool isBuffered() const { return m_buffered != 0; }

protected:
    void finishWriting() override;

private:
    // The memory stream's bytes over the file's start; the stream throws when the platform
    // refuses them. Nothing shrinks the memory stream, so they cover what was written before.
    void writeMemory();
    // The header, the archive, the product information and the version on the current stream.
    bool writeStart(Q7Stream& stream);
    // The header, the checksum, the product information and the stored version.
    bool readStart(bool checkVersion);

    uint8_t m_buffered;
    std::unique_ptr<uint8_t[]> m_readBuffer;
    // The memory's length when a save last wrote it to the file; none yet, the largest value.
    uint32_t m_writtenLength = UINT32_MAX;
};

class Q7SetupFileXmlImpl : public Q7SetupFileImpl {
public:
    explicit Q7SetupFileXmlImpl(Q7SetupFile& owner);
    ~Q7SetupFileXmlImpl() override;

    bool createInMemory(uint32_t initialSize, bool growable) override;
    bool createFile(const Q7String& path, uint8_t mode) override;
    bool openFromMemory(Q7MemoryStream& source, bool checkVersion) override;
    // checkVersion has no meaning: the XML form holds no version.
    bool openFile(const Q7String& path, bool checkVersion) override;
    // Compares the Adler-32 of the whole file with the side file, or with the previous side
    // file that a save stopped between the two replacements left beside it.
    bool testFileChecksum() override;
    // The side file is written at close.
    void updateChecksum() override {}

    // The side file's name: the file's path followed by ".checksum".
    static Q7String checksumPath(const Q7String& path);

protected:
    // Writes the XML text made in memory to the file being written and takes its checksum.
    void finishWriting() override;
    // Replaces the side file and the main file as one.
    bool commitFile(Q7SafeSave& save) override;
    // Puts back the previous side file a save that ended between the two replacements left;
    // false when it is there but cannot be put back.
    bool recoverTarget() override;
};

}  // namespace Morv
