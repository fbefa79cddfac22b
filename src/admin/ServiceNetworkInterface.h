// The four questions asked of a service's network endpoint, answered both by a service's
// setup and by its older configuration file.
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7String.h"

namespace Morv {

class ServiceNetworkInterface {
public:
    virtual ~ServiceNetworkInterface() = default;

    // The listening port.
    virtual uint16_t port() const = 0;
    // The external address.
    virtual const Q7String& address() const = 0;
    // The external port.
    virtual uint16_t secondaryPort() const = 0;
    // Whether the external address is used.
    virtual bool secondaryFlag() const = 0;
};

}  // namespace Morv
