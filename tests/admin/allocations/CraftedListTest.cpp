// A stored list's count only says how many elements to look for: a count that the list does
// not hold is refused as damage, and the memory its reader takes stays in proportion to the
// bytes it read, whatever the count claims.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "AllocationWatch.h"
#include "Q7Setup/RecordStorage.h"
#include "RecordTestSupport.h"
#include "admin/AdminExtraSetup.h"
#include "admin/IAMSetting.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

using IAM = AdminExtraSetup::IAMSetting;

// An element much larger in memory than the smallest group that can stand for it.
struct Large : Q7Object {
    uint8_t payload[2048] = {};
    void unarchive(Q7Archive& archive) override { archive.read<uint8_t>(1, payload[0]); }
};

// A list at key 1 whose count the checks on its group accept: the count no larger than the
// archive's bytes over ten, and one empty sub-group for every 255 elements, beside a filler
// that makes the archive that large. No element is there.
Bytes craftedList(uint32_t count) {
    std::vector<HandItem> members{scalarItem<uint32_t>(1, count)};
    for (uint32_t group = 0; group * 255 < count; ++group)
        members.push_back(groupItem(static_cast<uint8_t>(2 + group), {}));
    return handArchive({groupItem(1, members), {2, Q7Archive::Type::BINARY, Bytes(count * 10, 0), {}}});
}

TEST(CraftedLists, ACountTheListDoesNotHoldIsRefusedBeforeItsElementsAreAllocated) {
    struct Case {
        const char* name;
        std::function<void(Q7Archive&)> read;
    } cases[] = {
        {"a setup list",
         [](Q7Archive& a) {
             std::vector<Large> list;
             setup::unarchiveList(a, 1, list, u"");
         }},
        {"a setup list of shared elements",
         [](Q7Archive& a) {
             std::vector<std::shared_ptr<Large>> list;
             setup::unarchiveFreshList(a, 1, list, u"");
         }},
        {"the LDAP settings",
         [](Q7Archive& a) {
             IAM::LDAP ldap;
             ldap.unarchive(a);
         }},
    };
    const Bytes bytes = craftedList(5000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AllocationWatch watch;
        try {
            readArchive(bytes, c.read);
            ADD_FAILURE() << "read without an error";
        } catch (const Q7Exception& e) {
            EXPECT_EQ(e.code(), Q7Archive::Corrupt);
        }
        EXPECT_LT(watch.largest(), 4 * bytes.size());
    }
}

// Memory that runs out on a list is the archive's error to its reader, never std::bad_alloc.
TEST(CraftedLists, MemoryThatRunsOutOnAListIsTheReadersError) {
    std::vector<Large> many(300);
    const Bytes bytes = archiveBytes([&](Q7Archive& a) { a.writeObjects(1, many.data(), 300, u""); });
    EXPECT_THROW(readArchive(bytes, [&](Q7Archive& a) {
                     std::vector<Large> list;
                     const AllocationLimit limit(sizeof(Large) * 64);
                     a.readVector(1, list);
                 }),
                 Q7BadAllocException);
}

}  // namespace
