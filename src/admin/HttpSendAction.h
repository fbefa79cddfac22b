// A receiver of the HTTP notification: host, port, account and stored password.
#pragma once

#include <cstdint>
#include <tuple>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Foundation/Q7String.h"
#include "admin/PasswordString.h"

namespace Morv {

class HttpSendAction {
public:
    class HttpSendTarget : public record::RecordOf<HttpSendTarget> {
    public:
        HttpSendTarget() = default;
        HttpSendTarget(const HttpSendTarget& other) = default;
        HttpSendTarget(HttpSendTarget&& other) = default;
        HttpSendTarget& operator=(const HttpSendTarget& other) = default;
        HttpSendTarget& operator=(HttpSendTarget&& other) = default;
        ~HttpSendTarget() override;

        // The password as stored: kind, cipher text and salt.
        Q7Object* clone() const override;
        // An older archive's plain-text password (key 4) is enciphered afresh and wins over key 6;
        // Q7Exception, the password unchanged, when it cannot be enciphered.
        void unarchive(Q7Archive& archive) override;

        Q7String address{u"127.0.0.1"};
        uint16_t port = 80;
        Q7String userName;
        PasswordString password;

        // Least size of the stream form: the four texts' counts, the port and the kind.
        static constexpr uint32_t streamSize = 2 + 2 + 2 + 1 + 2 + 2;

        // Archive and stream alike; absent items keep their fields.
        static constexpr auto fields = std::tuple{
            record::field(&HttpSendTarget::address, 1, u""),
            record::field(&HttpSendTarget::userName, 3, u""),
            record::field(&HttpSendTarget::port, 5, u""),
            record::passwordText(&HttpSendTarget::password, 6).readByHook(),
        };

    private:
        // Key 4 of older archives, else key 6.
        void readPassword(Q7Archive& archive);
    };
};

}  // namespace Morv
