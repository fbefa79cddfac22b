// Parking-camera families 2620000, 2610000, 2040000, 2940000, 2930000 and 2920000 and their
// models. The first three set nothing of their own: their models carry every value. The last
// three differ only in their channel count and compatibility type.
#include "Q7ProductInfo/catalogue/cameras/Family2620000.h"

namespace Morv {

using namespace catalogue;

namespace {

// The two encoder records the models store under their keys.
enum class Record : uint8_t { A, B };

// Builds parking cameras channel by channel, storing an encoder record and a compatibility type
// under keys that start at 0. There are two routes. Models of the first three families pass a
// channel list to setChannels and then call finishChannelModel, while the other three families do
// everything in their constructor through applyMultiChannelProfile and have empty model bodies. On
// both routes the stream counts and records are stored before initCommonModelCaps runs.
// encoderRecord builds a new record on each call, so a channel's entry starts from a clean default
// object.
Q7ProductInfoCaps::EncodingPerformanceCaps encoderRecord(Record which) {
    Q7ProductInfoCaps::EncodingPerformanceCaps r;
    if (which == Record::A) {
        // The multi-view pair below repeats the first and last entries of this list, 640x480 and
        // 2592x1944; record B follows the same pattern. Change the list and the pair together.
        r.resolutionInfo = {{640, 480}, {1280, 960}, {1600, 1200}, {2592, 1944}};
        setMultiView(r, 1, {640, 480}, {2592, 1944});
    } else {
        r.resolutionInfo = {{352, 240}, {640, 360}, {1280, 720}, {1920, 1080}};
        setMultiView(r, 1, {352, 240}, {1920, 1080});
    }
    // Shared by both records, so A and B differ only in their resolutions and multi-view sizes.
    setEncoderValues(r, {1, 1, 2, 2, 2, 1, 1});
    return r;
}

// One video channel: the record stored under its key and the compatibility type applied.
struct Channel {
    // Picks the record to build. The key is not stored here: it comes from the channel's position
    // in the list.
    Record record;
    // Held per channel, so one camera can mix types: 2610002 uses 60, 60 and 49.
    uint8_t compatibleType;
};

// Channels n, then each channel's record under keys 0 to n - 1. A single channel keeps the
// series' camera count.
void setChannels(Q7ProductInfo_IpCamera& c, std::initializer_list<Channel> channels) {
    // The lists in use hold one to three channels; the cast would wrap above 255.
    const auto count = static_cast<uint8_t>(channels.size());
    // With two or three entries the count is written; with one it is not, so 2040001 keeps what
    // the series set, while the 2620000 models write 1 themselves.
    if (count != 1) c.deviceCaps.cameraCount = count;
    for (int32_t key = 0; key < count; ++key) c.remoteWatchCaps.setStreamCount(3, key);
    // Counts up with the list, so order matters: B60, B60, A49 puts record B under keys 0 and 1
    // and record A under key 2.
    int32_t key = 0;
    for (const Channel& channel : channels)
        c.setEncodingPerformanceCaps(key++, encoderRecord(channel.record), channel.compatibleType);
}

// Strip and Ptz are separate types that still convert to bool in a condition, so swapping the two
// arguments of finishChannelModel does not compile.
enum Strip : bool { KeepAudioAndAlarms = false, WithoutAudioAndAlarms = true };
enum Ptz : bool { KeepPtz = false, PtzOff = true };

// Without audio and alarms (when asked), the common end, then PTZ off (when asked).
void finishChannelModel(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, Strip strip, Ptz ptz) {
    if (strip) {
        c.removeAlarmIoCaps();
        c.removeAudioCaps();
    }
    // Sits between the two optional steps: audio and alarms go before it, PTZ after it.
    c.initCommonModelCaps(descriptor, false, false, false);
    if (ptz) {
        // PTZ is switched off in three places that belong together: the 0x80 bit, the extra
        // commands and the type. Doing it after the common step makes these values final. The mask
        // touches one bit only, so 0x35D2 would become 0x3552.
        c.remoteAccessCaps.authorities &= ~0x80u;
        c.remotePtzCaps.extraPtzCommands.clear();
        c.remotePtzCaps.ptzType = 0;
    }
}

// Families 2940000, 2930000 and 2920000: n channels of record A with type T.
void applyMultiChannelProfile(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor, uint8_t n, uint8_t t) {
    c.remoteAccessableCaps.supportAudio = true;
    // Unlike setChannels, this writes the count for a single channel as well.
    c.deviceCaps.cameraCount = n;
    // Values match the fields by position: two ports, no PoE ports, one extender port.
    assign(c.portDeviceCaps.portCount, c.portDeviceCaps.poePortCount, c.portDeviceCaps.extenderPortCount)(2, 0, 1);
    c.videoCodecInfo.codecs.erase(Q7ProductInfoCaps::VideoCodecInfo::Codec(4));
    c.remoteAccessCaps.audioInCount = 15;
    // Keys run from 0 to n - 1 here and in the next loop, so 2920000 with n = 3 fills keys 0, 1
    // and 2 in both.
    for (int32_t key = 0; key < n; ++key) c.remoteWatchCaps.setStreamCount(3, key);
    for (int32_t key = 0; key < n; ++key) c.setEncodingPerformanceCaps(key, encoderRecord(Record::A), t);
    // Called from the family because its model bodies are empty; adding the call to a model body
    // would run it a second time.
    c.initCommonModelCaps(descriptor, false, false, false);
}

}  // namespace

// Pasting Code onto the ROWS name selects the family's own statements. Those macros may be defined
// further down because they are expanded only where this one is used. A new family needs a ROWS
// macro even if it is empty, otherwise the pasted name stays in the body as an unknown identifier.
// The resolution parameter is unnamed because the body does not use it.
#define Q7_CHANNEL_PARKING_FAMILY_CONSTRUCTOR(Code)                                                                 \
    Q7ProductInfo_Family##Code::Q7ProductInfo_Family##Code(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, \
                                                           const Q7String& name, const CameraDescriptor& descriptor, \
                                                           const Q7ResolutionSet&)                                  \
        : Q7ProductInfo_IpCameraParkingSeries(Code, oem, firmwareType, name, descriptor) {                         \
        modelLine.push_back(modelCode);                                                                             \
        Q7_CHANNEL_PARKING_FAMILY_ROWS_##Code                                                                       \
    }

