// The recorder categories: recorders, hybrid recorders with local and network channels, and
// network recorders, with their vehicle-data, channel-count, relay and client-support records.
#pragma once

#include <vector>

#include "Q7ProductInfo/Q7VideoServer.h"
#include "Q7ProductInfo/Q7CapsForms.h"

namespace Morv {

// Base of the recorder categories. It adds the vehicle data and a hook that runs after loading;
// derived recorders extend the four caps operations by calling these first.
class Q7ProductInfo_DVR : public Q7ProductInfo_VideoServer {
public:
    // The constructor passes this to the base where a model would go. Each derived category
    // declares its own constant of this name, which hides this one, so every constructor passes
    // the code of its own class.
    static constexpr uint32_t categoryCode = 1000;

    Q7ProductInfo_DVR(uint32_t vendor, uint32_t model, uint32_t oem, const Q7String& name);
    Q7ProductInfo_DVR(const Q7ProductInfo_DVR& other) = default;
    Q7ProductInfo_DVR& operator=(const Q7ProductInfo_DVR& other) = default;
    ~Q7ProductInfo_DVR() override;

    // The caller owns the returned object. A derived class has to override this, or its clones
    // would be cut down to this type.
    Q7Object* clone() const override { return new Q7ProductInfo_DVR(*this); }
    // Both readers end with adjustCapsAfterLoad.
    Q7_PRODUCT_CAPS_HOOKS

    // Recorders stored without a check protocol use the second one.
    virtual void adjustCapsAfterLoad();

    // Reset to its initial state when an archive has no group 254.
    Q7ProductInfoCaps::VehicleSupportCaps vehicleSupportCaps;

    // Inside the unnamed group 254.
    static constexpr uint8_t recorderPathKey = 254;
    using C = Q7ProductInfo_DVR;
    // Item 1 is counted within the group, so it does not collide with an item 1 outside it.
    static constexpr auto recorderPathFields = std::tuple{
        record::row(&C::vehicleSupportCaps, 1, u"vehicleSupportCaps"),
    };
};

// Adds channel counts, relay types and client support to a recorder. The three records react
// differently to a missing item: the counts are kept, the client record loses its metadata packing
// version, and relay types that lack their inner item become empty.
class Q7ProductInfo_HybridDVR : public Q7ProductInfo_DVR {
public:
    static constexpr uint32_t categoryCode = 2000;

    class HybridDeviceCaps : public Q7Object {
    public:
        HybridDeviceCaps() = default;
        Q7_CAPS_OPERATIONS(HybridDeviceCaps)

        bool switchable = false;
        // Local and network channels are counted separately and nothing here adds them up; a sum
        // of two such bytes can reach 510 and needs a wider type.
        uint8_t localCameraCount = 0;
        uint8_t localAlarmInCount = 0;
        uint8_t localAlarmOutCount = 0;
        uint8_t localAudioInCount = 0;
        uint8_t localAudioOutCount = 0;
        uint8_t networkCameraCount = 0;
        uint8_t networkAlarmInCount = 0;
        uint8_t networkAlarmOutCount = 0;
        uint8_t networkAudioInCount = 0;
        uint8_t networkAudioOutCount = 0;
        uint8_t switchPortCount = 0;
        uint8_t analogCameraCount = 0;

        using C = HybridDeviceCaps;
        // The numbers do not follow the declarations: switchable is declared first but is item 11.
        static constexpr auto fields = std::tuple{
            record::row(&C::localCameraCount, 1, u"localCameraCount"),
            record::row(&C::localAlarmInCount, 2, u"localAlarmInCount"),
            record::row(&C::networkCameraCount, 3, u"networkCameraCount"),
            record::row(&C::networkAlarmInCount, 4, u"networkAlarmInCount"),
            record::row(&C::localAlarmOutCount, 5, u"localAlarmOutCount"),
            record::row(&C::localAudioInCount, 6, u"localAudioInCount"),
            record::row(&C::localAudioOutCount, 7, u"localAudioOutCount"),
            record::row(&C::networkAlarmOutCount, 8, u"networkAlarmOutCount"),
            record::row(&C::networkAudioInCount, 9, u"networkAudioInCount"),
            record::row(&C::networkAudioOutCount, 10, u"networkAudioOutCount"),
            record::row(&C::switchable, 11, u"switchable"),
            record::row(&C::switchPortCount, 12, u"switchPortCount"),
            record::row(&C::analogCameraCount, 13, u"analogCameraCount"),
        };
    };

    // Its archive operations are written by hand because unarchive accepts two layouts of item 1,
    // a list or a bit mask. It is archived as a list, so a record loaded from a mask changes
    // layout when stored again.
    class HybridRelayCaps : public Q7Object {
    public:
        HybridRelayCaps() = default;
        Q7_CAPS_OPERATIONS(HybridRelayCaps)

        // In insertion order, duplicates kept. The stream counts them with one byte: at most
        // 255 are streamed.
        std::vector<uint8_t> relayTypes;

        using C = HybridRelayCaps;
        static constexpr auto fields = std::tuple{
            record::countByte(record::row(&C::relayTypes, 1, u"relayType").whenNotEmpty()),
        };
    };

    Q7ProductInfo_HybridDVR(uint32_t vendor, uint32_t model, uint32_t oem, const Q7String& name);
    Q7ProductInfo_HybridDVR(const Q7ProductInfo_HybridDVR& other) = default;
    Q7ProductInfo_HybridDVR& operator=(const Q7ProductInfo_HybridDVR& other) = default;
    ~Q7ProductInfo_HybridDVR() override;

    Q7Object* clone() const override { return new Q7ProductInfo_HybridDVR(*this); }
    // A missing channel-count item keeps the counts a model's constructor set.
    Q7_PRODUCT_CAPS_HOOKS

    HybridDeviceCaps hybridDeviceCaps;
    // Loaded afresh each time: its unarchive clears the list before reading.
    HybridRelayCaps hybridRelayCaps;
    Q7ProductInfoCaps::ClientSupportCaps clientSupportCaps;

    using C = Q7ProductInfo_HybridDVR;
    // These items sit beside those of the video server and not in group 254, so the numbers 80 to
    // 82 have to stay free of base items.
    static constexpr auto hybridFields = std::tuple{
        record::row(&C::hybridDeviceCaps, 80, u"hybridDeviceCaps").keepWhenAbsent(),
        record::row(&C::hybridRelayCaps, 81, u"hybridRelayCaps"),
        record::row(&C::clientSupportCaps, 82, u"clientSupportCaps").readByHook(),
    };
};

// A hybrid recorder with a firmware type given at construction. It inherits the hybrid records and
// differs in its category code, its untouched check protocol and the analytics query.
class Q7ProductInfo_NVR : public Q7ProductInfo_HybridDVR {
public:
    static constexpr uint32_t categoryCode = 3000;

    Q7ProductInfo_NVR(uint32_t vendor, uint32_t model, uint32_t oem, uint16_t firmwareType, const Q7String& name);
    Q7ProductInfo_NVR(const Q7ProductInfo_NVR& other) = default;
    Q7ProductInfo_NVR& operator=(const Q7ProductInfo_NVR& other) = default;
    ~Q7ProductInfo_NVR() override;

    Q7Object* clone() const override { return new Q7ProductInfo_NVR(*this); }
    // Network recorders keep the stored check protocol.
    void adjustCapsAfterLoad() override {}
    // Whether the recorder takes video analytics; families answer by OEM code and firmware type.
    virtual bool hasVaSupport() const { return false; }
};

}  // namespace Morv
