// The program's own message icons by system id and size, with the system's as fallback.
#include <windows.h>

#include "ControlsMachine.h"
#include "ui/gr1/icon_cache.h"

using namespace Morv;

namespace {

using controlstest::ControlsMachine;

// Checks which icon a lookup by system id and pixel size ends at: the program's own at 16, 32 or
// 48, the system's for other sizes or once the cache is cleared, or null where neither exists. The
// tests tell them apart by comparing handles, which works because LR_SHARED makes a repeated load
// of one system icon return the same handle.
HICON systemIcon(int id, int size) {
    return static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_SHARED | LR_VGACOLOR));
}

class IconCache : public ControlsMachine {};

TEST_F(IconCache, OwnIconsInTheThreeSizesElseTheSystemsShared) {
    gr1::icon_cache cache;
    const HICON own = cache.find(32516, 32);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, systemIcon(32516, 32));
    EXPECT_EQ(cache.find(32516, 32), own);  // the same cached handle every time
    EXPECT_EQ(cache.find(32516, 24), systemIcon(32516, 24));
    for (int id : {32512, 32513, 32514, 32515, 32517, 32518, 1})
        for (int size : {16, 32, 48}) {
            SCOPED_TRACE(id * 100 + size);
            EXPECT_NE(cache.find(id, size), nullptr);
            if (id != 1) {
                EXPECT_NE(cache.find(id, size), systemIcon(id, size));
            }
        }
    EXPECT_EQ(cache.find(1, 64), nullptr);
    EXPECT_EQ(cache.find(2, 16), nullptr);
}

TEST_F(IconCache, ClearFallsBackToTheSystemIcons) {
    gr1::icon_cache cache;
    cache.clear();
    EXPECT_EQ(cache.find(32516, 32), systemIcon(32516, 32));
    EXPECT_EQ(cache.find(1, 16), nullptr);
    EXPECT_TRUE(cache.insert(1, 16, 32773, GetModuleHandleW(nullptr)));
    EXPECT_NE(cache.find(1, 16), nullptr);
    // An insert that fails leaves no entry behind, so the next find still gives the system's icon.
    EXPECT_FALSE(cache.insert(32516, 32, 4242, GetModuleHandleW(nullptr)));
    EXPECT_EQ(cache.find(32516, 32), systemIcon(32516, 32));
}

}  // namespace
