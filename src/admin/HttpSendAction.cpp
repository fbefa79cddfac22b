#include "admin/HttpSendAction.h"

#include "Q7Foundation/Q7Record.h"

namespace Morv {

namespace {

constexpr uint8_t addressKey = 1;
constexpr uint8_t userNameKey = 3;
// Older archives kept the password in plain text here.
constexpr uint8_t plainPasswordKey = 4;
constexpr uint8_t portKey = 5;
constexpr uint8_t passwordKey = 6;

}  // namespace

HttpSendAction::HttpSendTarget::HttpSendTarget() : address(u"127.0.0.1") {}

HttpSendAction::HttpSendTarget::~HttpSendTarget() = default;

Q7Object* HttpSendAction::HttpSendTarget::clone() const {
    return new HttpSendTarget(*this);
}

void HttpSendAction::HttpSendTarget::archive(Q7Archive& archive) const {
    archive.writeObject(addressKey, address);
    archive.writeObject(userNameKey, userName);
    archive.write<uint16_t>(portKey, port);
    writePasswordField(archive, passwordKey, password);
}

void HttpSendAction::HttpSendTarget::unarchive(Q7Archive& archive) {
    archive.readObject(addressKey, address);
    archive.readObject(userNameKey, userName);
    archive.read<uint16_t>(portKey, port);
    if (archive.itemInfo(plainPasswordKey)) {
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
        return;
    }
    readPasswordField(archive, passwordKey, password);
}

void HttpSendAction::HttpSendTarget::write(Q7Stream& stream) const {
    address.write(stream);
    userName.write(stream);
    record::writeScalar<uint16_t>(stream, port);
    password.write(stream);
}

void HttpSendAction::HttpSendTarget::read(Q7Stream& stream) {
    address.read(stream);
    userName.read(stream);
    port = record::readScalar<uint16_t>(stream);
    password.read(stream);
}

}  // namespace Morv
