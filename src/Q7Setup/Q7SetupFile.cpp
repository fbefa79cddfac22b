#include "Q7Setup/Q7SetupFile.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <exception>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Q7Foundation/Q7Assert.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7SafeSave.h"
#include "Q7Foundation/Q7XmlArchive.h"
#include "Q7Setup/ConfigurationSet.h"

namespace Morv {

namespace {

constexpr uint32_t adlerModulus = 65521;
// The longest run of bytes whose sums cannot overflow 32 bits from reduced values.
constexpr size_t adlerRun = 5552;

// Adds the bytes to reduced sums and reduces them again.
void adlerUpdate(uint32_t& s1, uint32_t& s2, const uint8_t* bytes, size_t n) {
    while (n > 0) {
        size_t take = std::min(n, adlerRun);
        n -= take;
#if defined(__SSE2__)
        // Sixteen bytes at a time: the byte sums by SAD, the weighted ones by multiply-add; a
        // run of 5,552 bytes keeps every lane well inside 32 bits.
        const size_t vectors = take / 16;
        if (vectors > 0) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i firstWeights = _mm_set_epi16(9, 10, 11, 12, 13, 14, 15, 16);
            const __m128i lastWeights = _mm_set_epi16(1, 2, 3, 4, 5, 6, 7, 8);
            __m128i sums = zero;      // the bytes
            __m128i earlier = zero;   // before each block, the bytes of the blocks before it
            __m128i weighted = zero;  // each byte times its distance from the block's end
            for (size_t v = 0; v < vectors; ++v) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + v * 16));
                earlier = _mm_add_epi32(earlier, sums);
                sums = _mm_add_epi32(sums, _mm_sad_epu8(block, zero));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(block, zero), firstWeights));
                weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(block, zero), lastWeights));
            }
            const auto total = [](__m128i lanes) {
                alignas(16) uint32_t parts[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(parts), lanes);
                return static_cast<uint64_t>(parts[0]) + parts[1] + parts[2] + parts[3];
            };
            const uint64_t length = vectors * 16;
            const uint64_t second = s2 + length * s1 + 16 * total(earlier) + total(weighted);
            s1 = static_cast<uint32_t>((s1 + total(sums)) % adlerModulus);
            s2 = static_cast<uint32_t>(second % adlerModulus);
            bytes += length;
            take -= length;
        }
#endif
        for (const uint8_t* stop = bytes + take; bytes != stop; ++bytes) {
            s1 += *bytes;
            s2 += s1;
        }
        s1 %= adlerModulus;
        s2 %= adlerModulus;
    }
}

}  // namespace

uint32_t computeStreamAdler32(Q7Stream& stream, uint32_t count) {
    constexpr uint32_t blockSize = 8192;
    uint8_t buffer[blockSize];
    uint32_t s1 = 1;
    uint32_t s2 = 0;
    while (count > 0) {
        const uint32_t n = stream.readBytes(buffer, std::min(count, blockSize));
        if (n == 0) break;
        adlerUpdate(s1, s2, buffer, std::min(n, count));
        count -= std::min(n, count);
    }
    return (s2 << 16) | s1;
}

// ---- Front end ----

Q7SetupFile::Q7SetupFile(uint8_t format) : m_format(format) {
    createImpl();
}

Q7SetupFile::~Q7SetupFile() {
    _pImpl->close();
}

void Q7SetupFile::createImpl() {
    switch (m_format) {
        case FORMAT_BINARY:
            _pImpl = std::make_unique<Q7SetupFileBinaryImpl>(*this, false);
            return;
        case FORMAT_XML:
            _pImpl = std::make_unique<Q7SetupFileXmlImpl>(*this);
            return;
        case FORMAT_BINARY_BUFFERED:
            _pImpl = std::make_unique<Q7SetupFileBinaryImpl>(*this, true);
            return;
        default:
            throw Q7Exception(u"Q7SetupFile::createImpl(), unknown setup format!!", 0);
    }
}

void Q7SetupFile::setProductInfo(const Q7ProductInfo& productInfo) {
    _pImpl->setProductInfo(productInfo);
}

