// The keyed binary archive that records are written to when they become a blob column of a
// log table. It carries the key with which records that hold passwords encipher those items
// (when the process-wide password-encryption switch is on); every other item is written as in
// any binary archive.
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

class EncryptionArchive : public Q7Archive {
public:
    EncryptionArchive();
    ~EncryptionArchive() override;

    virtual Q7String encryptionKey() const = 0;
};

// The database layer's archive. Its key is one process-wide setting of 32 characters whose
// default is the installation's archive key (see DatabaseSecrets.h); without either the key is
// empty and the per-kind key of the password cipher applies.
class EncryptionDBArchive : public EncryptionArchive {
public:
    static constexpr uint32_t keyLength = 32;

    EncryptionDBArchive();
    ~EncryptionDBArchive() override;

    Q7String encryptionKey() const override;

    // The key every archive of this class carries from now on; false (and unchanged) for a
    // key that is not 32 characters long. An empty key gives the installation's back.
    static bool setKey(const Q7String& key);
    // The installation's key; empty when it cannot be had.
    static Q7String defaultKey();
};

// Reads the record that a blob of a log table holds (the object under key 1) into object.
// False, with the object as far as it was read, for bytes that are not such a blob.
bool readArchiveBlob(const void* bytes, uint32_t size, Q7Object& object);

}  // namespace Morv