#define Q7_CHANNEL_PARKING_FAMILY_ROWS_2620000
#define Q7_CHANNEL_PARKING_FAMILY_ROWS_2610000
#define Q7_CHANNEL_PARKING_FAMILY_ROWS_2040000
// The two numbers are the channel count and the compatibility type, here one channel of type 65
// under key 0.
#define Q7_CHANNEL_PARKING_FAMILY_ROWS_2940000 applyMultiChannelProfile(*this, descriptor, 1, 65);
// Two channels, keys 0 and 1, both of type 61.
#define Q7_CHANNEL_PARKING_FAMILY_ROWS_2930000 applyMultiChannelProfile(*this, descriptor, 2, 61);
#define Q7_CHANNEL_PARKING_FAMILY_ROWS_2920000 applyMultiChannelProfile(*this, descriptor, 3, 49);

// The first three expand to a body that only records the model code, so their models must supply
// channels and call the common step themselves.
Q7_CHANNEL_PARKING_FAMILY_CONSTRUCTOR(2620000)
Q7_CHANNEL_PARKING_FAMILY_CONSTRUCTOR(2610000)
Q7_CHANNEL_PARKING_FAMILY_CONSTRUCTOR(2040000)
Q7_CHANNEL_PARKING_FAMILY_CONSTRUCTOR(2940000)
Q7_CHANNEL_PARKING_FAMILY_CONSTRUCTOR(2930000)
Q7_CHANNEL_PARKING_FAMILY_CONSTRUCTOR(2920000)

}  // namespace Morv

// ---- Models ----