bool Q7SetupFile::create(const Q7String& path, uint8_t mode) {
    Q7ASSERT(_pImpl->productInfo() != 0, u"productInfo should be set first!", u"Q7SetupFile::create");
    Q7ASSERT(!_pImpl->stream(), u"Q7SetupFile is already initialized.", u"Q7SetupFile::create");
    if (!_pImpl->productInfo() || _pImpl->stream()) return false;
    return _pImpl->createFile(path, mode);
}

bool Q7SetupFile::save(ConfigurationSet& set) {
    // An earlier failure, a failed create among them, leaves nothing sound to save into.
    if (_lastError != ERROR_NONE || !_pImpl->stream() || !_pImpl->isWriting()) return false;
    // Until the save reaches its end the file being written counts as incomplete, so that
    // whatever ends it early (an exception of any kind, memory that runs out halfway) leaves
    // the previous file and its checksum in place at close.
    _pImpl->markWriteFailed();
    try {
        set.saveToSetupFile(_pImpl->archive(), set.categories);
    } catch (const Q7Exception&) {
        _lastError = ERROR_INVALID_FORMAT;
        return false;
    } catch (const std::exception&) {
        _lastError = ERROR_INVALID_FORMAT;
        return false;
    }
    _pImpl->updateChecksum();
    // A write the platform refuses fails the save itself, not only the close after it.
    if (!_pImpl->writeFile()) {
        _lastError = ERROR_INVALID_FORMAT;
        return false;
    }
    _pImpl->markWriteComplete();
    return true;
}

void Q7SetupFile::close() {
    _pImpl->close();
}

// ---- Common back end ----

Q7SetupFileImpl::Q7SetupFileImpl(Q7SetupFile& owner, std::unique_ptr<Q7Archive> archive)
    : m_owner(owner), m_archive(std::move(archive)) {}

Q7SetupFileImpl::~Q7SetupFileImpl() {
    close();
}

void Q7SetupFileImpl::setProductInfo(const Q7ProductInfo& productInfo) {
    std::unique_ptr<Q7Object> copy(productInfo.clone());
    auto* info = dynamic_cast<Q7ProductInfo*>(copy.get());
    if (info) copy.release();
    m_productInfo.reset(info);
}

void Q7SetupFileImpl::begin() {
    if (m_current || m_file.isOpen() || m_locked) close();
    m_lock.lock();
    m_locked = true;
    m_writeFailed = false;
}

void Q7SetupFileImpl::releaseLock() {
    if (!m_locked) return;
    m_locked = false;
    m_lock.unlock();
}

bool Q7SetupFileImpl::createTarget(const Q7String& path, uint8_t mode) {
    _fileName = path;
    m_turn = std::make_unique<Q7SaveLock>(path);
    const bool turn = m_turn->acquire();
    // A target that exists must be writable, as it would have to be when written in place. It is
    // tried in the turn: opened before it (without delete sharing, as the run time opens), it
    // would fail the move of the saver whose turn it is.
    // Only a target that could not be opened is looked for: most saves replace one that can.
    bool refused = false;
    if (turn) {
        Q7File probe;
        refused = !probe.open(path, true) && pathExists(path);
    }
    // A save that could not mend what an earlier one left would remove its only copy.
    const bool mended = turn && !refused && recoverTarget();
    m_save = std::make_unique<Q7SafeSave>(path, false);
    if (!mended || !m_save->begin()) {
        m_save.reset();
        m_turn.reset();
        _fileName = Q7String();
        releaseLock();
        setStatus(Q7SetupFile::ERROR_OPEN_WRITE);
        return false;
    }
    m_mode = mode;
    m_writing = 1;
    return true;
}

void Q7SetupFileImpl::closeSource() {
    if (_fs.file()) _fs.detach();
    if (m_file.isOpen()) m_file.close();
}

bool Q7SetupFileImpl::openSource(const Q7String& path) {
    _fileName = path;
    if (!m_file.open(path, false)) {
        _fileName = Q7String();
        releaseLock();
        setStatus(Q7SetupFile::ERROR_OPEN_READ);
        return false;
    }
    m_writing = 0;
    m_mode = 0;
    _fs.init(&m_file);
    return true;
}

void Q7SetupFileImpl::wrapMemory(Q7MemoryStream& source) {
    m_memory.initWithBuffer(source.data(), source.length(), source.length());
}

