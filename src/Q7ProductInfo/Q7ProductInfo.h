// The identity of one product of the suite: a device, a component of a device, a service of
// the server suite or a PC program. It is the root of every product-information class; the
// classes below it add capability records through the four capability hooks, each calling its
// base class's hook first, so every level appends its items after those of the level above.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

// Five bytes handed to camera constructors: IP mode, kind (installer-mode selector), a zero
// byte, the alarm-input flag and the auto-iris flag.
using CameraDescriptor = std::array<uint8_t, 5>;

class Q7ProductInfo : public Q7Object {
public:
    // Values of type.
    enum ProductType : uint32_t {
        TYPE_GENERIC = 0,
        TYPE_VIDEO_SERVER = 2,
        TYPE_VIDEO_DECODER = 3,
        TYPE_KEYBOARD = 4,
        TYPE_KVX = 5,
        TYPE_ACCESS_CONTROL = 6,
        TYPE_SWITCH = 7,
        TYPE_MOBILE_STREAMER = 8,
        TYPE_VA_DEVICE = 9,
        TYPE_ALARM_DEVICE = 10,
        TYPE_LAMP_DEVICE = 11,
        TYPE_SERVICE = 10000,
        TYPE_PC_PROGRAM = 20000,
        TYPE_CAMERA = 100000,
        TYPE_AUDIO_IN = 100001,
        TYPE_AUDIO_OUT = 100002,
        TYPE_ALARM_IN = 100003,
        TYPE_ALARM_OUT = 100004,
        TYPE_TEXT_IN = 100005,
    };

    // modelLine becomes {model}.
    Q7ProductInfo(uint32_t type, uint32_t vendor, uint32_t model, uint32_t oem, const Q7String& name);
    // Copies every identity member; version becomes 1.
    Q7ProductInfo(const Q7ProductInfo& other);
    // Assigns as the copy constructor copies.
    Q7ProductInfo& operator=(const Q7ProductInfo& other);
    ~Q7ProductInfo() override;

    Q7Object* clone() const override;
    // The identity items, then archiveCaps.
    void archive(Q7Archive& archive) const override;
    // The identity items, then unarchiveCaps. Absent items fall back to 0 and empty.
    void unarchive(Q7Archive& archive) override;
    // The identity values without keys or version, then writeCaps.
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;
    // type=2, vendor=1, model=[1000, 1001], oem=0, name="x", hw="", sw=" ()"
    Q7String toString() const override;

    // Whether the two OEM codes are compatible.
    virtual bool isCompatible(const Q7ProductInfo& other) const;
    // Subclasses add their capability records here, calling the base class first.
    virtual void archiveCaps(Q7Archive& archive) const;
    virtual void writeCaps(Q7Stream& stream) const;
    virtual void unarchiveCaps(Q7Archive& archive);
    virtual void readCaps(Q7Stream& stream);

    // Rebuilds the product information stored under key in the current group as the class its
    // stored type and model line name; null when there is no such item. The caller owns the
    // result. Defined by the catalogue library (Q7Catalogue).
    static std::unique_ptr<Q7ProductInfo> createFromArchive(Q7Archive& archive, uint8_t key);

    // The OEM compatibility rule: codes outside the restricted set work with each other; a
    // restricted code works with itself and with a few fixed partners only.
    static bool isRestrictedOem(uint32_t oem);
    static bool isOemCompatible(uint32_t a, uint32_t b);
    // Fixed OEM groups the device-model classes test when they set up their capabilities.
    static bool isOemGroupA(uint32_t oem);
    static bool isOemGroupB(uint32_t oem);
    static bool isOemGroupC(uint32_t oem);

    // 0, 2, 0, 0, flag: no camera family sets an installer mode from it.
    static CameraDescriptor makeCameraDescriptor(uint8_t autoIrisFlag) { return {0, 2, 0, 0, autoIrisFlag}; }

    // The factories of the stored product types. Each walks modelLine from its last code to its
    // first and builds the class of the first code it knows; null when it knows none. They are
    // defined by the catalogue library (Q7Catalogue), which holds the classes they build.
    static std::unique_ptr<Q7ProductInfo> createVideoServer(uint32_t vendor, const std::vector<uint32_t>& modelLine,
                                                            uint32_t oem, const Q7String& name);
    static std::unique_ptr<Q7ProductInfo> createVideoDecoder(uint32_t vendor, const std::vector<uint32_t>& modelLine,
                                                             uint32_t oem, const Q7String& name);
    static std::unique_ptr<Q7ProductInfo> createKeyboard(const std::vector<uint32_t>& modelLine, uint32_t oem,
                                                         const Q7String& name);
    static std::unique_ptr<Q7ProductInfo> createKvx(uint32_t vendor, const std::vector<uint32_t>& modelLine,
                                                    uint32_t oem, const Q7String& name);
    static std::unique_ptr<Q7ProductInfo> createAccessControl(uint32_t vendor, const std::vector<uint32_t>& modelLine,
                                                              uint32_t oem, const Q7String& name);
    static std::unique_ptr<Q7ProductInfo> createSwitch(uint32_t vendor, const std::vector<uint32_t>& modelLine,
                                                       uint32_t oem, const Q7String& name);
    static std::unique_ptr<Q7ProductInfo> createMobileStreamer(uint32_t vendor,
                                                               const std::vector<uint32_t>& modelLine, uint32_t oem,
                                                               const Q7String& name);
    static std::unique_ptr<Q7ProductInfo> createVaDevice(uint32_t vendor, const std::vector<uint32_t>& modelLine,
                                                         uint32_t oem, const Q7String& name);
    static std::unique_ptr<Q7ProductInfo> createAlarmDevice(uint32_t vendor, const std::vector<uint32_t>& modelLine,
                                                            uint32_t oem, const Q7String& name);
    static std::unique_ptr<Q7ProductInfo> createLampDevice(uint32_t vendor, const std::vector<uint32_t>& modelLine,
                                                           uint32_t oem, const Q7String& name);
    static std::unique_ptr<Q7ProductInfo> createService(const std::vector<uint32_t>& modelLine, uint32_t oem,
                                                        const Q7String& name);
    static std::unique_ptr<Q7ProductInfo> createProgram(const std::vector<uint32_t>& modelLine, uint32_t oem,
                                                        const Q7String& name);

