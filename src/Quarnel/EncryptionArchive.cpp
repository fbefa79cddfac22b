#include "Quarnel/EncryptionArchive.h"

#include <exception>
#include <mutex>
#include <vector>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"

namespace Morv {

namespace {

// The key was built into the program; it is a setting now, with that value as its default, so
// that passwords already stored with it still read.
const char16_t* const builtInKey = u"Vq3#Lm8@Zr5!Tk2$Hw7%Np4^Bx9&Jd6*";

std::mutex& keyLock() {
    static std::mutex lock;
    return lock;
}

Q7String& keySetting() {
    static Q7String key(builtInKey);
    return key;
}

}  // namespace

EncryptionArchive::EncryptionArchive() = default;

EncryptionArchive::~EncryptionArchive() = default;

EncryptionDBArchive::EncryptionDBArchive() = default;

EncryptionDBArchive::~EncryptionDBArchive() = default;

Q7String EncryptionDBArchive::encryptionKey() const {
    std::lock_guard<std::mutex> guard(keyLock());
    return keySetting();
}

bool EncryptionDBArchive::setKey(const Q7String& key) {
    if (key.length() != keyLength) return false;
    std::lock_guard<std::mutex> guard(keyLock());
    keySetting() = key;
    return true;
}

Q7String EncryptionDBArchive::defaultKey() {
    return Q7String(builtInKey);
}

bool readArchiveBlob(const void* bytes, uint32_t size, Q7Object& object) {
    if (bytes == nullptr || size == 0) return false;
    // The stream reads a copy: the archive never writes, but the stream takes a mutable buffer.
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    Q7MemoryStream stream;
    stream.initWithBuffer(copy.data(), size, size);
    try {
        EncryptionDBArchive archive;
        archive.open(stream, false);
        const bool found = archive.readObject(1, object, u"");
        archive.close();
        return found;
    } catch (const Q7Exception&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace Morv
