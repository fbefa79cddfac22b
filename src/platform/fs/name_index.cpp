// Folders' entries by their folded names, so that a name looked up in another case, or one not
// there at all (every file about to be made), costs no listing of its folder: without it,
// making n files in one folder lists the folder n times.
//
// The folders are the host's, and other processes change them too, so an index must never
// answer from before its call. Each indexed folder is watched (inotify) from before it is
// listed: a change reaches the watch before the call that made it returns, and the names a
// change touched are brought up to date when the folder is next asked about, so the answer is
// the folder as it stands at the time of the call. A name last created or moved in is there,
// one last deleted is gone; one last moved away is looked at again, since a rename that swaps
// two names reports the second of them moved away last although it is there. Where the host
// refuses a watch (its limits reached, or the folder not readable), or the watch lost events,
// the caller lists the folder as it always did.
#include "wsi/name_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "wsi/machine.h"
#include "wsi/path.h"

namespace wsi {

namespace {

// Each watched folder holds a watch of the user's, whose number the host limits.
constexpr size_t kFoldersKept = 64;
// A folder changed this often and never asked about since is let go rather than followed.
constexpr size_t kTouchedKept = 4096;
constexpr uint32_t kWatched = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

struct Folder {
    dev_t device = 0;
    ino_t inode = 0;
    uint64_t used = 0;
    std::unordered_map<std::string, std::u16string> folded;                 // disk name -> folded
    std::unordered_map<std::u16string, std::vector<std::string>> entries;  // folded -> disk names
    // Names changed since the folder was last asked about, each with what its last event says.
    enum class Touch { there, gone, unsure };
    std::unordered_map<std::string, Touch> touched;

    void add(const std::string& disk) {
        if (folded.count(disk) != 0) return;
        std::u16string key = foldCase(toUtf16(disk));
        entries[key].push_back(disk);
        folded.emplace(disk, std::move(key));
    }

    void remove(const std::string& disk) {
        const auto it = folded.find(disk);
        if (it == folded.end()) return;
        if (const auto same = entries.find(it->second); same != entries.end()) {
            std::erase(same->second, disk);
            if (same->second.empty()) entries.erase(same);
        }
        folded.erase(it);
    }
};

class NameIndex {
public:
    NameIndex() {
        // A forked child shares the watch with its parent: it must neither read the parent's
        // events nor remove its watches, so it lets go of its copy and starts its own.
        ::pthread_atfork([] { instance().lock_.lock(); }, [] { instance().lock_.unlock(); },
                         [] {
                             NameIndex& index = instance();
                             if (index.inotify_ >= 0) ::close(index.inotify_);
                             index.inotify_ = -1;
                             index.refused_ = false;
                             index.folders_.clear();
                             index.lock_.unlock();
                         });
        onMachineReload([] {
            NameIndex& index = instance();
            std::lock_guard<std::mutex> guard(index.lock_);
            index.forgetAll();
        });
    }

    static NameIndex& instance() {
        static NameIndex* made = new NameIndex;
        return *made;
    }

