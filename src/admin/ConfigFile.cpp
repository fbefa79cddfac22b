#include "admin/ConfigFile.h"

#include <windows.h>

#include <exception>
#include <new>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7File.h"
#include "Q7Foundation/Q7FileSystem.h"
#include "Q7Foundation/Q7SafeSave.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7WipedMemory.h"
#include "admin/PasswordString.h"

namespace Morv {

namespace {

// A folder is absolute when it starts with a drive and ":\" or with "\\"; shorter ones are
// relative.
bool isAbsoluteFolder(const Q7String& folder) {
    if (folder.length() < 3) return false;
    const char16_t* text = folder.c_str();
    return (text[1] == u':' && text[2] == u'\\') || (text[0] == u'\\' && text[1] == u'\\');
}

// The running program's folder: its file name cut before the last "\".
Q7String programFolder() {
    const Q7String path = modulePath();
    const uint32_t slash = path.findLastOf(Q7String(u"\\"));
    return slash == Q7String::npos ? Q7String() : path.substring(0, static_cast<int32_t>(slash));
}

}  // namespace

ConfigFile::ConfigFile(const Q7String& fileName_, const Q7String& folder_) : fileName(fileName_), folder(folder_) {
    if (folder.isEmpty()) return;
    if (!isAbsoluteFolder(folder)) folder = programFolder() + Q7String(u"\\") + folder;
    // A folder that cannot be made shows itself when the file cannot be opened.
    createDirectoryTree(folder);
}

ConfigFile::~ConfigFile() = default;

Q7String ConfigFile::fullPath() const {
    if (folder.isEmpty()) return fileName;
    if (folder.c_str()[folder.length() - 1] == u'\\') return folder + fileName;
    return folder + Q7String(u"\\") + fileName;
}

void ConfigFile::load() {
    Q7ScopedLock held(&lock);
    // The file may hold a password in plain text (an older record's): its bytes are wiped
    // before they go back to the heap.
    std::vector<uint8_t, WipingAllocator<uint8_t>> bytes;
    {
        // Read in the savers' turn: held open meanwhile (without delete sharing, as the run time
        // opens), the file would fail a saver's move. A reader that cannot have the turn reads
        // anyway.
        Q7SaveLock turn(fullPath());
        turn.acquire();
        // Reading needs no write access: a read-only file is still read.
        Q7File file;
        if (!file.open(fullPath(), false)) return;
        if (!file.seek(0, Q7File::FromEnd)) return;
        const int64_t size = file.tell();
        if (size <= 0 || size > maxFileSize) return;
        if (!file.seek(0, Q7File::FromBeginning)) return;
        bytes.resize(static_cast<size_t>(size));
        size_t done = 0;
        while (done < bytes.size()) {
            const int32_t n = file.readBytes(bytes.data() + done, static_cast<uint32_t>(bytes.size() - done));
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }
    Q7MemoryStream stream;
    stream.initWithBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(bytes.size()));
    try {
        if (rawStream) {
            read(stream);
        } else {
            Q7Archive archive;
            archive.open(stream, false);
            archive.readObject(1, *this, u"");
        }
    } catch (const PasswordCipherException&) {
        // Not damage: the record's password cannot be enciphered now (the installation's keys
        // cannot be read). Kept quiet, the record would be saved without it.
        throw;
    } catch (...) {
        // A damaged file keeps what was read before the damage and the defaults after it.
    }
}

void ConfigFile::save() {
    saveTo(false);
}

void ConfigFile::saveAppending() {
    saveTo(true);
}

void ConfigFile::saveTo(bool appending) {
    Q7ScopedLock held(&lock);
    Q7MemoryStream stream;
    // The record is written whole into memory before the file is touched: a record that fails
    // halfway (memory refused, any error of its code) leaves the file as it was, reported.
    try {
        stream.init(bufferSize, true, 0, false, 0);
        if (rawStream) {
            write(stream);
        } else {
            Q7Archive archive;
            archive.open(stream, true);
            archive.writeObject(1, *this, u"");
        }
    } catch (const std::bad_alloc&) {
        m_saveError = ERROR_NOT_ENOUGH_MEMORY;
        return;
    } catch (const Q7Exception&) {
        m_saveError = ERROR_INVALID_DATA;
        return;
    } catch (const std::exception&) {
        m_saveError = ERROR_INVALID_DATA;
        return;
    }
    // Every save replaces the whole file through a temporary one, so a failure at any step
    // leaves the file as it was; appending copies what the file holds first.
    Q7SafeSave file(fullPath());
    const bool saved = file.begin() && (!appending || file.copyTarget()) && file.write(stream.data(), stream.size()) &&
                       file.commit();
    m_saveError = saved ? 0 : file.lastError();
}

// ---- The administration service's file ----

AdministrationServiceConfig::AdministrationServiceConfig(const Q7String& fileName_, const Q7String& folder_)
    : ConfigFile(fileName_, folder_) {
    load();
}

AdministrationServiceConfig::~AdministrationServiceConfig() = default;

void AdministrationServiceConfig::archive(Q7Archive& archive) const {
    archive.write<int16_t>(1, static_cast<int16_t>(listeningPort), u"");
    archive.write<uint16_t>(6, listeningPort, u"");
    archive.writeObject(2, externalAddress, u"");
    archive.write<int16_t>(3, static_cast<int16_t>(externalPort), u"");
    archive.write<uint16_t>(7, externalPort, u"");
    archive.write<bool>(4, extraFlag, u"");
    archive.write<bool>(5, useExternalAddress, u"");
    archive.writeObject(8, extraAddress1, u"");
    archive.write<uint16_t>(9, extraPort1, u"");
    archive.writeObject(10, extraAddress2, u"");
    archive.write<uint16_t>(11, extraPort2, u"");
}

// Ports from the unsigned items when they are there, else from the older signed ones.
void AdministrationServiceConfig::unarchive(Q7Archive& archive) {
    archive.readObject(2, externalAddress, u"");
    archive.read<bool>(4, extraFlag, u"");
    archive.read<bool>(5, useExternalAddress, u"");
    int16_t older = 0;
    if (!archive.read<uint16_t>(6, listeningPort, u"") && archive.read<int16_t>(1, older, u""))
        listeningPort = static_cast<uint16_t>(older);
    if (!archive.read<uint16_t>(7, externalPort, u"") && archive.read<int16_t>(3, older, u""))
        externalPort = static_cast<uint16_t>(older);
    archive.readObject(8, extraAddress1, u"");
    archive.read<uint16_t>(9, extraPort1, u"");
    archive.readObject(10, extraAddress2, u"");
    archive.read<uint16_t>(11, extraPort2, u"");
}

// ---- The federation service's file ----

FederationServiceConfig::FederationServiceConfig(const Q7String& fileName_, const Q7String& folder_)
    : AdministrationServiceConfig(fileName_, folder_) {
    listeningPort = 11000;
    externalPort = 11000;
    load();
}

FederationServiceConfig::~FederationServiceConfig() = default;

void FederationServiceConfig::archive(Q7Archive& archive) const {
    archive.write<uint16_t>(1, listeningPort, u"");
    archive.writeObject(2, externalAddress, u"");
    archive.write<uint16_t>(3, externalPort, u"");
    archive.write<bool>(4, extraFlag, u"");
    archive.write<bool>(5, useExternalAddress, u"");
    archive.writeObject(6, extraAddress1, u"");
    archive.write<uint16_t>(7, extraPort1, u"");
    archive.writeObject(8, extraAddress2, u"");
    archive.write<uint16_t>(9, extraPort2, u"");
}

void FederationServiceConfig::unarchive(Q7Archive& archive) {
    archive.read<uint16_t>(1, listeningPort, u"");
    archive.readObject(2, externalAddress, u"");
    archive.read<uint16_t>(3, externalPort, u"");
    archive.read<bool>(4, extraFlag, u"");
    archive.read<bool>(5, useExternalAddress, u"");
    archive.readObject(6, extraAddress1, u"");
    archive.read<uint16_t>(7, extraPort1, u"");
    archive.readObject(8, extraAddress2, u"");
    archive.read<uint16_t>(9, extraPort2, u"");
}

}  // namespace Morv
