// The suite's PC programs (product type 20000): the program base and one class per program.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

class Q7ProductInfo_DULV : public Q7ProductInfo {
public:
    static constexpr uint32_t baseCode = 40000;

    // Model line [40000, programCode].
    Q7ProductInfo_DULV(uint32_t programCode, uint32_t oem, const Q7String& name);
    // The program base alone: model line [40000].
    Q7ProductInfo_DULV(uint32_t oem, const Q7String& name);
    Q7ProductInfo_DULV(const Q7ProductInfo_DULV& other) = default;
    Q7ProductInfo_DULV& operator=(const Q7ProductInfo_DULV& other) = default;
    ~Q7ProductInfo_DULV() override;

    // The identity under the program's own class; the client-support record is a new one.
    Q7Object* clone() const override;
    Q7_PRODUCT_CAPS_HOOKS

    Q7ProductInfoCaps::ClientSupportCaps clientSupportCaps;

    using C = Q7ProductInfo_DULV;
    static constexpr auto programFields = std::tuple{
        record::row(&C::clientSupportCaps, 40, u"clientSupportCaps").keepWhenAbsent(),
    };

protected:
    // The clone of Self: its identity and a client-support record at its defaults.
    template <typename Self>
    static Q7Object* cloneProgram(const Self& self) {
        auto* copy = new Self(self);
        copy->clientSupportCaps = Q7ProductInfoCaps::ClientSupportCaps();
        return copy;
    }
};

}  // namespace Morv

// A program: (OEM, name), the program base with its code appended.
#define Q7_PROGRAM(Name, Code)                                                                     \
    namespace Morv {                                                                               \
    class Name final : public Q7ProductInfo_DULV {                                                 \
    public:                                                                                        \
        static constexpr uint32_t productCode = Code;                                              \
        Name(uint32_t oem, const Q7String& name);                                                  \
        Name(const Name& other) = default;                                                         \
        Q7Object* clone() const override { return cloneProgram(*this); }                           \
    };                                                                                             \
    static_assert(catalogue::nameCarriesCode(#Name, Code), #Name " must carry its own code");      \
    }                                                                                              \
    Morv::Name::Name(uint32_t oem, const Q7String& name) : Q7ProductInfo_DULV(Code, oem, name)
