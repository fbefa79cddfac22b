#include "admin/HttpSendAction.h"

#include "Q7Foundation/Q7Exception.h"
#include "Quarnel/SecretMemory.h"

namespace Morv {

namespace {

// Older archives kept the password in plain text here.
constexpr uint8_t plainPasswordKey = 4;
constexpr uint8_t passwordKey = 6;

}  // namespace

HttpSendAction::HttpSendTarget::~HttpSendTarget() = default;

Q7Object* HttpSendAction::HttpSendTarget::clone() const {
    return new HttpSendTarget(*this);
}

void HttpSendAction::HttpSendTarget::unarchive(Q7Archive& archive) {
    RecordOf::unarchive(archive);
    readPassword(archive);
}

void HttpSendAction::HttpSendTarget::readPassword(Q7Archive& archive) {
    if (!archive.itemInfo(plainPasswordKey)) {
        readPasswordField(archive, passwordKey, password);
        return;
    }
    Q7String plain;
    // The plain text lives only until it is enciphered; its units are wiped before release.
    const CleansedOnExit<Q7String> wiped(plain);
    archive.readObject(plainPasswordKey, plain);
    // Without the installation's keys the password cannot be kept: saying so beats a target
    // that is later saved without it.
    if (!password.set(plain))
        throw PasswordCipherException(u"HttpSendTarget::unarchive(), the password cannot be enciphered",
                                      encipheringFailed);
}

}  // namespace Morv
