// A saver's turn with each of its allocations refused in turn, as a 32-bit server short of
// memory refuses them: whatever the turn then fails with or throws, it leaves neither its
// folder held nor the turn taken.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "Q7Foundation/Q7SafeSave.h"
#include "RefusedAllocations.h"
#include "wsi/testkit.h"

namespace {

// How many more allocations this thread makes before one is refused; -1: none is.
thread_local long allowed = -1;

bool countedDown(std::size_t) {
    if (allowed < 0) return false;
    if (allowed-- > 0) return false;
    return true;  // allowed is -1 again: one refusal
}

}  // namespace

namespace Morv {
namespace {

// Whether another thread can have the file's turn now.
bool anotherThreadHasTheTurn(const Q7String& file) {
    bool had = false;
    std::thread([&] {
        Q7SaveLock other(file);
        had = other.acquire(0);
    }).join();
    return had;
}

TEST(SaveTurnAllocations, ARefusedAllocationLeavesNeitherTheFolderHeldNorTheTurnTaken) {
    const auto machine = wsi::testkit::MachineBuilder().clockScale(0.001).build();
    Morv::testing::refuseAllocations(&countedDown);
    constexpr long sweepBound = 20000;
    for (long k = 0; k < sweepBound; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " refused");
        const std::u16string folder = u"C:\\data" + Q7String(std::to_string(k)).str();
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        const Q7String file(folder + u"\\settings.cfg");
        bool refused = false;
        {
            Q7SaveLock lock(file);
            bool had = false;
            allowed = k;
            try {
                had = lock.acquire(0);
            } catch (const std::bad_alloc&) {
            }
            refused = allowed == -1;
            allowed = -1;
            if (had) {
                EXPECT_FALSE(anotherThreadHasTheTurn(file));
                EXPECT_TRUE(lock.release());
            }
        }
        const std::u16string moved = folder + u"-moved";
        EXPECT_TRUE(MoveFileExW(folder.c_str(), moved.c_str(), 0)) << "the folder is held: " << GetLastError();
        MoveFileExW(moved.c_str(), folder.c_str(), 0);
        EXPECT_TRUE(anotherThreadHasTheTurn(file));
        if (!refused) return;  // the turn was had without a refusal: every allocation was tried
        if (::testing::Test::HasFailure()) return;
    }
    FAIL() << "more than " << sweepBound << " allocations";
}

}  // namespace
}  // namespace Morv