// 2620000: one channel of record A, type 54.
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2620001, 2620001, Q7ProductInfo_Family2620000) {
    // Needed because setChannels does not write the camera count for a one-entry list.
    deviceCaps.cameraCount = 1;
    setChannels(*this, {{Record::A, 54}});
    finishChannelModel(*this, descriptor, KeepAudioAndAlarms, KeepPtz);
}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2620002, 2620002, Q7ProductInfo_Family2620000) {
    deviceCaps.cameraCount = 1;
    setChannels(*this, {{Record::A, 54}});
    finishChannelModel(*this, descriptor, WithoutAudioAndAlarms, KeepPtz);
}

// 2610000: two or three channels; the models with record B channels have no PTZ.
#define Q7_MODEL_2610000(Name, Code, Strip, Ptz, ...)                                                          \
    Q7_CAMERA_MODEL_RESOLUTIONS(Name, Code, Q7ProductInfo_Family2610000) {          \
        setChannels(*this, {__VA_ARGS__});                                                               \
        finishChannelModel(*this, descriptor, Strip, Ptz);                                               \
    }
// Each shorthand stands for one Channel initializer. The comma inside the braces does no harm,
// since the model macros split their arguments before expanding them.
#define B60 {Record::B, 60}
#define A49 {Record::A, 49}
#define A44 {Record::A, 44}
// Expands to two record B channels of type 60, so the camera count becomes 2 and keys 0 and 1 are
// filled, then PTZ is switched off. Models 2610007 to 2610012 repeat the channels and PTZ choice
// of 2610001 to 2610006 in the same order, without audio and alarms.
Q7_MODEL_2610000(Q7ProductInfo_Model2610001, 2610001, KeepAudioAndAlarms, PtzOff, B60, B60)
Q7_MODEL_2610000(Q7ProductInfo_Model2610002, 2610002, KeepAudioAndAlarms, PtzOff, B60, B60, A49)
Q7_MODEL_2610000(Q7ProductInfo_Model2610003, 2610003, KeepAudioAndAlarms, KeepPtz, A49, A49)
Q7_MODEL_2610000(Q7ProductInfo_Model2610004, 2610004, KeepAudioAndAlarms, KeepPtz, A49, A49)
Q7_MODEL_2610000(Q7ProductInfo_Model2610005, 2610005, KeepAudioAndAlarms, KeepPtz, A49, A49)
Q7_MODEL_2610000(Q7ProductInfo_Model2610006, 2610006, KeepAudioAndAlarms, KeepPtz, A49, A49, A49)
Q7_MODEL_2610000(Q7ProductInfo_Model2610007, 2610007, WithoutAudioAndAlarms, PtzOff, B60, B60)
Q7_MODEL_2610000(Q7ProductInfo_Model2610008, 2610008, WithoutAudioAndAlarms, PtzOff, B60, B60, A49)
Q7_MODEL_2610000(Q7ProductInfo_Model2610009, 2610009, WithoutAudioAndAlarms, KeepPtz, A49, A49)
Q7_MODEL_2610000(Q7ProductInfo_Model2610010, 2610010, WithoutAudioAndAlarms, KeepPtz, A49, A49)
Q7_MODEL_2610000(Q7ProductInfo_Model2610011, 2610011, WithoutAudioAndAlarms, KeepPtz, A49, A49)
Q7_MODEL_2610000(Q7ProductInfo_Model2610012, 2610012, WithoutAudioAndAlarms, KeepPtz, A49, A49, A49)
#undef Q7_MODEL_2610000

// 2040000: one to three channels of record A, type 44.
#define Q7_MODEL_2040000(Name, Code, ...)                                                                      \
    Q7_CAMERA_MODEL_RESOLUTIONS(Name, Code, Q7ProductInfo_Family2040000) {          \
        setChannels(*this, {__VA_ARGS__});                                                               \
        finishChannelModel(*this, descriptor, KeepAudioAndAlarms, KeepPtz);                              \
    }
