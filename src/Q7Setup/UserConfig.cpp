/*
 * Saves and restores users and groups, and keeps a group's rights consistent between two forms:
 * small authority numbers and 32-bit flag values, matched by one table. Reading a group first
 * takes its plain fields and then rebuilds the rights from whichever form the archive holds.
 * Writing the whole record to a tree archive leaves out groups that hold every right, while other
 * archives get everything.
 */
#include "Q7Setup/UserConfig.h"

#include <algorithm>
#include <bit>

namespace Morv {

// Each authority number with its bit value. 0x10000000 and 0x20000000 have no number.
const std::array<UserConfigGroup::AuthorityBit, 30> UserConfigGroup::authorityTable{{
    {0, 0x00000001u},
    {1, 0x00000002u},
    {2, 0x00000040u},
    {3, 0x00000400u},
    {4, 0x00000080u},
    {5, 0x00000100u},
    {6, 0x00000200u},
    {7, 0x00100000u},
    {8, 0x00001000u},
    {9, 0x00002000u},
    {10, 0x00000010u},
    {11, 0x00000004u},
    {12, 0x00000008u},
    {13, 0x00004000u},
    {14, 0x00008000u},
    {15, 0x00010000u},
    {16, 0x00000800u},
    {17, 0x00020000u},
    {18, 0x00040000u},
    {19, 0x00080000u},
    {20, 0x00200000u},
    {21, 0x00400000u},
    {22, 0x00000020u},
    {23, 0x00800000u},
    {24, 0x80000000u},
    {25, 0x01000000u},
    {26, 0x02000000u},
    {27, 0x04000000u},
    {28, 0x08000000u},
    {29, 0x40000000u},
}};

void UserConfigUser::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void UserConfigUser::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

// The bit does not follow from the number by shifting: number 2 maps to 0x40, not 0x4. A number
// outside the table gives nullopt, which callers must handle.
std::optional<uint32_t> UserConfigGroup::authorityBit(uint32_t number) {
    for (const AuthorityBit& row : authorityTable)
        if (row.number == number) return row.bit;
    return std::nullopt;
}

// Authority is rebuilt from scratch, while AuthoritiesI32 only gains values and keeps those it
// had. A mask of 0x44 gives numbers 2 and 11. Mask bits without a table row are passed over.
void UserConfigGroup::setAuthoritiesFromMask(uint32_t mask) {
    Authority.clear();
    for (const AuthorityBit& row : authorityTable) {
        if ((mask & row.bit) == 0) continue;
        Authority.insert(row.number);
        AuthoritiesI32.insert(static_cast<int32_t>(row.bit));
    }
}

// Two conditions must both hold: full authority, by the flag or by the special value, and
// application authority 0. HasAllMask alone is not enough.
bool UserConfigGroup::hasEveryRight() const {
    return (HasAllMask || AuthoritiesI32.count(allRightsBit) != 0) && AppAuthority.count(0) != 0;
}

void UserConfigGroup::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void UserConfigGroup::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
    unarchiveRights(archive);
}

// The current form stores bit values; the numbers follow from the single-bit ones. The older
// form stored only numbers, and a group holding all 25 or 30 of the numbers of its time had
// every right.
void UserConfigGroup::unarchiveRights(Q7Archive& archive) {
    // Cleared first so that a reused group keeps no old rights; if the archive has neither form,
    // both sets stay empty.
    Authority.clear();
    AuthoritiesI32.clear();
    AppAuthority.clear();
    bool everyRight = false;
    if (archive.itemInfo(5)) {
        record::unarchiveList<int32_t>(archive, 5, AuthoritiesI32, u"AuthoritiesI32");
        uint32_t mask = 0;
        // Zero and combined values are skipped here but stay in AuthoritiesI32: 0x40 leads to
        // number 2, while 3 leads to no number.
        for (int32_t value : AuthoritiesI32)
            if (std::has_single_bit(static_cast<uint32_t>(value))) mask |= static_cast<uint32_t>(value);
        setAuthoritiesFromMask(mask);
    } else if (archive.itemInfo(3)) {
        record::unarchiveList<uint8_t>(archive, 3, Authority, u"Authority");
        uint32_t mask = 0;
        // A number without a table row adds no bit, yet it stays in Authority and counts towards
        // the size tested below.
        for (uint8_t number : Authority) mask |= authorityBit(number).value_or(0);
        // Splits the mask into single-bit values: numbers 0 and 2 give 0x41, which becomes 1 and
        // 64.
        for (uint32_t bit = 0; bit < 32; ++bit)
            if (mask & (1u << bit)) AuthoritiesI32.insert(static_cast<int32_t>(1u << bit));
        everyRight = Authority.size() == 25 || Authority.size() == 30;
    }
    if (archive.itemInfo(4)) record::unarchiveList<uint16_t>(archive, 4, AppAuthority, u"AppAuthority");
    // A stored flag wins over the count. If it is missing, the count decides for the older form,
    // and the current form gives false.
    if (!archive.read<bool>(6, HasAllMask, u"HasAllMask")) HasAllMask = everyRight;
}

void UserConfigGeneral::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void UserConfigGeneral::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void UserConfig::archive(Q7Archive& archive) const {
    if (!archive.isTreeArchive()) {
        record::archiveFields(archive, *this, fields);
        return;
    }
    // Works on a copy because saving must not change the live record. The search runs over the
    // original, so the iterator it returns stays valid while entries are erased from the copy.
    UserConfig shown(*this);
    const auto first = std::find_if(UserGroup.begin(), UserGroup.end(),
                                    [](const UserConfigGroup& group) { return group.hasEveryRight(); });
    if (first != UserGroup.end()) {
        std::erase_if(shown.User, [&](const UserConfigUser& user) { return user.GroupId == first->Id; });
        std::erase_if(shown.UserGroup, [](const UserConfigGroup& group) { return group.hasEveryRight(); });
    }
    record::archiveFields(archive, shown, fields);
}

void UserConfig::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

}  // namespace Morv
