// The services' older configuration files: one record kept in a file as item 1 of a binary
// keyed archive (or in the record's stream form), loaded and saved under the file's own lock.
// The install side reads them once to convert them into setup files.
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7Lock.h"
#include "Q7Foundation/Q7String.h"
#include "admin/ServiceNetworkInterface.h"

namespace Morv {

class ConfigFile : public Q7Object {
public:
    // A relative folder is taken under the running program's own folder; the folder is
    // created when it is missing.
    ConfigFile(const Q7String& fileName, const Q7String& folder);
    ConfigFile(const ConfigFile&) = delete;
    ConfigFile& operator=(const ConfigFile&) = delete;
    ~ConfigFile() override;

    // Fills the record from the file. A missing, empty, oversized or damaged file leaves the
    // record as it was, or, damaged, with the values read before the damage. A password of the
    // record that cannot be enciphered now is no damage: its PasswordCipherException goes to
    // the caller. The file's bytes are wiped once read. The file is read in the savers' turn.
    virtual void load();
    // Replaces the file's content with the record. The file holds its previous or its new
    // content, never a mix, and keeps its attributes and access list; lastSaveError tells
    // which. Savers of one file, also other objects, threads and processes, take turns.
    virtual void save();
    // Writes the record after what the file holds, in the same way, in the same turn as the
    // read of what it holds, so that no overlapping append is lost. A file that is a link or
    // has a second name is not appended to.
    virtual void saveAppending();
    // The Windows error of the last save or saveAppending, 0 when it succeeded (and before any).
    uint32_t lastSaveError() const { return m_saveError; }

    // The folder and the file name joined by one "\"; the file name alone without a folder.
    Q7String fullPath() const;

    // Files larger than this are not read: the records kept this way are a few hundred bytes.
    static constexpr uint32_t maxFileSize = 1048576;

    Q7String fileName;
    // Absolute after construction, or empty.
    Q7String folder;
    Q7Mutex lock;
    // The record's stream form instead of a binary archive.
    bool rawStream = false;
    // Kept for callers that set it: every save now goes through a temporary file of its own.
    bool writeThroughTemp = false;
    // The initial size of the buffer save writes into.
    uint32_t bufferSize = 1048576;

private:
    void saveTo(bool appending);

    uint32_t m_saveError = 0;
};

// The administration service's endpoint settings. The ports are kept twice, as signed and as
// unsigned 16-bit items, so that older readers find them; the unsigned ones win when read.
class AdministrationServiceConfig : public ConfigFile, public ServiceNetworkInterface {
public:
    // Defaults, then the file's values.
    AdministrationServiceConfig(const Q7String& fileName, const Q7String& folder);
    ~AdministrationServiceConfig() override;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint16_t port() const override { return listeningPort; }
    const Q7String& address() const override { return externalAddress; }
    uint16_t secondaryPort() const override { return externalPort; }
    bool secondaryFlag() const override { return useExternalAddress; }

    uint16_t listeningPort = 11001;
    Q7String externalAddress{u"0.0.0.0"};
    uint16_t externalPort = 11001;
    bool extraFlag = false;
    bool useExternalAddress = false;
    Q7String extraAddress1;
    uint16_t extraPort1 = 10011;
    Q7String extraAddress2;
    uint16_t extraPort2 = 10011;
};

// The federation service's endpoint settings: the same fields in a layout of their own, with
// 11000 as the default of both ports.
class FederationServiceConfig : public AdministrationServiceConfig {
public:
    // The administration defaults and file, then the federation defaults, then the file read
    // again with the federation layout.
    FederationServiceConfig(const Q7String& fileName, const Q7String& folder);
    ~FederationServiceConfig() override;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
};

}  // namespace Morv