void Q7SetupFileImpl::openArchive(Q7Stream& stream, bool forWriting) {
    if (!forWriting) {
        m_archive->open(stream, false);
        return;
    }
    Q7Archive::Options options;
    options.appendOnly = false;
    m_archive->openWithOptions(stream, options);
}

template <typename Work>
bool Q7SetupFileImpl::guarded(Work work) {
    bool failed = false;
    try {
        work();
    } catch (const Q7Exception&) {
        failed = true;
    } catch (const std::bad_alloc&) {
        // Memory that runs out on what a file holds ends as a damaged file does.
        failed = true;
    }
    if (failed) {
        // Recorded before the close, which then discards the file begun instead of publishing it.
        setStatus(Q7SetupFile::ERROR_INVALID_FORMAT);
        close();
        return false;
    }
    return succeeded();
}

void Q7SetupFileImpl::close() {
    try {
        m_archive->close();
    } catch (...) {
        // The XML text could not be written: the file is incomplete. The archive leaves its
        // writing state without a second attempt, then forgets its tree.
        m_writeFailed = true;
        try {
            m_archive->Q7Archive::close();
            m_archive->close();
        } catch (...) {
        }
    }
    if (m_writing && m_save && succeeded() && !m_writeFailed) {
        try {
            finishWriting();
        } catch (...) {
            m_writeFailed = true;
        }
    }
    closeSource();
    publish();
    m_turn.reset();
    if (m_memory.isOpen()) m_memory.release();
    releaseLock();
    _fileName = Q7String();
    m_productInfo.reset();
    m_current = nullptr;
}

void Q7SetupFileImpl::publish() {
    if (!m_save) return;
    const std::unique_ptr<Q7SafeSave> save = std::move(m_save);
    if (succeeded() && !m_writeFailed && commitFile(*save)) return;
    save->discard();
    // The previous file stays; the new one could not be finished or moved into place.
    if (succeeded()) setStatus(Q7SetupFile::ERROR_OPEN_WRITE);
}

bool Q7SetupFileImpl::commitFile(Q7SafeSave& save) {
    return save.commit();
}

// ---- Binary back end ----

Q7SetupFileBinaryImpl::Q7SetupFileBinaryImpl(Q7SetupFile& owner, bool buffered)
    : Q7SetupFileImpl(owner, std::make_unique<Q7Archive>()), m_buffered(buffered ? 1 : 0) {}

Q7SetupFileBinaryImpl::~Q7SetupFileBinaryImpl() {
    close();
}

bool Q7SetupFileBinaryImpl::writeStart(Q7Stream& stream) {
    return guarded([&] {
        if (!m_productInfo) throw Q7Exception(u"Q7SetupFileBinaryImpl::create(), no product information", 0);
        stream.writeInt32(static_cast<int32_t>(magic));
        stream.writeInt32(static_cast<int32_t>(m_checksum));
        openArchive(stream, true);
        m_archive->writeObject(1, *m_productInfo, u"");
        const SetupVersion current;
        m_archive->writeObject(2, current, u"");
        m_current = &stream;
    });
}

bool Q7SetupFileBinaryImpl::createFile(const Q7String& path, uint8_t mode) {
    begin();
    m_writtenLength = UINT32_MAX;
    if (!createTarget(path, mode)) return false;
    if (!guarded([&] { m_memory.init(256, true, 0, false, 0); })) return false;
    return writeStart(m_memory);
}

bool Q7SetupFileBinaryImpl::createInMemory(uint32_t initialSize, bool growable) {
    begin();
    _fileName = Q7String();
    m_writing = 1;
    m_mode = 1;
    if (!guarded([&] { m_memory.init(initialSize, growable, 0, false, 0); })) return false;
    return writeStart(m_memory);
}

