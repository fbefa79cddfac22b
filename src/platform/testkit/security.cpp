/*
 * Carries access-control lists between the test's form, where SIDs are text, and the store's
 * records, where they are binary. Setting a list and reading it back are mirror images that copy
 * the same flags and keep the entries' order. Both throw when the store answers with an error.
 */
#include <stdexcept>

#include "wsi/security_store.h"
#include "wsi/testkit_security.h"

namespace wsi::testkit {

void setAcl(const std::u16string& windowsPath, const AclState& acl) {
    DaclRecord record;
    record.isProtected = acl.isProtected;
    record.absent = acl.absent;
    for (const AclEntry& e : acl.entries) {
        AceRecord ace{e.allow, e.flags, e.mask, {}};
        // A bad SID is thrown before anything is written, so the path keeps the list it had.
        if (!sidFromText(e.sid, ace.sid)) throw std::invalid_argument("not a SID");
        record.entries.push_back(std::move(ace));
    }
    if (writeDacl(windowsPath, record) != 0) throw std::runtime_error("cannot write the access-control list");
}

AclState acl(const std::u16string& windowsPath) {
    DaclRecord record;
    if (readDacl(windowsPath, record) != 0) throw std::runtime_error("cannot read the access-control list");
    AclState state;
    state.isProtected = record.isProtected;
    state.absent = record.absent;
    for (const AceRecord& ace : record.entries)
        state.entries.push_back({ace.allow, ace.flags, ace.mask, sidToText(ace.sid.data())});
    return state;
}

}  // namespace wsi::testkit
