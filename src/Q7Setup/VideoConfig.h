// The video category of a configuration set: the cameras' image settings with their on-screen
// display and fish-eye settings, the Mat settings, privacy masks, PTZ settings and the live and
// recorder streams. Only the sub-categories that the bound list names are stored. Three of
// them are single-camera forms of others for older readers: a binary archive carries the
// first camera and the first live stream beside their lists, and a reader takes them only
// where the list forms are absent.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/NetworkRows.h"
#include "Q7Setup/RecordRows.h"
#include "Q7Setup/SetupReadingContext.h"
#include "Q7Setup/VideoCameraRecords.h"
#include "Q7Setup/VideoPrivacyMask.h"
#include "Q7Setup/VideoPtzConfig.h"
#include "Q7Setup/VideoStreamConfig.h"

namespace Morv {

// The image settings of one camera. Settings added in later versions read as "not set" when a
// stored record lacks them: some always, some only while the reading context asks for it.
class VideoConfigCameraInfo : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint8_t Mirroring = 0;
    uint8_t VoutMirroring = 0;
    uint8_t VideoStyle = 0;
    int32_t BlackLevel = 0;
    uint8_t Blc = 0;
    uint32_t Sharpness = 0;
    uint32_t NoiseFilter = 0;
    uint8_t _3DNR = 0;
    uint8_t IrCutFilter = 0;
    std::vector<uint8_t> DayNightSchedule;
    uint8_t BlackAndWhiteMode = 0;
    uint8_t WhiteBalanceMode = 0;
    float WhiteBalanceRedGain = 0.0f;
    float WhiteBalanceBlueGain = 0.0f;
    int32_t AeTargetGain = 0;
    uint8_t LocalExposure = 0;
    uint8_t AntiFlicker = 0;
    uint8_t SlowShutter = 0;
    uint8_t ShutterSpeed = 0;
    uint32_t LowerShutterSpeed = 0;
    uint32_t UpperShutterSpeed = 0;
    uint8_t IrisType = 0;
    uint8_t FocusMode = 0;
    uint8_t SmartIr = 0;
    uint8_t VideoOutput = 0;
    uint8_t IdentificationMode = 0;
    float GammaCorrection = 0.0f;
    int32_t _2DNR = 0;
    int32_t WDR = 0;
    int32_t ImageStabilizer = 0;
    int32_t Defog = 0;
    int32_t ColorTemperature = 0;
    int32_t ShutterSpeedType = 0;
    uint8_t PivotType = 0;
    uint32_t OpticalZoom = 0;
    uint32_t IrisProduct = 0;
    uint32_t IrisPosition = 0;
    std::vector<float> AutoIrisPositions;
    uint16_t WhiteLEDDwellTime = 0;
    uint8_t WhiteLEDOnOff = 0;
    uint8_t RefocusMode = 0;
    int8_t DayNightSwitchLevel = 4;
    int8_t NightDaySwitchLevel = 5;
    uint8_t SensorFrameRate = 0;
    int32_t LowerGainLimit = 0;
    int32_t UpperGainLimit = 0;
    uint8_t AutoAdjust = 0;
    uint8_t SensorMode = 0;
    uint8_t SmartIrPlusMode = 0;
    uint8_t SmartIrPlusAutoSensitivity = 2;
    uint8_t DayVideoMode = 1;
    uint8_t DaySharpenessCompensation = 2;
    uint8_t DayBrightnessCompensation = 1;
    uint8_t DaySaturationCompensation = 1;
    uint8_t DayGammaCompensation = 0;
    uint8_t NightVideoMode = 1;
    uint8_t NightSharpenessCompensation = 2;
    uint8_t NightBrightnessCompensation = 1;
    uint8_t NightGammaCompensation = 0;
    uint8_t DnSwitchAlgorithm = 255;
    uint16_t IrisControlLevel = 65535;
    int8_t FastFocusSearch = -1;
    uint8_t ExternalIrLed = 255;
    int16_t WDRLevel = 2;
    // Not stored: whether the day and night picture settings were read with the record.
    bool HasNightGammaCompensation = false;