bool Q7SetupFileBinaryImpl::readStart(bool checkVersion) {
    int32_t failure = Q7SetupFile::ERROR_NONE;
    try {
        Q7Stream& stream = *m_current;
        // A file shorter than its header fails its typed reads here, before any checksum.
        if (static_cast<uint32_t>(stream.readInt32()) != magic) {
            failure = Q7SetupFile::ERROR_INVALID_FORMAT;
        } else {
            m_checksum = static_cast<uint32_t>(stream.readInt32());
            if (!testFileChecksum()) {
                failure = Q7SetupFile::ERROR_CHECKSUM;
            } else {
                openArchive(stream, false);
                m_productInfo = Q7ProductInfo::createFromArchive(*m_archive, 1);
                if (!m_archive->itemInfo(2)) {
                    // Left open: the caller closes it.
                    setStatus(Q7SetupFile::ERROR_INVALID_FORMAT);
                    return false;
                }
                m_archive->readObject(2, ownerVersion(), u"");
            }
        }
    } catch (const Q7Exception&) {
        failure = Q7SetupFile::ERROR_INVALID_FORMAT;
    } catch (const std::bad_alloc&) {
        failure = Q7SetupFile::ERROR_INVALID_FORMAT;
    }
    if (failure != Q7SetupFile::ERROR_NONE) {
        close();
        setStatus(failure);
        return false;
    }
    if (checkVersion && SetupVersion().isOlderThan(ownerVersion())) {
        setStatus(Q7SetupFile::ERROR_NEWER_VERSION);
        return false;
    }
    return succeeded();
}

bool Q7SetupFileBinaryImpl::openFile(const Q7String& path, bool checkVersion) {
    begin();
    // The file is read in a turn of its own: held open meanwhile (without delete sharing, as the
    // run time opens), it would fail a saver's move. A reader that cannot have the turn reads
    // anyway.
    Q7SaveLock turn(path);
    turn.acquire();
    if (!openSource(path)) return false;
    setStatus(Q7SetupFile::ERROR_NONE);
    const bool read = guarded([&] {
        const auto refuse = [] {
            throw Q7Exception(u"Q7SetupFileBinaryImpl::openFile()", Q7SetupFile::ERROR_INVALID_FORMAT);
        };
        // Just opened: read from its start.
        const int64_t size = m_file.length();
        if (size < 0 || size > static_cast<int64_t>(UINT32_MAX)) refuse();
        const auto length = static_cast<uint32_t>(size);
        const auto readInto = [&](uint8_t* buffer, uint32_t count) {
            for (uint32_t done = 0; done < count;) {
                const int32_t n = m_file.readBytes(buffer + done, count - done);
                if (n <= 0) refuse();
                done += static_cast<uint32_t>(n);
            }
        };
        // The magic first: a file that is no setup file is not taken into memory, however large.
        uint8_t head[4] = {};
        if (length >= sizeof head) readInto(head, sizeof head);
        if ((head[0] | head[1] << 8 | head[2] << 16 | static_cast<uint32_t>(head[3]) << 24) != magic) refuse();
        // A file too large to hold ends in a status as a damaged one does.
        try {
            m_readBuffer.reset(new uint8_t[length]);
        } catch (const std::bad_alloc&) {
            throw Q7BadAllocException(u"Q7SetupFileBinaryImpl::openFile()", length);
        }
        std::copy(std::begin(head), std::end(head), m_readBuffer.get());
        readInto(m_readBuffer.get() + sizeof head, length - static_cast<uint32_t>(sizeof head));
        m_memory.initWithBuffer(m_readBuffer.get(), length, length);
    });
    if (!read) return false;
    closeSource();
    turn.release();
    m_current = &m_memory;
    return readStart(checkVersion);
}

bool Q7SetupFileBinaryImpl::openFromMemory(Q7MemoryStream& source, bool checkVersion) {
    begin();
    _fileName = Q7String();
    m_writing = 0;
    m_mode = 0;
    wrapMemory(source);
    m_current = &m_memory;
    return readStart(checkVersion);
}

bool Q7SetupFileBinaryImpl::testFileChecksum() {
    Q7Stream& stream = *m_current;
    const uint32_t position = stream.position();
    const uint32_t size = stream.size();
    if (size < headerSize) return false;
    stream.seek(4);
    const auto stored = static_cast<uint32_t>(stream.readInt32());
    const uint32_t computed = computeStreamAdler32(stream, size - headerSize);
    stream.seek(position);
    return stored == computed;
}