    // The component factories: a component of the type's class; modelLine is not looked at.
    static std::unique_ptr<Q7ProductInfo> createCamera(const std::vector<uint32_t>& modelLine);
    static std::unique_ptr<Q7ProductInfo> createAudioIn(const std::vector<uint32_t>& modelLine);
    static std::unique_ptr<Q7ProductInfo> createAudioOut(const std::vector<uint32_t>& modelLine);
    static std::unique_ptr<Q7ProductInfo> createAlarmIn(const std::vector<uint32_t>& modelLine);
    static std::unique_ptr<Q7ProductInfo> createAlarmOut(const std::vector<uint32_t>& modelLine);
    static std::unique_ptr<Q7ProductInfo> createTextIn(const std::vector<uint32_t>& modelLine);

    uint8_t version = 1;
    uint32_t type;
    uint32_t vendor;
    // From the category code to the model code.
    std::vector<uint32_t> modelLine;
    uint32_t oem;
    Q7String name;
    uint16_t firmwareType = 0;
    Q7String hwVersion;
    Q7String swVersion;
    Q7String swBuild;
    uint32_t languageSet = 0;
    // Ordered, so both stored forms list the codes the same way on every run.
    std::set<uint32_t> languages;

    // The archive always writes version 1; the stream carries no version.
    static constexpr auto fields = std::tuple{
        record::row(&Q7ProductInfo::version, 128, u"version").keepWhenAbsent().writtenAs(1).notStreamed(),
        record::row(&Q7ProductInfo::type, 1, u"type"),
        record::row(&Q7ProductInfo::vendor, 2, u"vendor"),
        record::row(&Q7ProductInfo::modelLine, 3, u"modelLine"),
        record::row(&Q7ProductInfo::oem, 4, u"oem"),
        record::row(&Q7ProductInfo::name, 5, u"name"),
        record::row(&Q7ProductInfo::firmwareType, 6, u"firmwareType"),
        record::row(&Q7ProductInfo::hwVersion, 10, u"hwVersion"),
        record::row(&Q7ProductInfo::swVersion, 11, u"swVersion"),
        record::row(&Q7ProductInfo::swBuild, 12, u"swBuild"),
        record::row(&Q7ProductInfo::languageSet, 20, u"languageSet"),
        record::row(&Q7ProductInfo::languages, 21, u"languages").whenNotEmpty(),
    };
};

// The clone of a class that clones into itself: a copy of the whole object under Self's class.
// Base is the class Self derives from; its constructors are Self's.
template <typename Self, typename Base>
class Q7ClonesAs : public Base {
public:
    using Base::Base;

    Q7Object* clone() const override { return new Self(static_cast<const Self&>(*this)); }
};

// A class with its exact name that clones into itself and has the constructors of its base.
#define Q7_CLONING_CLASS(Name, ...)                                   \
    class Name : public ::Morv::Q7ClonesAs<Name, __VA_ARGS__> {       \
    public:                                                           \
        using ::Morv::Q7ClonesAs<Name, __VA_ARGS__>::Q7ClonesAs;      \
    }

// A component of a device: a plain identity with its own product type and class, and nothing
// after the identity items.
template <uint32_t ComponentType>
class Q7ProductInfoComponent : public Q7ProductInfo {
public:
    static constexpr uint32_t productType = ComponentType;

    Q7ProductInfoComponent() : Q7ProductInfo(ComponentType, 0, 0, 0, Q7String()) {}
};

Q7_CLONING_CLASS(Q7ProductInfo_Camera, Q7ProductInfoComponent<Q7ProductInfo::TYPE_CAMERA>);
Q7_CLONING_CLASS(Q7ProductInfo_AudioIn, Q7ProductInfoComponent<Q7ProductInfo::TYPE_AUDIO_IN>);
Q7_CLONING_CLASS(Q7ProductInfo_AudioOut, Q7ProductInfoComponent<Q7ProductInfo::TYPE_AUDIO_OUT>);
Q7_CLONING_CLASS(Q7ProductInfo_AlarmIn, Q7ProductInfoComponent<Q7ProductInfo::TYPE_ALARM_IN>);
Q7_CLONING_CLASS(Q7ProductInfo_AlarmOut, Q7ProductInfoComponent<Q7ProductInfo::TYPE_ALARM_OUT>);
Q7_CLONING_CLASS(Q7ProductInfo_TextIn, Q7ProductInfoComponent<Q7ProductInfo::TYPE_TEXT_IN>);

}  // namespace Morv