    IndexAnswer find(int folderFd, std::u16string_view folded, std::string& found) {
        std::lock_guard<std::mutex> guard(lock_);
        struct stat st {};
        if (!ready() || ::fstat(folderFd, &st) != 0 || !S_ISDIR(st.st_mode)) return IndexAnswer::unknown;
        drain();
        int watch = watchOf(st);
        if (watch < 0) {
            watch = watchAndList(folderFd, st);
            if (watch < 0) return IndexAnswer::unknown;
            // What changed while it was listed is looked at below.
            drain();
            if (folders_.count(watch) == 0) return IndexAnswer::unknown;
        }
        Folder& folder = folders_[watch];
        for (const auto& [name, touch] : folder.touched) {
            struct stat entry {};
            if (touch == Folder::Touch::there) {
                folder.add(name);
            } else if (touch == Folder::Touch::gone) {
                folder.remove(name);
            } else if (::fstatat(folderFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
                folder.add(name);
            } else if (errno == ENOENT) {
                folder.remove(name);
            } else {
                drop(watch);
                return IndexAnswer::unknown;
            }
        }
        folder.touched.clear();
        folder.used = ++clock_;
        const auto it = folder.entries.find(std::u16string(folded));
        if (it == folder.entries.end()) return IndexAnswer::absent;
        found = it->second.front();
        return IndexAnswer::found;
    }

private:
    bool ready() {
        if (refused_) return false;
        if (inotify_ < 0) {
            inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            refused_ = inotify_ < 0;
        }
        return !refused_;
    }

    int watchOf(const struct stat& st) const {
        for (const auto& [watch, folder] : folders_)
            if (folder.device == st.st_dev && folder.inode == st.st_ino) return watch;
        return -1;
    }

    void drop(int watch) {
        ::inotify_rm_watch(inotify_, watch);
        folders_.erase(watch);
    }

    void forgetAll() {
        for (const auto& kept : folders_) ::inotify_rm_watch(inotify_, kept.first);
        folders_.clear();
    }

    // Reads every change reported so far into the folders' touched names.
    void drain() {
        alignas(struct inotify_event) char buffer[16384];
        // Room for one more event of the longest name: a read that leaves it unused took every
        // event there was (the host hands out as many as fit), so no second read is needed.
        constexpr ssize_t kLongestEvent = sizeof(struct inotify_event) + NAME_MAX + 1;
        bool lost = false;
        for (bool more = true; more;) {
            const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) break;
            if (n <= 0) {
                lost = true;
                break;
            }
            more = n + kLongestEvent > static_cast<ssize_t>(sizeof buffer);
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= n;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
                if ((event->mask & IN_Q_OVERFLOW) != 0) {
                    lost = true;
                    continue;
                }
                const auto it = folders_.find(event->wd);
                if (it == folders_.end()) continue;
                // The folder itself gone: its watch goes with it.
                if ((event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_UNMOUNT)) != 0) {
                    folders_.erase(it);
                    continue;
                }
                if (event->len == 0 || event->name[0] == '\0') continue;
                it->second.touched[std::string(event->name)] =
                    (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0 ? Folder::Touch::there
                    : (event->mask & IN_DELETE) != 0                ? Folder::Touch::gone
                                                                    : Folder::Touch::unsure;
                if (it->second.touched.size() > kTouchedKept) drop(event->wd);
            }
        }
        if (lost) forgetAll();
    }

    // Watches the folder, then lists it; -1 when the host refuses either.
    int watchAndList(int folderFd, const struct stat& st) {
        if (folders_.size() >= kFoldersKept) {
            auto oldest = folders_.begin();
            for (auto it = folders_.begin(); it != folders_.end(); ++it)
                if (it->second.used < oldest->second.used) oldest = it;
            drop(oldest->first);
        }
        char at[40];
        std::snprintf(at, sizeof at, "/proc/self/fd/%d", folderFd);
        const int watch = ::inotify_add_watch(inotify_, at, kWatched);
        if (watch < 0) return -1;
        // A number still known is a watch of an earlier folder at the same place in the host's
        // tables: what was known of it says nothing of this one.
        Folder& folder = folders_[watch];
        folder = Folder{};
        folder.device = st.st_dev;
        folder.inode = st.st_ino;
        const Fd listing(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!listing) {
            drop(watch);
            return -1;
        }
        if (!listFolder(listing.get(), [&folder](const char* name) { folder.add(name); })) {
            drop(watch);
            return -1;
        }
        return watch;
    }

    std::mutex lock_;
    int inotify_ = -1;
    bool refused_ = false;
    uint64_t clock_ = 0;
    std::unordered_map<int, Folder> folders_;  // by watch
};

}  // namespace

IndexAnswer findFoldedEntry(int folderFd, std::u16string_view folded, std::string& found) {
    return NameIndex::instance().find(folderFd, folded, found);
}

}  // namespace wsi