void Q7SetupFileBinaryImpl::updateChecksum() {
    if (!m_current) return;
    Q7Stream& stream = *m_current;
    const uint32_t position = stream.position();
    const uint32_t size = stream.size();
    if (size < headerSize) return;
    stream.seek(headerSize);
    m_checksum = computeStreamAdler32(stream, size - headerSize);
    stream.seek(4);
    stream.writeInt32(static_cast<int32_t>(m_checksum));
    stream.seek(position);
}

void Q7SetupFileBinaryImpl::writeMemory() {
    if (!m_save || !m_save->rewind() || !m_save->write(m_memory.data(), m_memory.length()))
        throw Q7Exception(u"Q7SetupFileBinaryImpl::writeMemory()", Q7SetupFile::ERROR_OPEN_WRITE);
}

bool Q7SetupFileBinaryImpl::writeFile() {
    if (m_buffered || !m_writing || !m_save) return true;
    try {
        writeMemory();
    } catch (const Q7Exception&) {
        return false;
    }
    m_writtenLength = m_memory.length();
    return true;
}

void Q7SetupFileBinaryImpl::finishWriting() {
    // What the last save wrote is the whole file unless the archive's close added to it.
    if (m_writtenLength == m_memory.length()) return;
    writeMemory();
}

// ---- XML back end ----

Q7SetupFileXmlImpl::Q7SetupFileXmlImpl(Q7SetupFile& owner) : Q7SetupFileImpl(owner, std::make_unique<Q7XmlArchive>()) {}

Q7SetupFileXmlImpl::~Q7SetupFileXmlImpl() {
    close();
}

Q7String Q7SetupFileXmlImpl::checksumPath(const Q7String& path) {
    return path + u".checksum";
}

bool Q7SetupFileXmlImpl::createFile(const Q7String& path, uint8_t mode) {
    begin();
    if (!createTarget(path, mode)) return false;
    // The text is made in memory: its checksum is known before either file is replaced.
    return guarded([&] {
        m_memory.init(4096, true, 0, false, 0);
        openArchive(m_memory, true);
        m_current = &m_memory;
    });
}

bool Q7SetupFileXmlImpl::createInMemory(uint32_t initialSize, bool growable) {
    begin();
    _fileName = Q7String();
    m_writing = 1;
    m_mode = 1;
    return guarded([&] {
        m_memory.init(initialSize, growable, 0, false, 0);
        openArchive(m_memory, true);
        m_current = &m_memory;
    });
}

bool Q7SetupFileXmlImpl::openFile(const Q7String& path, bool) {
    begin();
    // The file and its side file are taken between two saves. A reader that cannot have the
    // turn (a folder it may not write in) reads anyway: the checksum then tells.
    Q7SaveLock turn(path);
    turn.acquire();
    if (!openSource(path)) return false;
    m_current = &_fs;
    if (!testFileChecksum()) {
        close();
        setStatus(Q7SetupFile::ERROR_CHECKSUM);
        return false;
    }
    if (!guarded([&] { openArchive(_fs, false); })) return false;
    // The archive holds what it parsed: the file is closed before the turn is given back.
    closeSource();
    return true;
}

bool Q7SetupFileXmlImpl::openFromMemory(Q7MemoryStream& source, bool) {
    begin();
    _fileName = Q7String();
    m_writing = 0;
    m_mode = 0;
    wrapMemory(source);
    m_current = &m_memory;
    return guarded([&] { openArchive(m_memory, false); });
}

namespace {

// The value a side file holds: up to 4 bytes, little-endian, into a zeroed value. False when
// it cannot be read or is empty.
bool readSideValue(const Q7String& path, uint32_t& value) {
    Q7File side;
    if (!side.open(path, false)) return false;
    uint8_t bytes[4] = {};
    uint32_t read = 0;
    while (read < sizeof bytes) {
        const int32_t n = side.readBytes(bytes + read, static_cast<uint32_t>(sizeof bytes) - read);
        if (n <= 0) break;
        read += static_cast<uint32_t>(n);
    }
    value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return read > 0;
}

// A side file's copy that a save interrupted between its two replacements left, holding the
// checksum of the main file as it is; empty when there is none (or, with staleOnly, when only
// a save that still runs left one).
Q7String leftSideFileMatching(const Q7String& side, uint32_t sum, bool staleOnly) {
    for (const Q7String& path : Q7SafeSave::temporaries(side, staleOnly)) {
        uint32_t value = 0;
        if (readSideValue(path, value) && value == sum) return path;
    }
    return Q7String();
}

}  // namespace

