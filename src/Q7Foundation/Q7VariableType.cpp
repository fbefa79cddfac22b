/*
 * Holds an object as the bytes of its own archive, so that comparing, copying and storing need no
 * knowledge of its class. setObject makes the bytes and getObject reads them back into an object
 * the caller supplies; archive and write carry them as one opaque block. A size of 0 marks the
 * empty value, and the methods test m_size before they follow m_bytes.
 */
#include "Q7Foundation/Q7VariableType.h"

#include <cstring>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"

namespace Morv {

VariableType::VariableType(const Q7Object& object) {
    setObject(object);
}

VariableType::~VariableType() = default;

const VariableType& VariableType::nullValue() {
    static const VariableType value;
    return value;
}

void VariableType::setObject(const Q7Object& object) {
    Q7MemoryStream stream;
    stream.init(64, true, 0, false, 0);
    // Asked for before anything is written, as this buffer will hold the same bytes as the value.
    stream.wipeWhenFreed();
    Q7Archive archive;
    archive.openWithOptions(stream, Q7Archive::defaultOptions());
    archive.writeObject(1, object, {});
    archive.close();
    // A throw up to here leaves the old value whole; other values sharing the old buffer keep it
    // afterwards.
    auto bytes = std::make_shared<Bytes>(stream.data(), stream.data() + stream.size());
    m_size = static_cast<uint32_t>(bytes->size());
    m_bytes = std::move(bytes);
}

bool VariableType::getObject(Q7Object& object) const {
    if (m_size == 0) return true;
    try {
        Q7MemoryStream stream;
        // Copies may share these bytes, so nothing may write through this stream.
        stream.initWithBuffer(const_cast<uint8_t*>(m_bytes->data()), m_size, m_size);
        Q7Archive archive;
        archive.open(stream, false);
        archive.readObject(1, object, {});
    } catch (...) {
        return false;
    }
    return true;
}

bool VariableType::operator==(const VariableType& other) const {
    if (m_size != other.m_size) return false;
    return m_size == 0 || std::memcmp(m_bytes->data(), other.m_bytes->data(), m_size) == 0;
}

Q7Object* VariableType::clone() const {
    auto* copy = new VariableType;
    if (m_size != 0) {
        // Unlike copy construction, which shares the buffer, a clone gets its own.
        copy->m_bytes = std::make_shared<Bytes>(*m_bytes);
        copy->m_size = m_size;
    }
    return copy;
}

void VariableType::archive(Q7Archive& archive) const {
    if (m_size == 0) return;
    archive.writeArray<uint8_t>(1, m_bytes->data(), m_size);
}

void VariableType::unarchive(Q7Archive& archive) {
    // Emptied first, so an absent item or a failed read leaves an empty value.
    m_bytes.reset();
    m_size = 0;
    if (!archive.itemInfo(1)) return;
    const uint32_t n = archive.readArrayCount(1);
    if (n == 0) return;
    auto bytes = std::make_shared<Bytes>(n, 0);
    archive.readArray<uint8_t>(1, bytes->data());
    m_size = n;
    m_bytes = std::move(bytes);
}

void VariableType::write(Q7Stream& stream) const {
    stream.writeInt32(static_cast<int32_t>(m_size));
    if (m_size != 0) stream.writeBytes(m_bytes->data(), m_size);
}

void VariableType::read(Q7Stream& stream) {
    // A negative count becomes a huge one, -1 turning into 4,294,967,295, so the check against the
    // bytes left covers it too.
    const uint32_t n = static_cast<uint32_t>(stream.readInt32());
    m_bytes.reset();
    m_size = 0;
    if (n == 0) return;
    // The size comes from the stream: it must be there before a buffer is made for it.
    const uint32_t left = stream.size() > stream.position() ? stream.size() - stream.position() : 0;
    if (n > left)
        throw Q7RangeException(u"MemoryStream", {0, static_cast<int32_t>(left), static_cast<int32_t>(n)});
    auto bytes = std::make_shared<Bytes>(n);
    stream.readExactly(bytes->data(), n);
    m_size = n;
    m_bytes = std::move(bytes);
}

}  // namespace Morv
