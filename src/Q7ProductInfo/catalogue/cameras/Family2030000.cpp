// IP-camera families 2030000, 2220000, 2560000, 2280000, 2180000 and 2910000 and their models.
// The five families after 2030000 share one profile whose differing rows are a matrix with a
// column per family; the models of 2030000 and 2220000 share one matrix of their own.
#include "Q7ProductInfo/catalogue/cameras/Family2030000.h"

#include "Q7ProductInfo/catalogue/cameras/FixedCameraRows.h"
#include "Q7ProductInfo/catalogue/cameras/NetworkCameraRows.h"

namespace Morv {

using namespace catalogue;

namespace {

// No multi-view; the encoder values 1, 1, 2, 2, 2, 1, 1.
void setSingleViewEncoder(Q7ProductInfoCaps::EncodingPerformanceCaps& encoder) {
    // Both the constructor of 2030000 and the shared profile of the other five families come
    // through here, so a changed value reaches all six families of this file.
    setMultiView(encoder, 0, {0, 0}, {0, 0});
    setEncoderValues(encoder, {1, 1, 2, 2, 2, 1, 1});
}

// The watch rows the families of this file add to the shared ones.
void setKeyFrameAndImageQuality(Q7ProductInfoCaps::RemoteWatchCaps& w) {
    assign(w.supportRequestKeyFrame, w.imageQualitySettingVersion)(1, 1);
}

// The matrix's columns.
enum Column : size_t { F2220000, F2560000, F2280000, F2180000, F2910000 };

// Hands the column's own list and the caller's list to setResolutionsOrList together; a non-empty
// given list replaces the family's. With an empty one, 2560000 ends with 640x512 and 2560x2048.
void applyWideFormatResolutions(Q7ProductInfoCaps::EncodingPerformanceCaps& encoder, const Q7ResolutionSet& given,
                                Column f) {
    // There is no default case. A new column without a case here would get no resolutions from
    // this function, not even the given ones, because both lists are passed inside the cases.
    switch (f) {
    case F2220000:
        setResolutionsOrList(encoder, {{640, 256}, {640, 512}, {1280, 1024}, {1920, 1536}, {2560, 1024}, {2560, 2048}},
                             given);
        break;
    case F2560000: setResolutionsOrList(encoder, {{640, 512}, {2560, 2048}}, given); break;
    // The square sizes from 736 up are multiples of 736: 1472 is twice, 2208 three times and 2944
    // four times that width. The 768 pair stands outside this row, and 768x384 and 2944x1472 are
    // the 2:1 sizes.
    case F2280000:
        setResolutionsOrList(
            encoder, {{736, 736}, {768, 384}, {768, 768}, {1472, 1472}, {2208, 2208}, {2944, 1472}, {2944, 2944}}, given);
        break;
    case F2180000:
        setResolutionsOrList(encoder,
                             {{512, 256}, {512, 512}, {736, 368}, {736, 736}, {2048, 1024}, {2048, 2048}, {2208, 2208},
                              {2944, 1472}, {2944, 2944}},
                             given);
        break;
    // The squares are 880 times 1, 2, 3 and 4. Only the smallest and the largest have a 2:1
    // partner of the same width, 880x440 and 3520x1760.
    case F2910000:
        setResolutionsOrList(encoder, {{880, 440}, {880, 880}, {1760, 1760}, {2640, 2640}, {3520, 1760}, {3520, 3520}},
                             given);
        break;
    }
}

// Adds the audio codecs, search events and live events of one column. Family 2220000 gets no audio
// codecs here because its models differ: applyFisheyeModelRows adds them for 2220001 and 2220002
// and leaves them out for 2220003 and 2220004.
void applyWideFormatEvents(Q7ProductInfo_IpCamera& c, Column f) {
    if (f == F2910000) addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14, 16, 17, 18});
    else if (f != F2220000) addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14});

    // Columns 2220000 and 2180000 add no search events here. The models of 2220000 get theirs from
    // applyFisheyeModelRows, and model 2180001 adds in its own constructor the same nine events
    // that 2560000 and 2280000 get on the next line.
    auto& searchEvents = c.remoteSearchCaps.events;
    if (f == F2560000 || f == F2280000) add(searchEvents, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    if (f == F2910000) add(searchEvents, {1, 2, 100, 102, 205, 206, 500000, 500001, 800010, 800013, 800016});

    // The lists build on one another: 2280000 has the list of 2560000 plus 1250000000 and
    // 1250000001, and 2180000 has it without 10 and 11. Family 2910000 carries 102 and 103 where
    // the others carry 104 and 105. The short list of 2220000 is completed by its models.
    auto& events = c.eventCaps.events;
    switch (f) {
    case F2220000: add(events, {100, 101, 104, 105, 205, 206, 300000, 1250000000, 1250000001}); break;
    case F2560000:
        add(events, {1, 2, 3, 4, 10, 11, 100, 101, 104, 105, 205, 206, 200006, 200007, 300000, 500000, 500001});
        break;
    case F2280000:
        add(events, {1, 2, 3, 4, 10, 11, 100, 101, 104, 105, 205, 206, 200006, 200007, 300000, 500000, 500001,
                     1250000000, 1250000001});
        break;
    case F2180000:
        add(events, {1, 2, 3, 4, 100, 101, 104, 105, 205, 206, 200006, 200007, 300000, 500000, 500001});
        break;
    case F2910000:
        add(events, {1, 2, 3, 4, 10, 11, 100, 101, 102, 103, 205, 206, 200000, 200006, 200007, 200014, 300000,
                     500000, 500001, 800010, 800011, 800013, 800014, 800016, 800017, 1250000000, 1250000001});
        break;
    }
}