bool Q7SetupFileXmlImpl::testFileChecksum() {
    Q7ASSERT(!_fileName.isEmpty() && _fs.file(), u"Not a filestream", u"Q7SetupFileXmlImpl::testFileChecksum");
    if (_fileName.isEmpty() || !_fs.file()) return false;
    const uint32_t position = _fs.position();
    const uint32_t size = _fs.size();
    _fs.seek(0);
    const uint32_t computed = computeStreamAdler32(_fs, size);
    _fs.seek(position);
    uint32_t stored = 0;
    if (readSideValue(checksumPath(_fileName), stored) && stored == computed) return true;
    // The side file is replaced first: a save that stopped before the main file moved left the
    // previous side file beside it, which still holds this file's checksum.
    return !leftSideFileMatching(checksumPath(_fileName), computed, false).isEmpty();
}

bool Q7SetupFileXmlImpl::recoverTarget() {
    // A save that ended between the two replacements: the previous side file goes back, so
    // that the pair is whole again before this save begins (and before its start removes what
    // that save left).
    const Q7String side = checksumPath(_fileName);
    Q7File main;
    if (!main.open(_fileName, false)) return true;
    Q7FileStream stream;
    stream.init(&main);
    uint32_t computed = 0;
    try {
        computed = computeStreamAdler32(stream, stream.size());
    } catch (const Q7Exception&) {
        return true;
    }
    stream.detach();
    main.close();
    uint32_t stored = 0;
    if (readSideValue(side, stored) && stored == computed) return true;
    // In the save's turn every copy left is one no save will take back: a process that ended
    // left it, or a save that could not move it back and left it for this. One that cannot go
    // back (a reader holds the side file) stops the save, whose start would remove it.
    const Q7String left = leftSideFileMatching(side, computed, false);
    return left.isEmpty() || MoveFileExW(Q7SafeSave::apiPath(left).c_str(), Q7SafeSave::apiPath(side).c_str(),
                                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

void Q7SetupFileXmlImpl::finishWriting() {
    if (!m_save->write(m_memory.data(), m_memory.length()))
        throw Q7Exception(u"Q7SetupFileXmlImpl::finishWriting()", Q7SetupFile::ERROR_OPEN_WRITE);
    m_memory.seek(0);
    m_checksum = computeStreamAdler32(m_memory, m_memory.length());
}

// The two files are replaced as one, in the save's turn: both complete on the disk first, then
// the side file, then the main file; when the main file cannot be moved (a reader holds it
// without delete sharing) the previous side file is moved back, so that the pair stays as it
// was. When even that cannot be moved (a reader holds the new side file), the previous side
// file's copy stays where the next open and save find it: it is never removed while it is the
// only copy.
//
// The previous side file is read by its name as a reader reads it, at most its 4 bytes, also
// when that name is a link or a second name of the file: the save only reads it, and replaces
// the name by moves, never writing through it.
bool Q7SetupFileXmlImpl::commitFile(Q7SafeSave& main) {
    if (!main.prepare()) return false;
    const Q7String side = checksumPath(_fileName);
    const uint32_t sum = m_checksum;
    const uint8_t bytes[4] = {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum >> 16),
                              static_cast<uint8_t>(sum >> 24)};
    Q7SafeSave newSide(side, false);
    if (!newSide.begin() || !newSide.write(bytes, sizeof bytes) || !newSide.prepare()) return false;
    const bool hadSide = GetFileAttributesW(Q7SafeSave::apiPath(side).c_str()) != INVALID_FILE_ATTRIBUTES;
    Q7SafeSave previousSide(side, false);
    if (hadSide && !(previousSide.begin() && previousSide.copyTargetHead(sizeof bytes) && previousSide.prepare()))
        return false;
    if (!newSide.commit()) return false;
    if (main.commit()) {
        previousSide.discard();
        return true;
    }
    if (hadSide) {
        previousSide.commit(true);
    } else {
        DeleteFileW(Q7SafeSave::apiPath(side).c_str());
    }
    return false;
}

}  // namespace Morv
