/*
 * Moves the third-party camera settings to and from an archive. The category itself goes through
 * the sections table, which maps sub-category ids 1 and 2 to the Motion and Ptz members. Below
 * that, nested records are handled by their fields tables, so keys and written order are set in
 * the header. GenericVAWindow adds one step of its own for its mask.
 */
#include "Q7Setup/GeneralThirdPartyConfig.h"

#include <array>

namespace Morv {

namespace {

const std::array<setup::SubRecord<GeneralThirdPartyConfig>, 2> sections{{
    {1, u"Motion", [](GeneralThirdPartyConfig& r) -> Q7Object& { return r.Motion; }},
    {2, u"Ptz", [](GeneralThirdPartyConfig& r) -> Q7Object& { return r.Ptz; }},
}};

}  // namespace

void GeneralThirdPartyConfig::archive(Q7Archive& archive) const {
    setup::archiveSelective<GeneralThirdPartyConfig>(archive, *this, sections);
}

void GeneralThirdPartyConfig::unarchive(Q7Archive& archive) {
    setup::unarchiveSelective<GeneralThirdPartyConfig>(archive, *this, sections);
}

void GeneralThirdPartyConfig::MotionConfig::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void GeneralThirdPartyConfig::MotionConfig::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void GeneralThirdPartyConfig::MotionConfig::MotionItem::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void GeneralThirdPartyConfig::MotionConfig::MotionItem::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void GeneralThirdPartyConfig::PtzConfig::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void GeneralThirdPartyConfig::PtzConfig::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void GenericVAWindow::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
    // A window without a mask writes no item at key 5, and reading that data back gives an empty
    // pointer again.
    if (Window) archive.writeObject(windowKey, *Window, u"Window");
}

void GenericVAWindow::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
    // The pointer returned is owned by this window from here on. Copies of the window made earlier
    // keep the old mask, since reset gives up just this holder's share.
    Window.reset(Q7Mask::unarchiveMask(archive, windowKey));
}

void GenericVAZone::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void GenericVAZone::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

void VoviravPtzConfig::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void VoviravPtzConfig::unarchive(Q7Archive& archive) {
    record::unarchiveFields(archive, *this, fields);
}

}  // namespace Morv
