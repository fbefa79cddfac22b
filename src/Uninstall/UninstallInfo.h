// The process-wide records of one uninstaller run: what to remove and how (UninstallInfo),
// the uninstall log (InstallFileLog), the product identity as "setup.config" stores it, and
// the removal of empty folders of the install tree.
#pragma once

#include <cstdint>

#include "Q7Foundation/FileLog.h"
#include "Q7Foundation/Q7Singleton.h"
#include "Q7Foundation/Q7String.h"
#include "Uninstall/UninstallConstants.h"

// The settings of this run; written only during start-up, before any other thread runs.
class UninstallInfo : public Morv::Singleton<UninstallInfo> {
public:
    UninstallInfo() = default;
    ~UninstallInfo() override = default;

    // "<install root>\InstallUpdate" for the update service's setup, else "<root>\Install":
    // the folder of the logs, the add-on uninstaller and the list of additional files.
    Morv::Q7String installFolder() const;

    int32_t programType = 0;
    // 1 when started with the single argument "UPDATE", else 0; -1 until start-up decides.
    int32_t updateMode = -1;
    Morv::Q7String installRoot;
    bool quiet = false;
    bool purge = false;
};

namespace Morv {

// The program-type word of this setup; start-up makes it the update service's bit.
extern int32_t setupProgramType;
constexpr int32_t updateServiceProgramType = 128;

// Deletes the folder below the install root (or the root itself for installRootMarker) when
// it holds nothing at all; false when there is no root, no such folder, or anything in it.
bool removeFolderIfEmpty(const Q7String& name);

// The product identity in "setup.config". A key the file lacks keeps the default, which is
// what the registry path uses as well.
class SetupType : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    int32_t oem = 0;
    int32_t type = 1;
    uint32_t cert = 0;
};

// Events of an installation; the uninstall log records the failures.
class InstallListener {
public:
    virtual void onInstallProgress(int32_t) {}
    virtual void onInstallFailed(int32_t reason) = 0;
    virtual void onPackageInstallError(int32_t reason, const char16_t* packageName, int32_t errorCode) = 0;
    virtual void onPackageInstallStep(int32_t, int32_t) {}

protected:
    ~InstallListener() = default;
};

// The name of the uninstall log's files ("uninstall", as in "uninstall_log_YYYYMMDD.txt").
extern const char16_t* const uninstallLogName;

// The uninstall log: one file per day "uninstall_log_YYYYMMDD.txt" in the install folder.
class InstallFileLog : public Singleton<InstallFileLog>, public FileLog, public InstallListener {
public:
    InstallFileLog() = default;
    ~InstallFileLog() override = default;

    void onInstallFailed(int32_t reason) override;
    void onPackageInstallError(int32_t reason, const char16_t* packageName, int32_t errorCode) override;

    // Starts the log in the folder with every older file of it kept. Where the folder is the
    // suite's own install folder (clearable), clearOlderFiles lets the log delete them once the
    // removal begins: a run that ends before (refused, cancelled) leaves them.
    bool startKeepingOlder(const Q7String& folder, bool clearable);
    void clearOlderFiles();

private:
    Q7String m_clearableFolder;
};

}  // namespace Morv
