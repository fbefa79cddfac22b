// The kernel objects of processes and tokens, shared by the process module's files.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "wsi/kernel.h"
#include "wsi/path.h"
#include "wsi/process_api.h"
#include "wsi/process_table.h"

namespace wsi {

// A process of the table (or this process itself): signalled once it ended. It names its
// process, not the id: the record's sequence tells it from a later process given the same id,
// and the pidfd of a host process is what is signalled, so an ended process's id reaches no
// other process through it.
class ProcessObject : public KernelObject {
public:
    ProcessObject(DWORD id, DWORD access, bool self, uint64_t sequence = 0, std::shared_ptr<const Fd> pidfd = nullptr)
        : id_(id), access_(access), self_(self), sequence_(sequence), pidfd_(std::move(pidfd)) {}
    bool waitable() const override { return true; }
    bool polled() const override { return true; }
    bool signaled(DWORD) const override;
    DWORD id() const { return id_; }
    DWORD access() const { return access_; }
    bool self() const { return self_; }
    uint64_t sequence() const { return sequence_; }
    int pidfd() const { return pidfd_ ? pidfd_->get() : -1; }
    // The exit code, kept once read: the process object outlives its record's place.
    std::optional<DWORD> exitCode() const;
    std::shared_ptr<const Fd> sharedPidfd() const { return pidfd_; }

private:
    DWORD id_;
    DWORD access_;
    bool self_;
    uint64_t sequence_;
    std::shared_ptr<const Fd> pidfd_;
    mutable std::mutex lock_;
    mutable bool ended_ = false;
    mutable std::optional<DWORD> code_;
};

// The primary thread of a started process: it ends with the process.
class ThreadObject : public ProcessObject {
public:
    using ProcessObject::ProcessObject;
};

class TokenObject : public KernelObject {
public:
    std::u16string user;
    DWORD session = 0;
    std::set<std::u16string> held;     // privileges the token holds (names folded to upper case)
    std::set<std::u16string> enabled;
    bool primary = true;
    DWORD access = 0;
    std::u16string source;             // "<exe> <pid>" of the process the token came from
};

std::shared_ptr<ProcessObject> processObject(HANDLE handle);

// Starts a program on behalf of CreateProcessW / CreateProcessAsUserW (token may be null).
BOOL createProcess(const TokenObject* token, LPCWSTR applicationName, LPWSTR commandLine,
                   DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                   LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation);

// The module a name refers to, searched for as CreateProcessW does; empty when none exists.
std::u16string searchModule(std::u16string_view name);

}  // namespace wsi