// Runs inside the family constructor, so it is finished before the model's constructor body
// starts, and a model can override what is written here. The column f selects nearly everything;
// modelCode matters in a single test at the end.
void applyWideFormatProfile(Q7ProductInfo_IpCamera& c, uint32_t modelCode, const CameraDescriptor& d,
                            const Q7ResolutionSet& resolutions, Column f) {
    copyIpModeAndKind(c, d);
    // Family 2560000 is left out here and again where the dewarping control types are added. The
    // two conditions belong together and should change together.
    if (f != F2560000) c.cameraCaps.deWarpingType = 1;
    c.remoteWatchCaps.matVersion = 2;
    auto& encoder = c.encodingPerformanceCaps;
    applyWideFormatResolutions(encoder, resolutions, f);
    setSingleViewEncoder(encoder);
    // The four conditions cover the five columns without overlap, so one compatible type is
    // applied per family; 2280000 and 2180000 share type 50. The call comes after the resolutions
    // and encoder values, the same order as in the constructor of 2030000.
    if (f == F2220000) c.applyCompatibleType49(0);
    if (f == F2560000) c.applyCompatibleType54(0);
    if (f == F2280000 || f == F2180000) c.applyCompatibleType50(0);
    if (f == F2910000) c.applyCompatibleType68(0);

    // The shared rows go first, so a field that both they and the matrix write ends with the
    // matrix's value. Moving this call below the matrix would let the shared rows win instead.
    applyNetworkCameraBaseRows(c);
    setKeyFrameAndImageQuality(c.remoteWatchCaps);
    auto& access = c.remoteAccessableCaps;
    auto& device = c.deviceCaps;
    auto& users = c.remoteAccessCaps;
    auto& w = c.remoteWatchCaps;
    auto& search = c.remoteSearchCaps;
    // Used by the streamCount row for the first two columns only: a descriptor of kind 8 gives 4
    // streams, any other kind gives 6. The remaining columns have fixed counts of 4, 4 and 5,
    // whatever the descriptor says.
    const int64_t streams = Q7ProductInfo_IpCamera::descriptorKind(d) == 8 ? 4 : 6;
    // The rows that differ:                       2220000  2560000  2280000  2180000  2910000
    set(encoder.supportSensorFrameRate, f,          {1,       keep,    1,       keep,    1});
    set(access.supportAudio, f,                     {0,       1,       0,       0,       0});
    set(access.supportSearch, f,                    {keep,    1,       1,       1,       1});
    set(device.audioInCount, f,                     {keep,    1,       1,       1,       1});
    set(device.audioOutCount, f,                    {keep,    1,       1,       1,       1});
    set(device.alarmInCount, f,                     {keep,    1,       1,       1,       1});
    set(device.alarmOutCount, f,                    {keep,    1,       1,       2,       1});
    set(users.searchCount, f,                       {keep,    1,       1,       1,       1});
    set(users.audioInCount, f,                      {keep,    10,      10,      10,      10});
    set(users.audioOutCount, f,                     {keep,    1,       1,       1,       1});
    set(users.authorities, f,                       {keep,    0x3152,  0x3152,  0x3152,  0x31D2});
    set(c.remoteAudioCaps.type, f,                  {keep,    4,       4,       4,       4});
    set(c.remoteAdminCaps.eventLog, f,              {keep,    1,       1,       1,       1});
    set(c.remotePtzCaps.ptzType, f,                 {keep,    keep,    keep,    keep,    2});
    if (f == F2910000) append(c.remotePtzCaps.extraPtzCommands, {0});
    set(w.audioSync, f,                             {1,       1,       1,       keep,    1});
    set(w.streamCount, f,                           {streams, streams, 4,       4,       5});
    set(w.xframe, f,                                {0,       0,       0,       0,       1});
    set(w.remoteAudioCommandVersion, f,             {1,       1,       1,       keep,    1});
    if (f == F2220000 || f == F2280000) add(w.codecs, {1, 3});
    if (f == F2560000) add(w.codecs, {4});
    if (f == F2180000) add(w.codecs, {2, 4});
    if (f == F2910000) add(w.codecs, {2});
    // Columns 2220000 and 2180000 are skipped because their models apply this block themselves,
    // the former through applyFisheyeModelRows and the latter in the constructor of 2180001.
    if (f == F2560000 || f == F2280000 || f == F2910000) applySearchAndClipCopyBlock(c);
    set(search.vaMetadataSearchVersion, f,          {keep,    keep,    keep,    keep,    1});
    set(search.textIndexSearchVersion, f,           {keep,    keep,    keep,    keep,    1});
    if (f == F2910000) search.serverSideLoaderVersion[9] = 0;
    // The mask clears the lowest bit and keeps the others; the next line then sets 0x8 for
    // 2910000. A value of 0x7 would become 0x6 here and 0xE for 2910000.
    if (f == F2560000 || f == F2280000 || f == F2910000) c.remoteClipCopyCaps.includeData &= ~0x1u;
    if (f == F2910000) c.remoteClipCopyCaps.includeData |= 0x8u;
    set(c.recordDbCaps.type, f,                     {keep,    3,       3,       3,       3});
    if (f == F2910000) add(c.eventCaps.bestShotFrameTypes, {0});
    // The models of 2220000 copy the auto-iris value in applyFisheyeModelRows, so the family
    // leaves it to them.
    if (f != F2220000) copyAutoIris(c, d);
    applyWideFormatEvents(c, f);

    if (f != F2560000) add(c.cameraCaps.deWarpingControlType, {0, 1});
    // Family 2910000 has fixed analytics values that do not depend on the descriptor, while the
    // other four derive theirs from it. The assign call pairs by position: deviceCount 1,
    // cameraShareVersion 0, vaEngineType 5.
    if (f == F2910000) {
        assign(c.vaAnalyzeCaps.deviceCount, c.vaAnalyzeCaps.cameraShareVersion, c.vaAnalyzeCaps.vaEngineType)(1, 0, 5);
        add(c.vaAnalyzeCaps.analyzeTypes, {3, 5, 6, 7});
    } else {
        applyOnboardAnalytics(c, d);
    }
    // Has to follow the matrix and applyWideFormatEvents, since column 2280000 writes audio
    // counts, an audio type and audio codecs there. Removing audio any earlier would let those
    // rows bring it back.
    if (f == F2280000 && modelCode == 2280002) c.removeAudioCaps();
}

