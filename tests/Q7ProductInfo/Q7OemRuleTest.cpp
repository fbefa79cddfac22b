// The OEM compatibility rule and the fixed OEM groups, as tables of cases; every pair is
// checked in both orders, since the rule is symmetric.
#include <gtest/gtest.h>

#include "Q7ProductInfo/Q7ProductInfo.h"

namespace Morv {
namespace {

// Runs the OEM predicates of Q7ProductInfo over literal tables of codes. Pairs go both through the
// static isOemCompatible and through isCompatible on two built products, so the two ways to ask
// must agree. The restricted codes and the three groups are looked up code by code. A failure
// prints the codes concerned.
struct OemCase {
    uint32_t a;
    uint32_t b;
    bool compatible;
};

TEST(Q7OemRuleTest, CompatibilityOfTwoCodes) {
    // Compatibility is not transitive: 511 and 550 both match 510 but not each other, so codes
    // cannot be sorted into classes that match within themselves.
    const OemCase cases[] = {
        {520, 520, true},   {7, 7, true},       {0, 999, true},     {241, 242, true},  {510, 550, true},
        {510, 511, true},   {550, 511, false},  {140, 141, true},   {170, 490, true},  {170, 171, false},
        {170, 1, false},    {171, 0, false},    {171, 1, true},     {171, 26, true},   {171, 411, true},
        {171, 7, true},     {171, 20, true},    {171, 410, true},   {171, 8, false},   {171, 27, false},
        {171, 19, false},   {240, 241, true},   {240, 242, true},   {240, 243, false}, {150, 150, true},
        {150, 151, false},  {150, 1, false},    {270, 280, false},  {280, 280, true},  {480, 0, false},
        {480, 480, true},   {140, 170, false},  {520, 510, false},  {490, 171, false}, {241, 171, false},
        {511, 511, true},   {550, 550, true},   {141, 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Q7ProductInfo::isOemCompatible(c.a, c.b), c.compatible) << c.a << " " << c.b;
        EXPECT_EQ(Q7ProductInfo::isOemCompatible(c.b, c.a), c.compatible) << c.b << " " << c.a;
        // The products differ in type, vendor, model and name, so 520 with 520 must hold although
        // type 2 meets type 3.
        const Q7ProductInfo x(2, 1, 0, c.a, Q7String()), y(3, 7, 4, c.b, Q7String(u"y"));
        EXPECT_EQ(x.isCompatible(y), c.compatible) << c.a << " " << c.b;
        EXPECT_EQ(y.isCompatible(x), c.compatible) << c.b << " " << c.a;
    }
}

TEST(Q7OemRuleTest, RestrictedCodes) {
    const uint32_t restricted[] = {140, 141, 150, 170, 171, 240, 270, 280, 480, 510, 511, 520, 550};
    for (uint32_t code : restricted) EXPECT_TRUE(Q7ProductInfo::isRestrictedOem(code)) << code;
    // 139, 142 and 551 border on restricted codes; 241 and 490 are compatible with one, yet not
    // restricted themselves.
    for (uint32_t code : {0u, 1u, 139u, 142u, 241u, 490u, 551u, 0xFFFFFFFFu})
        EXPECT_FALSE(Q7ProductInfo::isRestrictedOem(code)) << code;
}

TEST(Q7OemRuleTest, Groups) {
    struct GroupCase {
        uint32_t oem;
        bool a, b, c;
    };
    // Groups overlap: 3 is in all three, 31 in B and C, 33 in B alone.
    const GroupCase cases[] = {
        {3, true, true, true},      {31, false, true, true},    {33, false, true, false},  {22, true, false, false},
        {200, true, false, false},  {411, true, false, false},  {520, true, false, false}, {590, true, false, false},
        {610, true, false, false},  {0, false, false, false},   {32, false, false, false}, {221, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Q7ProductInfo::isOemGroupA(c.oem), c.a) << c.oem;
        EXPECT_EQ(Q7ProductInfo::isOemGroupB(c.oem), c.b) << c.oem;
        EXPECT_EQ(Q7ProductInfo::isOemGroupC(c.oem), c.c) << c.oem;
    }
}

}  // namespace
}  // namespace Morv