Q7_MODEL_2040000(Q7ProductInfo_Model2040001, 2040001, A44)
Q7_MODEL_2040000(Q7ProductInfo_Model2040002, 2040002, A44, A44)
Q7_MODEL_2040000(Q7ProductInfo_Model2040003, 2040003, A44, A44)
Q7_MODEL_2040000(Q7ProductInfo_Model2040004, 2040004, A44, A44)
Q7_MODEL_2040000(Q7ProductInfo_Model2040005, 2040005, A44, A44, A44)
#undef Q7_MODEL_2040000
#undef B60
#undef A49
#undef A44

// 2940000, 2930000 and 2920000: the family sets everything.
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2940001, 2940001, Q7ProductInfo_Family2940000) {}
// The five 2930000 models add nothing to their family, so a value changed in its profile call
// changes all of them.
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2930001, 2930001, Q7ProductInfo_Family2930000) {}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2930002, 2930002, Q7ProductInfo_Family2930000) {}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2930003, 2930003, Q7ProductInfo_Family2930000) {}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2930004, 2930004, Q7ProductInfo_Family2930000) {}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2930005, 2930005, Q7ProductInfo_Family2930000) {}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2920001, 2920001, Q7ProductInfo_Family2920000) {}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2920002, 2920002, Q7ProductInfo_Family2920000) {}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// The second argument is 0 for 2610001, 2610002, 2610007 and 2610008, the same four models that
// are built with PtzOff, and 1 for the rest.
constexpr std::array channelParkingCameras = {
    cameraResolutions<Q7ProductInfo_Model2040001>(2040001, 1),
    cameraResolutions<Q7ProductInfo_Model2040002>(2040002, 1),
    cameraResolutions<Q7ProductInfo_Model2040003>(2040003, 1),
    cameraResolutions<Q7ProductInfo_Model2040004>(2040004, 1),
    cameraResolutions<Q7ProductInfo_Model2040005>(2040005, 1),
    cameraResolutions<Q7ProductInfo_Model2610001>(2610001, 0),
    cameraResolutions<Q7ProductInfo_Model2610002>(2610002, 0),
    cameraResolutions<Q7ProductInfo_Model2610003>(2610003, 1),
    cameraResolutions<Q7ProductInfo_Model2610004>(2610004, 1),
    cameraResolutions<Q7ProductInfo_Model2610005>(2610005, 1),
    cameraResolutions<Q7ProductInfo_Model2610006>(2610006, 1),
    cameraResolutions<Q7ProductInfo_Model2610007>(2610007, 0),
    cameraResolutions<Q7ProductInfo_Model2610008>(2610008, 0),
    cameraResolutions<Q7ProductInfo_Model2610009>(2610009, 1),
    cameraResolutions<Q7ProductInfo_Model2610010>(2610010, 1),
    cameraResolutions<Q7ProductInfo_Model2610011>(2610011, 1),
    cameraResolutions<Q7ProductInfo_Model2610012>(2610012, 1),
    cameraResolutions<Q7ProductInfo_Model2620001>(2620001, 1),
    cameraResolutions<Q7ProductInfo_Model2620002>(2620002, 1),
    cameraResolutions<Q7ProductInfo_Model2920001>(2920001, 1),
    cameraResolutions<Q7ProductInfo_Model2920002>(2920002, 1),
    cameraResolutions<Q7ProductInfo_Model2930001>(2930001, 1),
    cameraResolutions<Q7ProductInfo_Model2930002>(2930002, 1),
    cameraResolutions<Q7ProductInfo_Model2930003>(2930003, 1),
    cameraResolutions<Q7ProductInfo_Model2930004>(2930004, 1),
    cameraResolutions<Q7ProductInfo_Model2930005>(2930005, 1),
    cameraResolutions<Q7ProductInfo_Model2940001>(2940001, 1),
};
// Codes must ascend across families, which is why 2040000 leads and 2620000 sits in the middle; a
// misplaced or repeated code fails the build.
static_assert(sortedAndUnique(channelParkingCameras));

}  // namespace

// The span points at a constant array with static lifetime, so callers may keep it and nothing is
// copied.
std::span<const Entry> family2620000Entries() { return channelParkingCameras; }

}  // namespace Morv::catalogue