// The models of 2030000 and 2220000: audio and alarm channels by model.
enum ModelColumn : size_t { M2030001, M2030002, M2220001, M2220002, M2220003, M2220004 };

// Called from the model constructors, after the family's rows are in place. The columns combine
// two properties: audio input in the first four, and alarm channels in 2030001, 2220001 and
// 2220003. Model 2220004 has neither.
void applyFisheyeModelRows(Q7ProductInfo_IpCamera& c, const CameraDescriptor& d, ModelColumn m) {
    copyAutoIris(c, d);
    c.remoteAccessableCaps.supportSearch = true;
    auto& device = c.deviceCaps;
    auto& users = c.remoteAccessCaps;
    // Rows that must agree: the audio type is 4 with input and output, 1 with input alone and 0
    // with neither. Authority bit 0x100, the difference between 0x3152 and 0x3052, is present
    // exactly where alarmOutCount is 1.
    auto& w = c.remoteWatchCaps;
    // The rows that differ:                  2030001  2030002  2220001  2220002  2220003  2220004
    set(device.audioInCount, m,                {1,       1,       1,       1,       0,       0});
    set(device.audioOutCount, m,               {1,       0,       1,       0,       0,       0});
    set(device.alarmInCount, m,                {1,       0,       1,       0,       1,       0});
    set(device.alarmOutCount, m,               {1,       0,       1,       0,       1,       0});
    users.searchCount = 1;
    set(users.audioInCount, m,                 {10,      10,      10,      10,      0,       0});
    set(users.audioOutCount, m,                {1,       0,       1,       0,       0,       0});
    set(users.authorities, m,                  {0x3152,  0x3052,  0x3152,  0x3052,  0x3152,  0x3052});
    set(c.remoteAudioCaps.type, m,             {4,       1,       4,       1,       0,       0});
    // In the two watch rows below, keep relies on the family. Column 2220000 has already set
    // audioSync to 1, whereas the constructor of 2030000 does not write it, so its models do. Both
    // families set remoteAudioCommandVersion to 1, and the models without audio put it back to 0.
    c.remoteAdminCaps.eventLog = true;
    set(w.audioSync, m,                        {1,       1,       keep,    keep,    0,       0});
    set(w.remoteAudioCommandVersion, m,        {keep,    keep,    keep,    keep,    0,       0});
    // Comes before the audioPlay row so that 2220003 and 2220004 end with 0 there, whatever the
    // block has set.
    applySearchAndClipCopyBlock(c);
    set(c.remoteSearchCaps.audioPlay, m,       {1,       1,       1,       1,       0,       0});
    c.remoteClipCopyCaps.includeData &= ~0x1u;
    c.recordDbCaps.type = 3;
    // Relies on the order of ModelColumn: the values up to M2220002 are 0 to 3, the four columns
    // with audioInCount 1. A reordered or inserted enumerator would give the codecs to the wrong
    // models.
    if (m <= M2220002) addAudioCodecs(c.audioCodecInfo, {4, 5, 6, 14});

    // Events 500000 and 500001 appear in the four columns with audio input, and events 1 and 2 in
    // the three with alarm channels. Live events such as 100 and 205 are missing below because
    // both family constructors have already added them; the search lists name them in full.
    auto& searchEvents = c.remoteSearchCaps.events;
    auto& events = c.eventCaps.events;
    switch (m) {
    case M2030001:
        add(searchEvents, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
        add(events, {1, 2, 3, 4, 200006, 200007, 500000, 500001});
        break;
    case M2030002:
        add(searchEvents, {100, 104, 105, 205, 206, 500000, 500001});
        add(events, {200006, 200007, 500000, 500001});
        break;
    case M2220001:
        add(searchEvents, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
        add(events, {1, 2, 3, 4, 10, 11, 200006, 200007, 500000, 500001});
        break;
    case M2220002:
        add(searchEvents, {100, 104, 105, 205, 206, 500000, 500001});
        add(events, {200006, 200007, 500000, 500001});
        break;
    case M2220003:
        add(searchEvents, {1, 2, 100, 104, 105, 205, 206});
        add(events, {1, 2, 3, 4, 10, 11, 200006, 200007});
        break;
    case M2220004:
        add(searchEvents, {100, 104, 105, 205, 206});
        add(events, {200006, 200007});
        break;
    }
}

}  // namespace

// ---- Family 2030000 ----

Q7ProductInfo_Family2030000::Q7ProductInfo_Family2030000(uint32_t modelCode, uint32_t oem, uint16_t firmwareType,
                                                         const Q7String& name, const CameraDescriptor& descriptor,
                                                         const Q7ResolutionSet& resolutions)
    : Q7ProductInfo_IpCamera(1, 2030000, oem, firmwareType, name, descriptor) {
    // The base class was given the family code 2030000, so the model's own code is recorded here.
    modelLine.push_back(modelCode);
    copyIpModeAndKind(*this, descriptor);
    cameraCaps.deWarpingType = 1;
    remoteWatchCaps.matVersion = 2;
    auto& encoder = encodingPerformanceCaps;
    // The two lists differ in one size: the first has 640x256 where the second has 1280x512. Both
    // are 2.5:1, and the other five sizes are the same.
    setDewarpingResolutions(encoder, resolutions, descriptor,
                            {{640, 256}, {640, 512}, {1280, 1024}, {1920, 1536}, {2560, 1024}, {2560, 2048}},
                            {{640, 512}, {1280, 512}, {1280, 1024}, {1920, 1536}, {2560, 1024}, {2560, 2048}});
    setSingleViewEncoder(encoder);
    applyCompatibleType38(0);

    // OEMs 220 and 620 do not record on the camera.
    const bool withoutRecording = oneOf(oem, {220, 620});
    // Sets the shared rows before the recording fields below, so that for OEMs 220 and 620 the
    // values false and 0 are the last ones written.
    applyNetworkCameraBaseRows(*this);
    remoteAccessableCaps.supportRecord = !withoutRecording;
    remoteAccessCaps.recordCount = withoutRecording ? 0 : 1;
    auto& w = remoteWatchCaps;
    w.streamCount = descriptorKind(descriptor) == 8 ? 4 : 6;
    w.xframe = false;
    setKeyFrameAndImageQuality(w);
    w.remoteAudioCommandVersion = 1;
    add(w.codecs, {2, 4});
    add(eventCaps.events, {100, 101, 104, 105, 205, 206, 300000});
    add(cameraCaps.deWarpingControlType, {0, 1});
    applyOnboardAnalytics(*this, descriptor);
}

void Q7ProductInfo_Family2030000::adjustCapsAfterLoad() {
    // Both conditions must hold: for another OEM, or with a non-zero supportDualRecording, the
    // recording fields stay as they are. With OEM 220 and no dual recording, a recordCount of 1
    // becomes 0 while a count of 3 stays 3; supportRecord is cleared in both cases.
    if (oneOf(oem, {220, 620}) && remoteRecordCaps.supportDualRecording == 0) {
        remoteAccessableCaps.supportRecord = false;
        // Only the one recording user the camera gave is taken back.
        if (remoteAccessCaps.recordCount == 1) remoteAccessCaps.recordCount = 0;
    }
    applyAnalyticsEngineRule(*this);
}

// ---- Families 2220000, 2560000, 2280000, 2180000 and 2910000 ----

#define Q7_WIDE_FORMAT_FAMILY_CONSTRUCTOR(Code)                                                                     \
    Q7ProductInfo_Family##Code::Q7ProductInfo_Family##Code(uint32_t modelCode, uint32_t oem, uint16_t firmwareType, \
                                                           const Q7String& name, const CameraDescriptor& descriptor, \
                                                           const Q7ResolutionSet& resolutions)                     \
        : Q7ProductInfo_IpCamera(1, Code, oem, firmwareType, name, descriptor) {                                   \
        modelLine.push_back(modelCode);                                                                             \
        applyWideFormatProfile(*this, modelCode, descriptor, resolutions, F##Code);                                 \
    }

// The code is pasted into the class name and the column name and also passed to the base as the
// family code. A new family therefore needs a class in the header, a Column enumerator, a value in
// each matrix row and a case in both switches.
Q7_WIDE_FORMAT_FAMILY_CONSTRUCTOR(2220000)
Q7_WIDE_FORMAT_FAMILY_CONSTRUCTOR(2560000)
Q7_WIDE_FORMAT_FAMILY_CONSTRUCTOR(2280000)
Q7_WIDE_FORMAT_FAMILY_CONSTRUCTOR(2180000)
Q7_WIDE_FORMAT_FAMILY_CONSTRUCTOR(2910000)

#undef Q7_WIDE_FORMAT_FAMILY_CONSTRUCTOR

}  // namespace Morv

