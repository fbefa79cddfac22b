// The administration records' lists past the two-level form: from 64,771 elements the list
// group holds first-level groups of 255 second-level groups of 255 elements each. Laid out by
// hand here, compared byte for byte with what the records write, and read back from both
// archive kinds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HeldRecordTestSupport.h"
#include "PasswordTestSupport.h"
#include "admin/LoginInfoExtraElement.h"
#include "admin/AdminExtraSetup.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

using Http = AdminExtraSetup::SystemNotification::HttpNotification;
using Target = HttpSendAction::HttpSendTarget;

constexpr uint32_t mostInTwoLevels = 254 * 255;  // 64,770

// The list form by element count: up to 254 elements at keys 2 to n+1; up to 64,770 in
// sub-groups 2, 3, ... of 255 (keys 1 to 255); beyond that, first-level groups from key 2, each
// holding second-level groups at keys 1 to 255 of up to 255 elements at keys 1 to 255.
HandItem handList(uint8_t key, const std::vector<std::vector<HandItem>>& elements) {
    const uint32_t n = static_cast<uint32_t>(elements.size());
    std::vector<HandItem> members{scalarItem<uint32_t>(1, n)};
    uint32_t next = 0;
    // A group of up to 255 elements at keys 1 to 255.
    const auto block = [&](uint8_t groupKey) {
        HandItem group = groupItem(groupKey, {});
        for (uint32_t k = 1; k <= 255 && next < n; ++k, ++next)
            group.members.push_back(groupItem(static_cast<uint8_t>(k), elements[next]));
        return group;
    };
    if (n <= 254) {
        for (; next < n; ++next) members.push_back(groupItem(static_cast<uint8_t>(next + 2), elements[next]));
    } else if (n <= mostInTwoLevels) {
        for (uint32_t g = 2; next < n; ++g) members.push_back(block(static_cast<uint8_t>(g)));
    } else {
        for (uint32_t first = 2; next < n; ++first) {
            HandItem level1 = groupItem(static_cast<uint8_t>(first), {});
            for (uint32_t second = 1; second <= 255 && next < n; ++second)
                level1.members.push_back(block(static_cast<uint8_t>(second)));
            members.push_back(std::move(level1));
        }
    }
    return groupItem(key, std::move(members));
}

std::vector<uint8_t> macOf(uint32_t i) {
    return {0x00, 0x1B, 0x44, static_cast<uint8_t>(i >> 16), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)};
}

// Large archives: the streams start big enough not to be copied over and over.
constexpr uint32_t largeStep = 8u << 20;

std::string largeXml(const std::function<void(Q7XmlArchive&)>& fill) {
    Q7MemoryStream stream;
    stream.init(largeStep, true, 0, false, largeStep);
    Q7XmlArchive archive;
    archive.openWithOptions(stream, Q7Archive::defaultOptions());
    fill(archive);
    archive.close();
    return std::string(reinterpret_cast<const char*>(stream.data()), stream.size());
}

// The record writes the expected bytes, and reads back the same from them and from its XML.
template <typename Record>
void expectLaidOutAndReadBack(const Record& record, const Bytes& expected, const std::function<void(const Record&)>& check) {
    const Bytes written = archiveBytes([&](Q7Archive& a) { record.archive(a); }, largeStep);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
    Record fromBinary, fromXml;
    readArchive(expected, [&](Q7Archive& a) { fromBinary.unarchive(a); });
    readXml(largeXml([&](Q7XmlArchive& a) { record.archive(a); }), [&](Q7Archive& a) { fromXml.unarchive(a); });
    check(fromBinary);
    check(fromXml);
}

class LongListTest : public PasswordTest, public ::testing::WithParamInterface<uint32_t> {};

// A generic login element: its type, and the MAC list under key 1 of group 2.
TEST_P(LongListTest, AMacListByteForByteAndBackFromBothArchiveKinds) {
    const uint32_t n = GetParam();
    LoginInfoExtraElement element;
    std::vector<std::vector<HandItem>> macs;
    for (uint32_t i = 0; i < n; ++i) {
        element.macAddresses.emplace_back(macOf(i));
        macs.push_back({arrayItem<uint8_t>(1, macOf(i))});
    }
    const Bytes expected = handArchive({scalarItem<int32_t>(1, -1), groupItem(2, {handList(1, macs)})});
    expectLaidOutAndReadBack<LoginInfoExtraElement>(element, expected, [&](const LoginInfoExtraElement& back) {
        ASSERT_EQ(back.macAddresses.size(), n);
        EXPECT_TRUE(back.macAddresses == element.macAddresses);
    });
}

// The HTTP notification: the targets under key 1, then its own items.
TEST_P(LongListTest, ASendTargetListByteForByteAndBackFromBothArchiveKinds) {
    const uint32_t n = GetParam();
    Http http;
    std::vector<std::vector<HandItem>> targets;
    const PasswordString none;
    const std::vector<HandItem> password{scalarItem<uint8_t>(1, none.kind), stringItem(2, ""), stringItem(3, "")};
    for (uint32_t i = 0; i < n; ++i) {
        Target target;
        target.port = static_cast<uint16_t>(i);
        http.targets.push_back(target);
        targets.push_back({stringItem(1, "127.0.0.1"), stringItem(3, ""),
                           scalarItem<uint16_t>(5, static_cast<uint16_t>(i)), groupItem(6, password)});
    }
    const Bytes expected = handArchive({handList(1, targets), stringItem(2, ""), scalarItem<bool>(4, false),
                                        scalarItem<int32_t>(5, 0), stringItem(6, "")});
    expectLaidOutAndReadBack<Http>(http, expected, [&](const Http& back) {
        ASSERT_EQ(back.targets.size(), n);
        for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(back.targets[i].port, static_cast<uint16_t>(i)) << i;
        EXPECT_EQ(back.targets.back().address, Q7String(u"127.0.0.1"));
    });
}

// The last of two levels, and one more: 255 x 254 + 1 takes the third level.
INSTANTIATE_TEST_SUITE_P(AtTheThirdLevel, LongListTest, ::testing::Values(mostInTwoLevels, mostInTwoLevels + 1));

}  // namespace
