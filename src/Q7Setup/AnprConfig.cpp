/*
 * Stores and reads the record through one table that pairs each sub-category id with a getter for
 * its member, so both directions cover the same four sub-records under the same keys.
 */
#include "Q7Setup/AnprConfig.h"

namespace Morv {

const std::array<setup::SubRecord<AnprConfig>, 4> AnprConfig::subRecords{{
    {1, u"Trigger", [](AnprConfig& r) -> Q7Object& { return r.Trigger; }},
    {3, u"Ident", [](AnprConfig& r) -> Q7Object& { return r.Ident; }},
    {5, u"Strobe", [](AnprConfig& r) -> Q7Object& { return r.Strobe; }},
    {6, u"Recognition", [](AnprConfig& r) -> Q7Object& { return r.Recognition; }},
}};

void AnprConfig::archive(Q7Archive& archive) const {
    setup::archiveSelective<AnprConfig>(archive, *this, subRecords);
}

void AnprConfig::unarchive(Q7Archive& archive) {
    setup::unarchiveSelective<AnprConfig>(archive, *this, subRecords);
}

}  // namespace Morv