    // In the written order.
    static constexpr auto fields = std::tuple{
        record::row(&VideoConfigCameraInfo::Mirroring, 1, u"Mirroring").absentAs(255),
        record::row(&VideoConfigCameraInfo::VoutMirroring, 69, u"VoutMirroring").absentAs(255),
        record::field(&VideoConfigCameraInfo::VideoStyle, 2, u"VideoStyle"),
        record::field(&VideoConfigCameraInfo::BlackLevel, 3, u"BlackLevel"),
        record::field(&VideoConfigCameraInfo::Blc, 4, u"Blc"),
        record::field(&VideoConfigCameraInfo::Sharpness, 5, u"Sharpness"),
        record::field(&VideoConfigCameraInfo::NoiseFilter, 6, u"NoiseFilter"),
        record::field(&VideoConfigCameraInfo::_3DNR, 7, u"_3DNR"),
        record::field(&VideoConfigCameraInfo::IrCutFilter, 8, u"IrCutFilter"),
        setup::emptyInTree(record::row(&VideoConfigCameraInfo::DayNightSchedule, 38, u"DayNightSchedule").keepWhenAbsent()),
        record::field(&VideoConfigCameraInfo::BlackAndWhiteMode, 9, u"BlackAndWhiteMode"),
        record::field(&VideoConfigCameraInfo::WhiteBalanceMode, 10, u"WhiteBalanceMode"),
        record::field(&VideoConfigCameraInfo::WhiteBalanceRedGain, 11, u"WhiteBalanceRedGain"),
        record::field(&VideoConfigCameraInfo::WhiteBalanceBlueGain, 12, u"WhiteBalanceBlueGain"),
        record::field(&VideoConfigCameraInfo::AeTargetGain, 13, u"AeTargetGain"),
        record::field(&VideoConfigCameraInfo::LocalExposure, 14, u"LocalExposure"),
        record::field(&VideoConfigCameraInfo::AntiFlicker, 15, u"AntiFlicker"),
        record::field(&VideoConfigCameraInfo::SlowShutter, 16, u"SlowShutter"),
        record::field(&VideoConfigCameraInfo::ShutterSpeed, 17, u"ShutterSpeed"),
        record::field(&VideoConfigCameraInfo::LowerShutterSpeed, 18, u"LowerShutterSpeed"),
        record::field(&VideoConfigCameraInfo::UpperShutterSpeed, 19, u"UpperShutterSpeed"),
        record::field(&VideoConfigCameraInfo::IrisType, 20, u"IrisType"),
        record::field(&VideoConfigCameraInfo::FocusMode, 21, u"FocusMode"),
        record::field(&VideoConfigCameraInfo::SmartIr, 22, u"SmartIr"),
        record::field(&VideoConfigCameraInfo::VideoOutput, 23, u"VideoOutput"),
        record::field(&VideoConfigCameraInfo::IdentificationMode, 24, u"IdentificationMode"),
        record::field(&VideoConfigCameraInfo::GammaCorrection, 25, u"GammaCorrection"),
        record::field(&VideoConfigCameraInfo::_2DNR, 26, u"_2DNR"),
        record::field(&VideoConfigCameraInfo::WDR, 27, u"WDR"),
        record::field(&VideoConfigCameraInfo::ImageStabilizer, 28, u"ImageStabilizer"),
        record::field(&VideoConfigCameraInfo::Defog, 29, u"Defog"),
        record::field(&VideoConfigCameraInfo::ColorTemperature, 30, u"ColorTemperature"),
        record::field(&VideoConfigCameraInfo::ShutterSpeedType, 31, u"ShutterSpeedType"),
        record::field(&VideoConfigCameraInfo::PivotType, 32, u"PivotType"),
        record::field(&VideoConfigCameraInfo::OpticalZoom, 35, u"OpticalZoom"),
        record::field(&VideoConfigCameraInfo::IrisProduct, 36, u"IrisProduct"),
        record::field(&VideoConfigCameraInfo::IrisPosition, 41, u"IrisPosition"),
        setup::emptyInTree(record::row(&VideoConfigCameraInfo::AutoIrisPositions, 49, u"AutoIrisPositions").keepWhenAbsent()),
        record::field(&VideoConfigCameraInfo::WhiteLEDDwellTime, 39, u"WhiteLEDDwellTime"),
        record::field(&VideoConfigCameraInfo::WhiteLEDOnOff, 40, u"WhiteLEDOnOff"),
        setup::unsetWhenMarked(record::row(&VideoConfigCameraInfo::RefocusMode, 43, u"RefocusMode").absentAs(255)),
        setup::unsetWhenMarked(record::row(&VideoConfigCameraInfo::DayNightSwitchLevel, 44, u"DayNightSwitchLevel").absentAs(127)),
        setup::unsetWhenMarked(record::row(&VideoConfigCameraInfo::NightDaySwitchLevel, 45, u"NightDaySwitchLevel").absentAs(127)),
        record::field(&VideoConfigCameraInfo::SensorFrameRate, 46, u"SensorFrameRate"),
        record::field(&VideoConfigCameraInfo::LowerGainLimit, 47, u"LowerGainLimit"),
        record::field(&VideoConfigCameraInfo::UpperGainLimit, 48, u"UpperGainLimit"),
        setup::unsetWhenMarked(record::row(&VideoConfigCameraInfo::AutoAdjust, 50, u"AutoAdjust").absentAs(255)),
        setup::unsetWhenMarked(record::row(&VideoConfigCameraInfo::SensorMode, 51, u"SensorMode").absentAs(255)),
        setup::unsetWhenMarked(record::row(&VideoConfigCameraInfo::SmartIrPlusMode, 52, u"SmartIrPlusMode").absentAs(255)),
        setup::unsetWhenMarked(record::row(&VideoConfigCameraInfo::SmartIrPlusAutoSensitivity, 53, u"SmartIrPlusAutoSensitivity").absentAs(255)),
        setup::unsetWhenMarked(record::row(&VideoConfigCameraInfo::DayVideoMode, 54, u"DayVideoMode").absentAs(255)),
        setup::unsetWhenMarked(record::row(&VideoConfigCameraInfo::DaySharpenessCompensation, 55, u"DaySharpenessCompensation").absentAs(255)),
        setup::unsetWhenMarked(record::row(&VideoConfigCameraInfo::DayBrightnessCompensation, 56, u"DayBrightnessCompensation").absentAs(255)),
        setup::unsetWhenMarked(record::row(&VideoConfigCameraInfo::DaySaturationCompensation, 57, u"DaySaturationCompensation").absentAs(255)),
        setup::unsetWhenMarked(record::row(&VideoConfigCameraInfo::DayGammaCompensation, 58, u"DayGammaCompensation").absentAs(255)),
        setup::unsetWhenMarked(record::row(&VideoConfigCameraInfo::NightVideoMode, 59, u"NightVideoMode").absentAs(255)),
        setup::unsetWhenMarked(record::row(&VideoConfigCameraInfo::NightSharpenessCompensation, 60, u"NightSharpenessCompensation").absentAs(255)),
        setup::unsetWhenMarked(record::row(&VideoConfigCameraInfo::NightBrightnessCompensation, 61, u"NightBrightnessCompensation").absentAs(255)),
        setup::unsetWhenMarked(record::row(&VideoConfigCameraInfo::NightGammaCompensation, 62, u"NightGammaCompensation").absentAs(255)),
        record::row(&VideoConfigCameraInfo::DnSwitchAlgorithm, 63, u"DnSwitchAlgorithm").absentAs(255),
        record::row(&VideoConfigCameraInfo::IrisControlLevel, 64, u"IrisControlLevel").absentAs(65535),
        record::row(&VideoConfigCameraInfo::FastFocusSearch, 65, u"FastFocusSearch").absentAs(-1),
        record::row(&VideoConfigCameraInfo::ExternalIrLed, 66, u"ExternalIrLed").absentAs(255),
        record::row(&VideoConfigCameraInfo::WDRLevel, 67, u"WDRLevel").absentAs(32767),
    };
};

