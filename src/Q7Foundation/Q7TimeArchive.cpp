// Archive forms of the calendar time, the time span and the time formatter.
#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Time.h"
#include "Q7Foundation/Q7TimeFormatter.h"

namespace Morv {

void Q7Time::archive(Q7Archive& archive) const {
    archive.write<uint32_t>(1, m_value, u"Value");
    archive.write<uint16_t>(2, m_addedValue, u"Added Value");
}

void Q7Time::unarchive(Q7Archive& archive) {
    archive.read<uint32_t>(1, m_value, u"Value");
    uint16_t added = 0;
    archive.read<uint16_t>(2, added, u"Added Value");
    m_addedValue = added;
    clearMonth13();
}

void Q7TimeSpan::archive(Q7Archive& archive) const {
    archive.write<uint32_t>(1, totalSeconds32());
}

void Q7TimeSpan::unarchive(Q7Archive& archive) {
    // A missing item counts as a span of zero.
    uint32_t total = 0;
    archive.read<uint32_t>(1, total);
    setTotalSeconds(static_cast<int64_t>(total));
}

void Q7TimeFormatter::archive(Q7Archive& archive) const {
    archive.writeObject(1, m_format, u"format");
    archive.writeObject(2, m_am, u"am");
    archive.writeObject(3, m_pm, u"pm");
}

void Q7TimeFormatter::unarchive(Q7Archive& archive) {
    archive.readObject(1, m_format, u"format");
    archive.readObject(2, m_am, u"am");
    archive.readObject(3, m_pm, u"pm");
}

}  // namespace Morv
