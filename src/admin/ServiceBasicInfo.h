// The suite's server services by service type: display name, codes, file names, order and
// failover flags. The type is the row index; the administration setup uses the same numbers.
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7String.h"

namespace Morv {

class ServiceBasicInfo {
public:
    ServiceBasicInfo(int32_t displayNameTextId, int32_t kind, int32_t firstCode, int32_t secondCode,
                     const Q7String& keyFileName, const Q7String& configFileName,
                     const Q7String& programFileName, const Q7String& cacheFileName, int32_t orderValue,
                     uint8_t failoverFlag1, uint8_t failoverFlag2, int32_t lastCode);
    virtual ~ServiceBasicInfo();

    int32_t displayNameTextId;
    int32_t kind;
    int32_t firstCode;
    int32_t secondCode;
    Q7String keyFileName;
    Q7String configFileName;
    Q7String programFileName;
    Q7String cacheFileName;
    int32_t orderValue;
    uint8_t failoverFlag1;
    uint8_t failoverFlag2;
    int32_t lastCode;
};

// Service types with a meaning of their own elsewhere.
enum ServiceType : int32_t {
    serviceTypeAdministration = 1,
    serviceTypeAdministrationFailover = 2,
    serviceTypeFederation = 11,
    serviceTypeFederationFailover = 17,
};

constexpr int32_t serviceTypeCount = 23;

// Row 0 of the table; rows 1 to 22 follow it. Built on the first call, never changed after.
const ServiceBasicInfo* serviceBasicInfoTable();

// Row 0 of the same table, set before the program's entry point.
extern const ServiceBasicInfo* serviceTable;

}  // namespace Morv