// Nothing of its own to store: an empty group.
class VideoConfigWebcasting : public Q7Object {};

// The lists indexed by camera, each read on its own, so they may differ in length.
class VideoConfigCamera : public setup::TableRecord<VideoConfigCamera> {
public:
    // Resizes all three lists; new elements are default ones.
    void setCameraCount(size_t count);

    std::vector<VideoConfigCameraInfo> CameraInfo = std::vector<VideoConfigCameraInfo>(1);
    std::vector<VideoConfigFishEyeInfo> FishEyeInfo;
    std::vector<VideoConfigOSDInfo> OSDInfo;

    static constexpr auto fields = std::tuple{
        setup::list(&VideoConfigCamera::CameraInfo, 1, u"CameraInfo"),
        setup::list(&VideoConfigCamera::FishEyeInfo, 2, u"FishEyeInfo"),
        setup::list(&VideoConfigCamera::OSDInfo, 3, u"OSDInfo"),
    };
};

class VideoConfig : public Q7Object, public BaseConfig {
public:
    // One sub-category: its id, which is also its key, and its item name. A whole member is
    // read in place; a single-camera item stands for the first element of the list form
    // `listId`, is written only when that list has an element (in a tree archive only when
    // `inTree`), and is read only where the list form is absent, replacing the list. A list
    // form may carry its single-camera item `leading` in front of it in binary archives.
    struct SubCategory {
        uint8_t id;
        const char16_t* name;
        Q7Object* (*member)(VideoConfig&);
        // For a single-camera item: reads it into a new element that replaces its list.
        bool (*readAlone)(Q7Archive&, VideoConfig&, const SubCategory&);
        uint8_t listId;
        bool inTree;
        uint8_t leading;
    };

    VideoConfig() : BaseConfig(3) {}

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    VideoConfigCamera Camera;
    VideoConfigWebcasting WebCasting;
    VideoConfigMat Mat;
    VideoConfigPrivacyMask PrivacyMask;
    VideoConfigPtz Ptz;
    VideoConfigStreaming Streaming;
    VideoConfigStreaming RecorderStreaming;

    static const std::array<SubCategory, 10> subCategoryTable;
};

}  // namespace Morv
