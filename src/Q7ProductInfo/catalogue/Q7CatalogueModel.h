// What every catalogue file uses: the model macros, the post-load fix-up macro, the factory
// entries with their builders, and the small helpers that keep one profile row one statement.
//
// A model class is one macro line with its exact name, its code and its family, followed by its
// constructor body:
//
//     Q7_CAMERA_MODEL(Q7ProductInfo_Model2130002, 2130002, Q7ProductInfo_Family2130000) {
//         removeAudioCaps();
//     }
//
// The macro declares the class (final, in namespace Morv), checks that a ..._Model<digits> name
// carries its own code, and defines the constructor out of line, so the same class written
// twice does not link. The class clones into itself.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
#include <span>
#include <string_view>

#include "Q7ProductInfo/Q7DeviceCategories.h"
#include "Q7ProductInfo/Q7IpCamera.h"
#include "Q7ProductInfo/Q7OnvifCamera.h"
#include "Q7ProductInfo/Q7ProductInfo.h"
#include "Q7ProductInfo/Q7Recorder.h"
#include "Q7ProductInfo/Q7ServiceEditions.h"
#include "Q7ProductInfo/Q7ServiceProductInfo.h"

namespace Morv {

using Q7ResolutionSet = std::set<Q7ProductInfoCaps::EncodingPerformanceCaps::ResolutionInfo>;

namespace catalogue {

// Whether a class name of the form ..._Model<digits> names code; other names pass.
constexpr bool nameCarriesCode(std::string_view name, uint32_t code) {
    const size_t at = name.rfind("_Model");
    if (at == std::string_view::npos) return true;
    uint64_t value = 0;
    size_t i = at + 6;
    if (i == name.size()) return false;
    for (; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return true;
        value = value * 10 + static_cast<uint64_t>(name[i] - '0');
    }
    return value == code;
}

// ---- Profile rows ----

constexpr bool oneOf(uint32_t value, std::initializer_list<uint32_t> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

template <typename Set>
void add(Set& set, std::initializer_list<typename Set::value_type> values) {
    set.insert(values);
}

template <typename Set>
void remove(Set& set, std::initializer_list<typename Set::value_type> values) {
    for (const auto& v : values) set.erase(v);
}

// Emptied, then filled.
template <typename Set>
void replace(Set& set, std::initializer_list<typename Set::value_type> values) {
    set.clear();
    set.insert(values);
}

// Lists keep duplicates and their order.
template <typename List>
void append(List& list, std::initializer_list<typename List::value_type> values) {
    list.insert(list.end(), values);
}

// A matrix row: one value per column, keep for a column that leaves the field as it is.
constexpr int64_t keep = INT64_MIN;
template <typename Field>
void set(Field& field, size_t column, std::initializer_list<int64_t> row) {
    const int64_t value = column < row.size() ? row.begin()[column] : keep;
    if (value != keep) field = static_cast<Field>(value);
}

// Codecs by id, volHeader false.
void addVideoCodecs(Q7ProductInfoCaps::VideoCodecInfo& info, std::initializer_list<int32_t> codecs);
void addAudioCodecs(Q7ProductInfoCaps::AudioCodecInfo& info, std::initializer_list<int32_t> codecs);

// ---- Factory entries ----

// What the walk hands a builder from the stored identity. The factories pass firmware type 0
// and the entry's fixed descriptor and flag; a caller that builds a product with other values
// (a test) sets them here.
struct Input {
    Input(uint32_t vendor_, uint32_t oem_, const Q7String& name_) : vendor(vendor_), oem(oem_), name(name_) {}

    uint32_t vendor;
    uint32_t oem;
    const Q7String& name;
    uint16_t firmwareType = 0;
    std::optional<CameraDescriptor> descriptor;
    std::optional<bool> flag;
};

// The constructor shapes of the code table.
enum class Shape : uint8_t {
    Category,           // vendor, code, OEM, name
    CategoryFw,         // vendor, code, OEM, firmware type 0, name
    CategoryCamera,     // vendor, code, OEM, firmware type 0, name, descriptor
    OemName,            // OEM, name
    OemNameFlag,        // OEM, name, flag
    OemNameOptions,     // OEM, name, options...
    OemFwName,          // OEM, firmware type 0, name
    OemFwNameFlag,      // OEM, firmware type 0, name, flag
    OemFwNameDescriptor,  // OEM, firmware type 0, name, default descriptor
    Camera,             // OEM, firmware type 0, name, descriptor with the auto-iris flag
    CameraResolutions,  // the same and an empty resolution set
    Name,               // name
    Onvif,              // name, fixed vendor, code, fixed OEM
    Service,            // OEM, name
    Written,            // a construction of its own
    OemNamePanel,       // OEM, name, a panel record at its defaults
};

struct Entry;
using Builder = Q7ProductInfo* (*)(const Entry& entry, const Input& input);

// The fixed arguments a factory passes.
struct Fixed {
    uint8_t autoIris = 0;
    bool flag = false;
    std::array<uint8_t, 3> options{};
    uint8_t optionCount = 0;
    uint32_t vendor = 0;
    uint32_t oem = 0;
};

struct Entry {
    uint32_t type;
    uint32_t code;
    Shape shape;
    Fixed fixed;
    // The code whose class an alias code builds; 0 for a code of its own.
    uint32_t aliasOf;
    Builder build;
};

constexpr bool entryBefore(const Entry& a, const Entry& b) {
    return a.type != b.type ? a.type < b.type : a.code < b.code;
}

// Each file's array must be sorted by type and code, every code once.
template <size_t N>
constexpr bool sortedAndUnique(const std::array<Entry, N>& entries) {
    for (size_t i = 1; i < N; ++i)
        if (!entryBefore(entries[i - 1], entries[i])) return false;
    return true;
}

inline CameraDescriptor descriptorOf(const Entry& e, const Input& in) {
    return in.descriptor.value_or(Q7ProductInfo::makeCameraDescriptor(e.fixed.autoIris));
}
inline bool flagOf(const Entry& e, const Input& in) { return in.flag.value_or(e.fixed.flag); }

template <typename T>
Q7ProductInfo* buildCategory(const Entry& e, const Input& in) {
    return new T(in.vendor, e.code, in.oem, in.name);
}
template <typename T>
Q7ProductInfo* buildCategoryFw(const Entry& e, const Input& in) {
    return new T(in.vendor, e.code, in.oem, in.firmwareType, in.name);
}
template <typename T>
Q7ProductInfo* buildCategoryCamera(const Entry& e, const Input& in) {
    return new T(in.vendor, e.code, in.oem, in.firmwareType, in.name, descriptorOf(e, in));
}
template <typename T>
Q7ProductInfo* buildOemName(const Entry&, const Input& in) {
    return new T(in.oem, in.name);
}
template <typename T>
Q7ProductInfo* buildOemNameFlag(const Entry& e, const Input& in) {
    return new T(in.oem, in.name, flagOf(e, in));
}
template <typename T, size_t Count>
Q7ProductInfo* buildOemNameOptions(const Entry& e, const Input& in) {
    const auto& o = e.fixed.options;
    if constexpr (Count == 1) return new T(in.oem, in.name, o[0]);
    else if constexpr (Count == 2) return new T(in.oem, in.name, o[0], o[1]);
    else return new T(in.oem, in.name, o[0], o[1], o[2]);
}
template <typename T>
Q7ProductInfo* buildOemFwName(const Entry&, const Input& in) {
    return new T(in.oem, in.firmwareType, in.name);
}
template <typename T>
Q7ProductInfo* buildOemFwNameFlag(const Entry& e, const Input& in) {
    return new T(in.oem, in.firmwareType, in.name, flagOf(e, in));
}
template <typename T>
Q7ProductInfo* buildOemFwNameDescriptor(const Entry& e, const Input& in) {
    return new T(in.oem, in.firmwareType, in.name, descriptorOf(e, in));
}
template <typename T>
Q7ProductInfo* buildCamera(const Entry& e, const Input& in) {
    return new T(in.oem, in.firmwareType, in.name, descriptorOf(e, in));
}
template <typename T>
Q7ProductInfo* buildCameraResolutions(const Entry& e, const Input& in) {
    // Empty: the family uses its own default resolutions.
    const Q7ResolutionSet resolutions;
    return new T(in.oem, in.firmwareType, in.name, descriptorOf(e, in), resolutions);
}
template <typename T>
Q7ProductInfo* buildName(const Entry&, const Input& in) {
    return new T(in.name);
}
template <typename T>
Q7ProductInfo* buildOnvif(const Entry& e, const Input& in) {
    return new T(in.name, e.fixed.vendor, e.code, e.fixed.oem);
}

// Entry makers, one per shape.
template <typename T>
constexpr Entry category(uint32_t type, uint32_t code) {
    return {type, code, Shape::Category, {}, 0, &buildCategory<T>};
}
template <typename T>
constexpr Entry categoryFw(uint32_t type, uint32_t code) {
    return {type, code, Shape::CategoryFw, {}, 0, &buildCategoryFw<T>};
}
template <typename T>
constexpr Entry categoryCamera(uint32_t type, uint32_t code, uint8_t autoIris = 0) {
    return {type, code, Shape::CategoryCamera, {.autoIris = autoIris}, 0, &buildCategoryCamera<T>};
}
template <typename T>
constexpr Entry oemName(uint32_t type, uint32_t code) {
    return {type, code, Shape::OemName, {}, 0, &buildOemName<T>};
}
template <typename T>
constexpr Entry oemNameFlag(uint32_t type, uint32_t code, bool flag) {
    return {type, code, Shape::OemNameFlag, {.flag = flag}, 0, &buildOemNameFlag<T>};
}
template <typename T, typename... Options>
constexpr Entry oemNameOptions(uint32_t type, uint32_t code, Options... options) {
    static_assert(sizeof...(Options) >= 1 && sizeof...(Options) <= 3);
    Fixed f;
    f.options = {static_cast<uint8_t>(options)...};
    f.optionCount = sizeof...(Options);
    return {type, code, Shape::OemNameOptions, f, 0, &buildOemNameOptions<T, sizeof...(Options)>};
}
template <typename T>
constexpr Entry oemFwName(uint32_t type, uint32_t code) {
    return {type, code, Shape::OemFwName, {}, 0, &buildOemFwName<T>};
}
template <typename T>
constexpr Entry oemFwNameFlag(uint32_t type, uint32_t code, bool flag) {
    return {type, code, Shape::OemFwNameFlag, {.flag = flag}, 0, &buildOemFwNameFlag<T>};
}
template <typename T>
constexpr Entry oemFwNameDescriptor(uint32_t type, uint32_t code) {
    return {type, code, Shape::OemFwNameDescriptor, {}, 0, &buildOemFwNameDescriptor<T>};
}
template <typename T>
constexpr Entry camera(uint32_t code, uint8_t autoIris) {
    return {Q7ProductInfo::TYPE_VIDEO_SERVER, code, Shape::Camera, {.autoIris = autoIris}, 0, &buildCamera<T>};
}
template <typename T>
constexpr Entry cameraResolutions(uint32_t code, uint8_t autoIris) {
    return {Q7ProductInfo::TYPE_VIDEO_SERVER, code, Shape::CameraResolutions, {.autoIris = autoIris}, 0,
            &buildCameraResolutions<T>};
}
template <typename T>
constexpr Entry named(uint32_t type, uint32_t code) {
    return {type, code, Shape::Name, {}, 0, &buildName<T>};
}
template <typename T>
constexpr Entry onvif(uint32_t code, uint32_t vendor, uint32_t oem) {
    return {Q7ProductInfo::TYPE_VIDEO_SERVER, code, Shape::Onvif, {.vendor = vendor, .oem = oem}, 0, &buildOnvif<T>};
}
template <typename T>
constexpr Entry service(uint32_t code) {
    return {Q7ProductInfo::TYPE_SERVICE, code, Shape::Service, {}, 0, &buildOemName<T>};
}
constexpr Entry written(uint32_t type, uint32_t code, Builder build, Fixed fixed = {}) {
    return {type, code, Shape::Written, fixed, 0, build};
}
// code builds what the entry of another code builds, with that entry's arguments.
constexpr Entry alias(uint32_t code, Entry of) {
    of.aliasOf = of.code;
    of.code = code;
    return of;
}

}  // namespace catalogue
}  // namespace Morv

// ---- Model classes ----

#define Q7_MODEL_CLASS_(Name, Code, Family, Params)                                                \
    namespace Morv {                                                                                \
    class Name final : public Q7ClonesAs<Name, Family> {                                            \
    public:                                                                                         \
        static constexpr uint32_t productCode = Code;                                               \
        Name Params;                                                                                \
    };                                                                                              \
    static_assert(catalogue::nameCarriesCode(#Name, Code), #Name " must carry its own code");       \
    }

// Cameras: (OEM, firmware type, name, descriptor).
#define Q7_CAMERA_MODEL(Name, Code, Family)                                                            \
    Q7_MODEL_CLASS_(Name, Code, Family,                                                                \
                    (uint32_t oem, uint16_t firmwareType, const Q7String& name, const CameraDescriptor& descriptor)) \
    Morv::Name::Name([[maybe_unused]] uint32_t oem, [[maybe_unused]] uint16_t firmwareType,           \
                     [[maybe_unused]] const Q7String& name, [[maybe_unused]] const CameraDescriptor& descriptor) \
        : Q7ClonesAs<Name, Family>(Code, oem, firmwareType, name, descriptor)

// Cameras with resolutions: (OEM, firmware type, name, descriptor, resolutions).
#define Q7_CAMERA_MODEL_RESOLUTIONS(Name, Code, Family)                                                 \
    Q7_MODEL_CLASS_(Name, Code, Family,                                                                 \
                    (uint32_t oem, uint16_t firmwareType, const Q7String& name, const CameraDescriptor& descriptor, \
                     const Q7ResolutionSet& resolutions))                                               \
    Morv::Name::Name([[maybe_unused]] uint32_t oem, [[maybe_unused]] uint16_t firmwareType,            \
                     [[maybe_unused]] const Q7String& name, [[maybe_unused]] const CameraDescriptor& descriptor, \
                     [[maybe_unused]] const Q7ResolutionSet& resolutions)                               \
        : Q7ClonesAs<Name, Family>(Code, oem, firmwareType, name, descriptor, resolutions)

// Recorders: (OEM, name).
#define Q7_RECORDER_MODEL(Name, Code, Family)                                                  \
    Q7_MODEL_CLASS_(Name, Code, Family, (uint32_t oem, const Q7String& name))                  \
    Morv::Name::Name([[maybe_unused]] uint32_t oem, [[maybe_unused]] const Q7String& name)     \
        : Q7ClonesAs<Name, Family>(Code, oem, name)

// Recorders with a last flag: (OEM, name, flag); the family takes the flag too.
#define Q7_RECORDER_MODEL_FLAG(Name, Code, Family)                                                          \
    Q7_MODEL_CLASS_(Name, Code, Family, (uint32_t oem, const Q7String& name, bool flag))                    \
    Morv::Name::Name([[maybe_unused]] uint32_t oem, [[maybe_unused]] const Q7String& name,                  \
                     [[maybe_unused]] bool flag)                                                             \
        : Q7ClonesAs<Name, Family>(Code, oem, name, flag)

// Recorders with a firmware type: (OEM, firmware type, name).
#define Q7_RECORDER_MODEL_FW(Name, Code, Family)                                                         \
    Q7_MODEL_CLASS_(Name, Code, Family, (uint32_t oem, uint16_t firmwareType, const Q7String& name))     \
    Morv::Name::Name([[maybe_unused]] uint32_t oem, [[maybe_unused]] uint16_t firmwareType,              \
                     [[maybe_unused]] const Q7String& name)                                               \
        : Q7ClonesAs<Name, Family>(Code, oem, firmwareType, name)

// Recorders with a firmware type and a last flag: (OEM, firmware type, name, flag); the family
// takes no flag.
#define Q7_RECORDER_MODEL_FW_FLAG(Name, Code, Family)                                                       \
    Q7_MODEL_CLASS_(Name, Code, Family, (uint32_t oem, uint16_t firmwareType, const Q7String& name, bool flag)) \
    Morv::Name::Name([[maybe_unused]] uint32_t oem, [[maybe_unused]] uint16_t firmwareType,                 \
                     [[maybe_unused]] const Q7String& name, [[maybe_unused]] bool flag)                     \
        : Q7ClonesAs<Name, Family>(Code, oem, firmwareType, name)

// Devices with a firmware type and an IP mode: (OEM, firmware type, name, IP mode).
#define Q7_MODEL_FW_IPMODE(Name, Code, Family)                                                              \
    Q7_MODEL_CLASS_(Name, Code, Family,                                                                     \
                    (uint32_t oem, uint16_t firmwareType, const Q7String& name, const uint8_t& ipMode))     \
    Morv::Name::Name([[maybe_unused]] uint32_t oem, [[maybe_unused]] uint16_t firmwareType,                 \
                     [[maybe_unused]] const Q7String& name, [[maybe_unused]] const uint8_t& ipMode)         \
        : Q7ClonesAs<Name, Family>(Code, oem, firmwareType, name, ipMode)

// Models with three option bytes after the name: (OEM, name, option1, option2, option3).
#define Q7_MODEL_OEM_NAME_OPTIONS3(Name, Code, Family)                                                         \
    Q7_MODEL_CLASS_(Name, Code, Family,                                                                        \
                    (uint32_t oem, const Q7String& name, uint8_t option1, uint8_t option2, uint8_t option3))   \
    Morv::Name::Name([[maybe_unused]] uint32_t oem, [[maybe_unused]] const Q7String& name,                     \
                     [[maybe_unused]] uint8_t option1, [[maybe_unused]] uint8_t option2,                       \
                     [[maybe_unused]] uint8_t option3)                                                         \
        : Q7ClonesAs<Name, Family>(Code, oem, name, option1, option2, option3)

// ---- Post-load fix-ups ----

// Inside a family class: both readers run Base's, then the family's routine, called with the
// object (a named member of the family, or a fix-up body several families share).
#define Q7_CAPS_FIXUP(Base, Routine)                \
    void unarchiveCaps(Q7Archive& archive) override { \
        Base::unarchiveCaps(archive);                 \
        Routine(*this);                               \
    }                                                 \
    void readCaps(Q7Stream& stream) override {        \
        Base::readCaps(stream);                       \
        Routine(*this);                               \
    }

// Recorders with a last flag that only the model reads: (OEM, name, flag); the family takes
// (code, OEM, name).
#define Q7_RECORDER_MODEL_OWN_FLAG(Name, Code, Family)                                                      \
    Q7_MODEL_CLASS_(Name, Code, Family, (uint32_t oem, const Q7String& name, bool flag))                    \
    Morv::Name::Name([[maybe_unused]] uint32_t oem, [[maybe_unused]] const Q7String& name,                  \
                     [[maybe_unused]] bool flag)                                                             \
        : Q7ClonesAs<Name, Family>(Code, oem, name)

// Any model of the (OEM, name) shape: other makers' cameras, video servers, desktop products.
#define Q7_OEM_NAME_MODEL(Name, Code, Family) Q7_RECORDER_MODEL(Name, Code, Family)
// Recorders with an audio and a VNC flag: (OEM, name, audio, VNC); the family takes the audio
// flag.
#define Q7_RECORDER_MODEL_AUDIO_VNC(Name, Code, Family)                                                     \
    Q7_MODEL_CLASS_(Name, Code, Family, (uint32_t oem, const Q7String& name, bool audio, bool vnc))         \
    Morv::Name::Name([[maybe_unused]] uint32_t oem, [[maybe_unused]] const Q7String& name,                  \
                     [[maybe_unused]] bool audio, [[maybe_unused]] bool vnc)                                \
        : Q7ClonesAs<Name, Family>(Code, oem, name, audio)

// Recorders with a firmware type and a last flag that the family takes too: (OEM, firmware
// type, name, flag).
#define Q7_RECORDER_MODEL_FW_FAMILY_FLAG(Name, Code, Family)                                                \
    Q7_MODEL_CLASS_(Name, Code, Family, (uint32_t oem, uint16_t firmwareType, const Q7String& name, bool flag)) \
    Morv::Name::Name([[maybe_unused]] uint32_t oem, [[maybe_unused]] uint16_t firmwareType,                 \
                     [[maybe_unused]] const Q7String& name, [[maybe_unused]] bool flag)                     \
        : Q7ClonesAs<Name, Family>(Code, oem, firmwareType, name, flag)

// Recorders with a recorder type and a last flag: (OEM, name, recorder type, flag); the family
// takes both.
#define Q7_RECORDER_MODEL_TYPE_FLAG(Name, Code, Family)                                                      \
    Q7_MODEL_CLASS_(Name, Code, Family, (uint32_t oem, const Q7String& name, uint8_t recorderType, bool flag)) \
    Morv::Name::Name([[maybe_unused]] uint32_t oem, [[maybe_unused]] const Q7String& name,                   \
                     [[maybe_unused]] uint8_t recorderType, [[maybe_unused]] bool flag)                      \
        : Q7ClonesAs<Name, Family>(Code, oem, name, recorderType, flag)
