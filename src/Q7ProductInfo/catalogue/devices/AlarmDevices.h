// The alarm-device category (product type 10) with its family 830000, and an outside maker's
// intrusion panel with its panel record.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv {

class Q7ProductInfo_AlarmDevice : public Q7ProductInfo_RemoteAccessable {
public:
    static constexpr uint32_t categoryCode = 9100;

    class OperationCaps : public Q7Object {
    public:
        OperationCaps() = default;
        Q7_CAPS_OPERATIONS(OperationCaps)

        uint8_t tickType = 1;

        using C = OperationCaps;
        static constexpr auto fields = std::tuple{
            record::row(&C::tickType, 1, u"tickType"),
        };
    };

    // The descriptor is read no further than its second byte.
    Q7ProductInfo_AlarmDevice(uint32_t vendor, uint32_t model, uint32_t oem, uint16_t firmwareType,
                              const Q7String& name, const CameraDescriptor& descriptor);
    Q7ProductInfo_AlarmDevice(const Q7ProductInfo_AlarmDevice& other) = default;
    Q7ProductInfo_AlarmDevice& operator=(const Q7ProductInfo_AlarmDevice& other) = default;
    ~Q7ProductInfo_AlarmDevice() override;

    // A missing record keeps the values it has.
    Q7_PRODUCT_CAPS_HOOKS

    Q7ProductInfoCaps::EventCaps eventCaps;
    Q7ProductInfo_VideoServer::DeviceCaps deviceCaps;
    Q7ProductInfoCaps::RemoteAdminCaps remoteAdminCaps;
    Q7ProductInfoCaps::RemoteAccessCaps remoteAccessCaps;
    OperationCaps operationCaps;

    using C = Q7ProductInfo_AlarmDevice;
    static constexpr auto alarmFields = std::tuple{
        record::row(&C::eventCaps, 60, u"eventCaps").keepWhenAbsent(),
        record::row(&C::deviceCaps, 61, u"deviceCaps").keepWhenAbsent(),
        record::row(&C::remoteAdminCaps, 62, u"remoteAdminCaps").keepWhenAbsent(),
        record::row(&C::remoteAccessCaps, 63, u"remoteAccessCaps").keepWhenAbsent(),
        record::row(&C::operationCaps, 64, u"operationCaps").keepWhenAbsent(),
    };
};

class Q7ProductInfo_Family830000 : public Q7ProductInfo_AlarmDevice {
public:
    static constexpr uint32_t familyCode = 830000;
    Q7ProductInfo_Family830000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, const Q7String& name,
                               const CameraDescriptor& descriptor);
};

// The intrusion panel of an outside maker: no video, one record of its own after the
// identity.
class Q7ProductInfo_Bosch : public Q7ProductInfo_RemoteAccessable {
public:
    static constexpr uint32_t vendorCode = 26;
    static constexpr uint32_t familyCode = 1960000;
    // The panel record's item. The stream form appends the record after the product; in the
    // keyed archive it has a key no other item of a product uses (the identity's item 1 is its
    // type).
    static constexpr uint8_t panelCapsKey = 200;

    class PanelCaps : public Q7Object {
    public:
        PanelCaps() = default;
        Q7_CAPS_OPERATIONS(PanelCaps)

        uint16_t areaCount = 0;
        uint16_t pointCount = 0;
        uint16_t outputCount = 0;
        uint8_t doorCount = 0;
        uint8_t keypadCount = 0;

        using C = PanelCaps;
        // A missing item leaves the count as it is.
        static constexpr auto fields = std::tuple{
            record::row(&C::areaCount, 1, u"areaCount").keepWhenAbsent(),
            record::row(&C::pointCount, 2, u"pointCount").keepWhenAbsent(),
            record::row(&C::outputCount, 3, u"outputCount").keepWhenAbsent(),
            record::row(&C::doorCount, 4, u"doorCount").keepWhenAbsent(),
            record::row(&C::keypadCount, 5, u"keypadCount").keepWhenAbsent(),
        };
    };

    Q7ProductInfo_Bosch(uint32_t modelCode, uint32_t oem, const Q7String& name, const PanelCaps& panel);
    Q7ProductInfo_Bosch(const Q7ProductInfo_Bosch& other) = default;
    Q7ProductInfo_Bosch& operator=(const Q7ProductInfo_Bosch& other) = default;
    ~Q7ProductInfo_Bosch() override;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;

    PanelCaps panelCaps;
};

class Q7ProductInfo_BOSCH_B5512 final : public Q7ProductInfo_Bosch {
public:
    static constexpr uint32_t productCode = 1960001;
    Q7ProductInfo_BOSCH_B5512(uint32_t oem, const Q7String& name, const PanelCaps& panel);
    Q7ProductInfo_BOSCH_B5512(const Q7ProductInfo_BOSCH_B5512& other) = default;
    // The identity and the access records; the panel counts are the record's defaults.
    Q7Object* clone() const override;
};

}  // namespace Morv
