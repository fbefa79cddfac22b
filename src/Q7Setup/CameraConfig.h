// The camera category of a configuration set: the general per-camera settings, the PTZ port
// with the supported PTZ products and the cameras' PTZ assignments, and the hardware settings.
// Only the sub-records that the category's bound sub-category list names are stored.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/CameraConfigHardwareSettings.h"
#include "Q7Setup/NetworkRows.h"
#include "Q7Setup/PortDevice.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

class CameraConfigGeneral : public setup::TableRecord<CameraConfigGeneral> {
public:
    // One camera.
    class Item : public setup::TableRecord<Item> {
    public:
        bool Use = false;
        bool UseColorControl = true;
        bool UsePtz = false;
        uint8_t CovertLevel = 0;
        uint8_t Hue = 128;
        uint8_t Saturation = 128;
        uint8_t Brightness = 128;
        uint8_t Contrast = 128;
        int32_t AssociatedAudio = -1;
        Q7String Title;

        static constexpr auto fields = std::tuple{
            record::field(&Item::Use, 1, u"Use"),
            record::field(&Item::UseColorControl, 2, u"UseColorControl"),
            record::field(&Item::UsePtz, 3, u"UsePtz"),
            record::field(&Item::CovertLevel, 4, u"CovertLevel"),
            record::field(&Item::Title, 5, u"Title"),
            record::field(&Item::Hue, 6, u"Hue"),
            record::field(&Item::Saturation, 7, u"Saturation"),
            record::field(&Item::Brightness, 8, u"Brightness"),
            record::field(&Item::Contrast, 9, u"Contrast"),
            record::field(&Item::AssociatedAudio, 10, u"AssociatedAudio"),
        };
    };

    uint8_t VideoType = 0;
    std::vector<Item> CameraItem;

    static constexpr auto fields = std::tuple{
        setup::list(&CameraConfigGeneral::CameraItem, 1, u"CameraItem"),
        record::field(&CameraConfigGeneral::VideoType, 2, u"VideoType"),
    };
};

// The PTZ port, the supported PTZ products and the per-camera PTZ assignments. Beside the
// lists and the port object it writes the flat form older readers know (the products' names
// and ids, the low 16 bits of each assignment's product and id, the five port bytes), and it
// reads the flat form where the newer items are absent.
class CameraConfigPtz : public Q7Object {
public:
    // One supported PTZ product.
    class ModelInfo : public setup::TableRecord<ModelInfo> {
    public:
        uint16_t Id = 0;
        Q7String Name;

        static constexpr auto fields = std::tuple{
            record::field(&ModelInfo::Id, 1, u"Id"),
            record::field(&ModelInfo::Name, 2, u"Name"),
        };
    };

    // The PTZ assignment of one camera.
    class Item : public setup::TableRecord<Item> {
    public:
        uint32_t Product = 0;
        uint32_t Id = 0;
        std::vector<Q7String> Title;
        uint8_t PtzMode = 0;

        static constexpr auto fields = std::tuple{
            record::field(&Item::Id, 1, u"Id"),
            record::field(&Item::Product, 2, u"Product"),
            setup::list(&Item::Title, 3, u"Title"),
            record::field(&Item::PtzMode, 4, u"PtzMode"),
        };
    };

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    Morv::PortDevice PortDevice;
    std::vector<ModelInfo> SupportedPtzProduct;
    std::vector<Item> PtzItem;

    // The rows that reading takes one by one: the newer items and the flat form's columns.
    static constexpr auto products = setup::list(&CameraConfigPtz::SupportedPtzProduct, 11, u"SupportedPtzProduct");
    static constexpr auto port = record::field(&CameraConfigPtz::PortDevice, 10, u"PortDevice");
    static constexpr auto items = setup::list(&CameraConfigPtz::PtzItem, 12, u"PtzItem");
    static constexpr auto productNames = setup::column<Q7String>(&CameraConfigPtz::SupportedPtzProduct,
                                                                 &ModelInfo::Name, 8, u"Name");
    static constexpr auto productIds = setup::column<uint16_t>(&CameraConfigPtz::SupportedPtzProduct,
                                                               &ModelInfo::Id, 9, u"Id");
    static constexpr auto itemProducts = setup::column<uint16_t>(&CameraConfigPtz::PtzItem, &Item::Product, 1,
                                                                 u"PtzProduct");
    static constexpr auto itemIds = setup::column<uint16_t>(&CameraConfigPtz::PtzItem, &Item::Id, 2, u"PtzId");

    // In the written order. The port bytes are keys 3 to 7.
    static constexpr auto fields = std::tuple{
        products,
        productNames,
        productIds,
        port,
        items,
        itemProducts,
        itemIds,
        setup::part(&CameraConfigPtz::PortDevice, &PortDevice::PortType, 3, u"PortType"),
        setup::part(&CameraConfigPtz::PortDevice, &PortDevice::BaudRate, 4, u"BaudRate"),
        setup::part(&CameraConfigPtz::PortDevice, &PortDevice::DataBit, 5, u"DataBit"),
        setup::part(&CameraConfigPtz::PortDevice, &PortDevice::StopBit, 6, u"StopBit"),
        setup::part(&CameraConfigPtz::PortDevice, &PortDevice::Parity, 7, u"Parity"),
    };
};

class CameraConfig : public Q7Object, public BaseConfig {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    CameraConfigGeneral General;
    CameraConfigPtz Ptz;
    CameraConfigHardwareSettings HardwareSettings;

    // The sub-category ids are the items' keys; the record has none for 1.
    static const std::array<setup::SubRecord<CameraConfig>, 3> subRecords;
};

}  // namespace Morv
