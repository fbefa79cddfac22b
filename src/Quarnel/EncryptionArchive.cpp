/*
 * Picks the key for database archives and reads records back from blobs. encryptionKey() prefers
 * the key given through setKey(), kept under one mutex, and otherwise asks for the installation's
 * secrets. readArchiveBlob() opens an archive over a memory stream and turns the exceptions it
 * catches into false.
 */
#include "Quarnel/EncryptionArchive.h"

#include <exception>
#include <mutex>
#include <vector>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"
#include "Quarnel/DatabaseSecrets.h"
#include "Quarnel/SecretMemory.h"

namespace Morv {

namespace {

std::mutex& keyLock() {
    static std::mutex lock;
    return lock;
}

// A key this process was given instead of the installation's; empty when none.
Q7String& keySetting() {
    static auto* key = new Q7String;
    return *key;
}

}  // namespace

EncryptionArchive::EncryptionArchive() = default;

EncryptionArchive::~EncryptionArchive() = default;

EncryptionDBArchive::EncryptionDBArchive() = default;

EncryptionDBArchive::~EncryptionDBArchive() = default;

Q7String EncryptionDBArchive::encryptionKey() const {
    {
        // Released before defaultKey(), whose first use may read the registry.
        std::lock_guard<std::mutex> guard(keyLock());
        if (!keySetting().isEmpty()) return keySetting();
    }
    return defaultKey();
}

bool EncryptionDBArchive::setKey(const Q7String& key) {
    // Length 0 or 32 passes: 31 characters are refused, and an empty key makes encryptionKey()
    // fall back to defaultKey().
    if (!key.isEmpty() && key.length() != keyLength) return false;
    std::lock_guard<std::mutex> guard(keyLock());
    // Wiped first, as assignment alone could leave the old characters in memory.
    cleanse(keySetting());
    keySetting() = key;
    return true;
}

Q7String EncryptionDBArchive::defaultKey() {
    // Holding the pointer keeps the secrets alive during the copy, even if another thread forgets
    // them.
    const std::shared_ptr<const DatabaseSecrets> secrets = databaseSecrets();
    return secrets ? secrets->archiveKey : Q7String();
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
