// The program's own versions of the standard message icons, loaded once in three sizes and
// looked up by system icon id and size; ids without an own icon fall back to the system's.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <utility>

namespace Morv::gr1 {

class icon_cache {
public:
    // The process-wide cache, built on first use.
    static icon_cache& instance();

    // Loads the eight own icons at 16, 32 and 48 pixels from the framework's module.
    icon_cache();
    ~icon_cache();
    icon_cache(const icon_cache&) = delete;
    icon_cache& operator=(const icon_cache&) = delete;

    // Files the icon resource, loaded at size x size, under (id, size); a failed load adds
    // nothing. A handle it replaces is not destroyed.
    bool insert(int32_t id, int32_t size, int32_t resource, HINSTANCE instance);
    // The own icon, else the system's shared icon; null for ids below 3 without an own icon.
    HICON find(int32_t id, int32_t size);
    // Destroys every cached icon.
    void clear();

private:
    bool insert_locked(int32_t id, int32_t size, int32_t resource, HINSTANCE instance);

    std::map<std::pair<int32_t, int32_t>, HICON> m_icons;
    SRWLOCK m_lock;
};

// Made on first use by the alert dialog; it makes sure the cache exists and clears it at exit.
class icon_cache_guard {
public:
    static icon_cache_guard& instance();
    icon_cache_guard();
    ~icon_cache_guard();
    icon_cache_guard(const icon_cache_guard&) = delete;
    icon_cache_guard& operator=(const icon_cache_guard&) = delete;
};

}  // namespace Morv::gr1
