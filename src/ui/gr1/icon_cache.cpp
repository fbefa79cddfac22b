/*
 * Keeps icons by id and size, loading the program's own replacements for system icons up front and
 * falling back to Windows for others. A slim reader-writer lock guards the map, shared for lookups
 * and exclusive for changes. The cache owns the icons in its map, so callers must not destroy what
 * find gives them. A separate guard object empties the cache when it is destroyed.
 */
#include "ui/gr1/icon_cache.h"

#include "Q7Foundation/Q7Singleton.h"
#include "ui/gr1/window_class.h"

namespace Morv::gr1 {

namespace {

icon_cache& createIconCache() {
    static icon_cache cache;
    return cache;
}

constinit Morv::Q7LazySingleton<icon_cache> iconCacheSingleton(&createIconCache);

icon_cache_guard& createIconCacheGuard() {
    static icon_cache_guard guard;
    return guard;
}

constinit Morv::Q7LazySingleton<icon_cache_guard> iconCacheGuardSingleton(&createIconCacheGuard);

// System icon id and the own icon resource that stands for it.
const std::pair<int32_t, int32_t> ownIcons[] = {
    {32512, 32768}, {32513, 32769}, {32516, 32770}, {32514, 32771},
    {32518, 32772}, {1, 32773},     {32515, 32774}, {32517, 32775},
};

}  // namespace

icon_cache& icon_cache::instance() {
    static Morv::Q7SingletonCache<icon_cache> cache;
    return cache(iconCacheSingleton);
}

icon_cache::icon_cache() {
    InitializeSRWLock(&m_lock);
    const HINSTANCE module = window_builder_mfc::module_instance();
    AcquireSRWLockExclusive(&m_lock);
    for (int32_t size : {16, 32, 48})
        for (const auto& [id, resource] : ownIcons) insert_locked(id, size, resource, module);
    ReleaseSRWLockExclusive(&m_lock);
}

icon_cache::~icon_cache() { clear(); }

bool icon_cache::insert(int32_t id, int32_t size, int32_t resource, HINSTANCE instance) {
    AcquireSRWLockExclusive(&m_lock);
    const bool inserted = insert_locked(id, size, resource, instance);
    ReleaseSRWLockExclusive(&m_lock);
    return inserted;
}

// The caller must hold the lock exclusively. When loading fails the map stays as it was.
bool icon_cache::insert_locked(int32_t id, int32_t size, int32_t resource, HINSTANCE instance) {
    HANDLE icon = LoadImageW(instance, MAKEINTRESOURCEW(resource), IMAGE_ICON, size, size, LR_VGACOLOR);
    if (icon == nullptr) return false;
    m_icons[{id, size}] = static_cast<HICON>(icon);
    return true;
}

HICON icon_cache::find(int32_t id, int32_t size) {
    AcquireSRWLockShared(&m_lock);
    auto it = m_icons.find({id, size});
    HICON own = it != m_icons.end() ? it->second : nullptr;
    ReleaseSRWLockShared(&m_lock);
    if (own != nullptr) return own;
    // Ids 0 to 2 get no system icon: id 1 gives null if its own icon was not loaded.
    if (id < 3) return nullptr;
    return static_cast<HICON>(
        LoadImageW(nullptr, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_SHARED | LR_VGACOLOR));
}

// Handles given out earlier become invalid here. Emptying the map lets a second call, from the
// destructor after the guard, find nothing to destroy.
void icon_cache::clear() {
    AcquireSRWLockExclusive(&m_lock);
    for (auto& [key, icon] : m_icons)
        if (icon != nullptr) DestroyIcon(icon);
    m_icons.clear();
    ReleaseSRWLockExclusive(&m_lock);
}

icon_cache_guard& icon_cache_guard::instance() {
    static Morv::Q7SingletonCache<icon_cache_guard> cache;
    return cache(iconCacheGuardSingleton);
}

// Touching the cache here completes it before the guard, so at exit it is destroyed after the
// guard and can still be cleared.
icon_cache_guard::icon_cache_guard() { icon_cache::instance(); }

icon_cache_guard::~icon_cache_guard() { icon_cache::instance().clear(); }

}  // namespace Morv::gr1
