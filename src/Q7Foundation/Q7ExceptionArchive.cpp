// The archive form of the exception family; a kind's own record is not stored.
#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"

namespace Morv {

void Q7Exception::archive(Q7Archive& archive) const {
    archive.writeObject(1, m_where, u"");
    archive.write(2, m_code, u"");
}

void Q7Exception::unarchive(Q7Archive& archive) {
    archive.readObject(1, m_where);
    archive.read(2, m_code);
}

}  // namespace Morv