// ---- Models ----

Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2030001, 2030001, Q7ProductInfo_Family2030000) {
    applyFisheyeModelRows(*this, descriptor, M2030001);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2030002, 2030002, Q7ProductInfo_Family2030000) {
    applyFisheyeModelRows(*this, descriptor, M2030002);
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2220001, 2220001, Q7ProductInfo_Family2220000) {
    applyFisheyeModelRows(*this, descriptor, M2220001);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2220002, 2220002, Q7ProductInfo_Family2220000) {
    applyFisheyeModelRows(*this, descriptor, M2220002);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2220003, 2220003, Q7ProductInfo_Family2220000) {
    applyFisheyeModelRows(*this, descriptor, M2220003);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2220004, 2220004, Q7ProductInfo_Family2220000) {
    applyFisheyeModelRows(*this, descriptor, M2220004);
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2560001, 2560001, Q7ProductInfo_Family2560000) {
    // Nothing to add for this model: column 2560000 already holds its audio, alarm and search
    // rows.
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2560002, 2560002, Q7ProductInfo_Family2560000) {
    // Takes back the audio that column 2560000 gave in the family constructor, which has no test
    // for this model code.
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2280001, 2280001, Q7ProductInfo_Family2280000) {
    copyAutoIris(*this, descriptor);
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2280002, 2280002, Q7ProductInfo_Family2280000) {
    copyAutoIris(*this, descriptor);
    removeAudioCaps();
    initCommonModelCaps(descriptor, true, true, true);
}
Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2280003, 2280003, Q7ProductInfo_Family2280000) {
    copyAutoIris(*this, descriptor);
    // Keeps the audio input and drops the output, so the type goes from 4 to 1, the same pairing
    // as in the input-only models 2030002 and 2220002.
    assign(deviceCaps.audioOutCount, remoteAccessCaps.audioOutCount, remoteAudioCaps.type)(0, 0, 1);
    removeAlarmIoCaps();
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2180001, 2180001, Q7ProductInfo_Family2180000) {
    // Fills in what the matrix left open for 2180000: its audioSync entry is keep, and the search
    // block, the search events and the includeData mask are skipped for that column.
    remoteWatchCaps.audioSync = true;
    applySearchAndClipCopyBlock(*this);
    add(remoteSearchCaps.events, {1, 2, 100, 104, 105, 205, 206, 500000, 500001});
    remoteClipCopyCaps.includeData &= ~0x1u;
    initCommonModelCaps(descriptor, true, true, true);
}

