#include "admin/HttpSendAction.h"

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
    try {
        archive.readObject(plainPasswordKey, plain);
        password.set(plain);
    } catch (...) {
        wipeText(plain);
        throw;
    }
    wipeText(plain);
}

}  // namespace Morv
