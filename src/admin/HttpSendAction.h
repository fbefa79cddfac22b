// A receiver of the HTTP notification: host, port, account and stored password.
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7String.h"
#include "admin/PasswordString.h"

namespace Morv {

class HttpSendAction {
public:
    class HttpSendTarget : public Q7Object {
    public:
        HttpSendTarget();
        HttpSendTarget(const HttpSendTarget& other) = default;
        HttpSendTarget(HttpSendTarget&& other) = default;
        HttpSendTarget& operator=(const HttpSendTarget& other) = default;
        HttpSendTarget& operator=(HttpSendTarget&& other) = default;
        ~HttpSendTarget() override;

        // The password as stored: kind, cipher text and salt.
        Q7Object* clone() const override;
        void archive(Q7Archive& archive) const override;
        // An older archive's plain-text password (key 4) is enciphered afresh and wins over key 6.
        void unarchive(Q7Archive& archive) override;
        void write(Q7Stream& stream) const override;
        void read(Q7Stream& stream) override;

        Q7String address;
        uint16_t port = 80;
        Q7String userName;
        PasswordString password;

        // Least size of the stream form: the four texts' counts, the port and the kind.
        static constexpr uint32_t streamSize = 2 + 2 + 2 + 1 + 2 + 2;
    };
};

}  // namespace Morv
