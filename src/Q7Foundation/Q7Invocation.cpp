/*
 * Carries a call as two names plus arguments that are written through m_arguments into
 * m_argumentStream. A new invocation has its archive open for writing; assigning, unarchiving or
 * reading replaces the stream's bytes and then opens the archive over them for reading. Code that
 * replaces the bytes must therefore reopen the archive afterwards. Printing goes through a
 * separate reader instead.
 */
#include "Q7Foundation/Q7Invocation.h"

#include <memory>

#include "Q7Foundation/Q7ArchiveTypes.h"

namespace Morv {

Q7Invocation::Q7Invocation() {
    m_argumentStream.init(32, true, 0, false, 0);
    // The stream is initialised first because the archive is opened over it.
    m_arguments.open(m_argumentStream, true);
}

Q7Invocation::Q7Invocation(const Q7String& objectName, const Q7String& methodName) : Q7Invocation() {
    m_objectName = objectName;
    m_methodName = methodName;
}

// Delegating sets up the stream and archive before the assignment replaces the bytes and switches
// the archive to reading.
Q7Invocation::Q7Invocation(const Q7Invocation& other) : Q7Invocation() {
    *this = other;
}

Q7Invocation& Q7Invocation::operator=(const Q7Invocation& other) {
    if (this == &other) return *this;
    m_objectName = other.m_objectName;
    m_methodName = other.m_methodName;
    m_argumentStream = other.m_argumentStream;
    m_arguments.open(m_argumentStream, false);
    return *this;
}

Q7Invocation::~Q7Invocation() = default;

void Q7Invocation::reopenForReading() {
    m_arguments.open(m_argumentStream, false);
}

void Q7Invocation::archive(Q7Archive& archive) const {
    archive.writeObject(1, m_objectName);
    archive.writeObject(2, m_methodName);
    archive.writeObject(3, m_argumentStream);
}

void Q7Invocation::unarchive(Q7Archive& archive) {
    // The archive is closed while the stream still has its old bytes, and reopened only once the
    // new ones are in place.
    m_arguments.close();
    m_argumentStream.reset();
    archive.readObject(1, m_objectName);
    archive.readObject(2, m_methodName);
    archive.readObject(3, m_argumentStream);
    reopenForReading();
}

// The parts carry no keys here, so read must take them in exactly this order.
void Q7Invocation::write(Q7Stream& stream) const {
    m_objectName.write(stream);
    m_methodName.write(stream);
    m_argumentStream.write(stream);
}

void Q7Invocation::read(Q7Stream& stream) {
    m_arguments.close();
    m_argumentStream.reset();
    m_objectName.read(stream);
    m_methodName.read(stream);
    m_argumentStream.read(stream);
    reopenForReading();
}

namespace {

template <typename T>
T argumentValue(Q7Archive& archive, uint8_t key) {
    // Value-initialised, so the result is defined even if the read stores nothing.
    T value{};
    archive.read(key, value);
    return value;
}

// One argument's text by its item type; nothing for a type that has no text.
Q7String argumentText(Q7Archive& archive, uint8_t key, uint8_t type) {
    using Type = Q7Archive::Type;
    if (type == Type::PATH) return Q7String(u"[object]");
    if (type == Type::BINARY) return Q7String(u"[binary]");
    // The visitor receives a tag whose nested type selects the C++ type to read; the last lambda
    // answers for types without a scalar form.
    return archive_types::visitScalar(
        type,
        [&](auto scalar) {
            using T = typename decltype(scalar)::type;
            const T value = argumentValue<T>(archive, key);
            if constexpr (std::is_same_v<T, bool>) return Q7String(value ? u"true" : u"false");
            else return archive_types::numberText(value, u"%g");
        },
        [] { return Q7String(); });
}

}  // namespace

Q7String Q7Invocation::toString() const {
    Q7String list;
    if (m_argumentStream.data() != nullptr) {
        // Read from a copy so that printing never moves the invocation's own stream.
        const uint32_t length = m_argumentStream.length();
        std::unique_ptr<uint8_t[]> copy(new uint8_t[length == 0 ? 1 : length]);
        if (length != 0) std::copy(m_argumentStream.data(), m_argumentStream.data() + length, copy.get());
        Q7MemoryStream stream;
        stream.initWithBuffer(copy.get(), length, length);
        Q7Archive reader;
        reader.open(stream, false);
        // An int counter, since a uint8_t would wrap from 255 to 0 and the loop condition would
        // stay true. The first absent key ends the list: with keys 1, 2 and 4 only two arguments
        // are printed.
        for (int key = 1; key <= 255; ++key) {
            uint8_t type = 0;
            if (!reader.itemInfo(static_cast<uint8_t>(key), &type, nullptr)) break;
            if (!list.isEmpty()) list.append(u", ");
            list.append(argumentText(reader, static_cast<uint8_t>(key), type));
        }
        reader.close();
    }
    return withFormat(u"%@.%@(%@)", &m_objectName, &m_methodName, &list);
}

}  // namespace Morv