Q7_CAMERA_MODEL_RESOLUTIONS(Q7ProductInfo_Model2910001, 2910001, Q7ProductInfo_Family2910000) {
    copyAutoIris(*this, descriptor);
    initCommonModelCaps(descriptor, true, true, true);
}

// ---- Factory entries ----

namespace Morv::catalogue {

namespace {

// Ordered by model code and not by family as in the matrix, so 2180001 stands before 2220001. A
// new model goes in at its numeric place.
constexpr std::array wideFormatCameras = {
    cameraResolutions<Q7ProductInfo_Model2030001>(2030001, 0),
    cameraResolutions<Q7ProductInfo_Model2030002>(2030002, 0),
    cameraResolutions<Q7ProductInfo_Model2180001>(2180001, 0),
    cameraResolutions<Q7ProductInfo_Model2220001>(2220001, 0),
    cameraResolutions<Q7ProductInfo_Model2220002>(2220002, 0),
    cameraResolutions<Q7ProductInfo_Model2220003>(2220003, 0),
    cameraResolutions<Q7ProductInfo_Model2220004>(2220004, 0),
    cameraResolutions<Q7ProductInfo_Model2280001>(2280001, 0),
    cameraResolutions<Q7ProductInfo_Model2280002>(2280002, 0),
    cameraResolutions<Q7ProductInfo_Model2280003>(2280003, 0),
    cameraResolutions<Q7ProductInfo_Model2560001>(2560001, 0),
    cameraResolutions<Q7ProductInfo_Model2560002>(2560002, 0),
    cameraResolutions<Q7ProductInfo_Model2910001>(2910001, 0),
};
// Stops the build when a row is out of order or a code appears twice.
static_assert(sortedAndUnique(wideFormatCameras));

}  // namespace

// The span refers to an array with static storage duration, so it stays valid after the call
// returns and the caller has nothing to free.
std::span<const Entry> family2030000Entries() { return wideFormatCameras; }

}  // namespace Morv::catalogue
