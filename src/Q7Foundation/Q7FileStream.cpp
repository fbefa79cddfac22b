#include "Q7Foundation/Q7FileStream.h"

#include "Q7Foundation/Q7Assert.h"
#include "Q7Foundation/Q7Exception.h"

namespace Morv {

namespace {

const char16_t* const initFunction = u"Morv::Q7FileStream::init";
const char16_t* const sourceFile = u"Q7Foundation\\Q7FileStream";
constexpr int32_t nullFileLine = 14;
constexpr int32_t closedFileLine = 15;

}  // namespace

Q7FileStream::Q7FileStream() = default;

Q7FileStream::~Q7FileStream() {
    detach();
}

void Q7FileStream::init(Q7File* file) {
    if (file == nullptr) {
        q7AssertionHandler(Q7String(u"file != nullptr"), Q7String(u"Q7FileStream can accept valid file only"),
                           Q7String(initFunction), Q7String(sourceFile), nullFileLine);
        return;
    }
    if (!file->isOpen()) {
        q7AssertionHandler(Q7String(u"file->isOpen()"), Q7String(u"Q7FileStream can accept opened file only"),
                           Q7String(initFunction), Q7String(sourceFile), closedFileLine);
        return;
    }
    m_file = file;
}

void Q7FileStream::detach() {
    m_file = nullptr;
}

uint32_t Q7FileStream::size() const {
    if (m_file == nullptr) return 0;
    const int64_t length = m_file->length();
    return length < 0 ? 0 : static_cast<uint32_t>(length);
}

uint32_t Q7FileStream::position() const {
    return m_file == nullptr ? 0 : static_cast<uint32_t>(m_file->tell());
}

void Q7FileStream::seek(uint32_t position) {
    const int32_t target = static_cast<int32_t>(position);
    if (m_file == nullptr || !m_file->seek(target, Q7File::FromBeginning))
        throw Q7RangeException(u"FileStream::seek()", {0, INT32_MAX, target});
}

uint32_t Q7FileStream::readBytes(void* buffer, uint32_t count) {
    if (m_file == nullptr) throw Q7Exception(u"FileStream::readBytes()");
    if (count == 0) return 0;
    const int64_t start = m_file->tell();
    // The platform may hand over a file's bytes in parts; only the end of the file stops.
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const int32_t n = m_file->readBytes(out + done, count - done);
        if (n < 0) {
            m_file->seek(start, Q7File::FromBeginning);
            throw Q7Exception(u"FileStream::readBytes()");
        }
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
    }
    // At the end of the file the count says how much there was: a block reader takes its last
    // short block, the typed reads (readExactly) refuse it.
    return done;
}

uint32_t Q7FileStream::writeBytes(const void* data, uint32_t count) {
    if (m_file == nullptr) throw Q7Exception(u"FileStream::writeBytes()");
    if (count == 0) return 0;
    // A write the platform cuts short (a full disk) would leave a short file behind a
    // successful save.
    const int32_t n = m_file->writeBytes(data, count);
    if (n < 0 || static_cast<uint32_t>(n) != count) throw Q7Exception(u"FileStream::writeBytes()");
    return count;
}

void Q7FileStream::fill(uint8_t byte, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) writeBytes(&byte, 1);
}

void Q7FileStream::reset() {
    if (m_file == nullptr || !m_file->seek(0, Q7File::FromBeginning) || !m_file->truncate(0))
        throw Q7Exception(u"FileStream::reset()");
}

}  // namespace Morv
