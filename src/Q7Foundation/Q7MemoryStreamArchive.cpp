// The archive form of a memory stream: its written bytes, not its settings.
#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"

namespace Morv {

void Q7MemoryStream::archive(Q7Archive& archive) const {
    archive.write(1, m_length, u"");
    archive.writeBinary(2, m_data, m_length, u"");
}

void Q7MemoryStream::unarchive(Q7Archive& archive) {
    uint32_t n = 0;
    archive.read(1, n);
    // The stored bytes must match the count before the buffer grows for them, so that a
    // damaged count cannot ask for more memory than the archive holds.
    if (n != 0 && archive.readDataSize(2) != n) throw Q7Exception(u"Q7Archive::findItem()", Q7Archive::WrongSize);
    roomFromPosition(n);
    if (n != 0) archive.readBinary(2, m_data, n);
    m_position = 0;
    m_length = n;
}

}  // namespace Morv
