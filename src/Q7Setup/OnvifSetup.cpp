/*
 * Carries an ONVIF setup to and from an archive on two levels. The outer object goes through one
 * section table, which pairs a number and a name with a way to reach each sub-record. The nested
 * records hand their own static field lists to the shared record helpers. Writing and reading
 * share the same table or list, so a number changed there changes both directions at once and no
 * longer matches data stored under the old one.
 */
#include "Q7Setup/OnvifSetup.h"

#include <array>

namespace Morv {

namespace {

// The sections are of different classes, so a lambda returns each as its common base, by reference
// to the member itself. A sixth section needs both an entry and a larger array size.
const std::array<setup::SubRecord<OnvifSetup>, 5> sections{{
    {1, u"Profiles", [](OnvifSetup& r) -> Q7Object& { return r.Profiles; }},
    {2, u"Configurations", [](OnvifSetup& r) -> Q7Object& { return r.Configurations; }},
    {3, u"General", [](OnvifSetup& r) -> Q7Object& { return r.General; }},
    {4, u"Profiles2", [](OnvifSetup& r) -> Q7Object& { return r.Profiles2; }},
    {5, u"Configurations2", [](OnvifSetup& r) -> Q7Object& { return r.Configurations2; }},
}};

}  // namespace

void OnvifSetup::archive(Q7Archive& archive) const {
    setup::archiveSelective<OnvifSetup>(archive, *this, sections);
}

void OnvifSetup::unarchive(Q7Archive& archive) {
    setup::unarchiveSelective<OnvifSetup>(archive, *this, sections);
}

void OnvifSetup::General::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void OnvifSetup::General::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void OnvifSetup::Profiles::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void OnvifSetup::Profiles::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void OnvifSetup::Profiles::ProfileItem::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void OnvifSetup::Profiles::ProfileItem::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void OnvifSetup::MulticastConfig::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void OnvifSetup::MulticastConfig::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void OnvifSetup::Configurations::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void OnvifSetup::Configurations::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

}  // namespace Morv
