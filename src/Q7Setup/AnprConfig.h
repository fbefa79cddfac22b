// The number-plate recognition category of a configuration set: the trigger, the capture and
// exposure settings, the strobe, and the recognition settings with their regions of interest
// and the delivery of results to a server. Only the sub-records that the category's bound
// sub-category list names are stored. The record stores the device's codes and units without
// interpreting them.
#pragma once

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Foundation/Q7Shape.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/NetworkRows.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

class AnprConfigTrigger : public setup::TableRecord<AnprConfigTrigger> {
public:
    bool Use = false;
    uint32_t ActiveTime = 0;
    uint32_t InactiveTime = 0;

    static constexpr auto fields = std::tuple{
        record::field(&AnprConfigTrigger::Use, 1, u"Use"),
        record::field(&AnprConfigTrigger::ActiveTime, 2, u"ActiveTime"),
        record::field(&AnprConfigTrigger::InactiveTime, 3, u"InactiveTime"),
    };
};

// A stored strobe without an on-dwell time reads it as -1.
class AnprConfigStrobe : public setup::TableRecord<AnprConfigStrobe> {
public:
    bool Use = false;
    uint8_t Mode = 0;
    int32_t OnDelayTime = 0;
    int32_t OffDelayTime = 0;
    float OnDwellTime = 0.0f;

    static constexpr auto fields = std::tuple{
        record::field(&AnprConfigStrobe::Use, 1, u"Use"),
        record::field(&AnprConfigStrobe::Mode, 4, u"Mode"),
        record::field(&AnprConfigStrobe::OnDelayTime, 2, u"OnDelayTime"),
        record::field(&AnprConfigStrobe::OffDelayTime, 3, u"OffDelayTime"),
        record::row(&AnprConfigStrobe::OnDwellTime, 5, u"OnDwellTime").absentAs(-1),
    };
};

// Capture and exposure. The settings added later read as "not set" (65535, 255) or 0 when a
// stored record lacks them; the others keep their values.
class AnprConfigIdent : public setup::TableRecord<AnprConfigIdent> {
public:
    uint8_t CaptureCount = 0;
    uint8_t ThirdPartyProtocol = 0;
    uint16_t ThirdPartyProtocolPort = 0;
    uint16_t CaptureMode = 65535;
    uint32_t NightShutterSpeed = 0;
    int32_t NightGainLimit = 0;
    uint8_t CapturePeriod = 0;
    uint16_t NightLowerShutterSpeed = 0;
    uint16_t NightUpperShutterSpeed = 0;
    uint16_t NightLowerGainLimit = 0;
    uint16_t NightUpperGainLimit = 0;
    int8_t DayAeTargetGain = 0;
    int8_t NightAeTargetGain = 0;
    uint8_t AeAutoMode = 0;
    uint8_t InstallMode = 0;

    static constexpr auto fields = std::tuple{
        record::field(&AnprConfigIdent::CaptureCount, 1, u"CaptureCount"),
        record::field(&AnprConfigIdent::ThirdPartyProtocol, 2, u"ThirdPartyProtocol"),
        record::field(&AnprConfigIdent::ThirdPartyProtocolPort, 3, u"ThirdPartyProtocolPort"),
        record::row(&AnprConfigIdent::CaptureMode, 4, u"CaptureMode").absentAs(65535),
        record::field(&AnprConfigIdent::NightShutterSpeed, 5, u"NightShutterSpeed"),
        record::field(&AnprConfigIdent::NightGainLimit, 6, u"NightGainLimit"),
        record::row(&AnprConfigIdent::CapturePeriod, 7, u"CapturePeriod"),
        record::row(&AnprConfigIdent::NightLowerShutterSpeed, 8, u"NightLowerShutterSpeed"),
        record::row(&AnprConfigIdent::NightUpperShutterSpeed, 9, u"NightUpperShutterSpeed"),
        record::row(&AnprConfigIdent::NightLowerGainLimit, 10, u"NightLowerGainLimit"),
        record::row(&AnprConfigIdent::NightUpperGainLimit, 11, u"NightUpperGainLimit"),
        record::row(&AnprConfigIdent::DayAeTargetGain, 12, u"DayAeTargetGain"),
        record::row(&AnprConfigIdent::NightAeTargetGain, 13, u"NightAeTargetGain"),
        record::row(&AnprConfigIdent::AeAutoMode, 14, u"AeAutoMode").absentAs(255),
        record::row(&AnprConfigIdent::InstallMode, 15, u"InstallMode").absentAs(255),
    };
};

// Recognition, its regions of interest and where results go. The regions are replaced on
// reading, none when the stored record has none.
class AnprConfigRecognition : public setup::TableRecord<AnprConfigRecognition> {
public:
    int16_t ImgRoll = 0;
    int16_t ImgYaw = 0;
    int16_t ImgPitch = 0;
    uint8_t SensitivityDet = 0;
    uint8_t SensitivityOcr = 0;
    uint8_t DetectLineCount = 0;
    std::vector<Q7Rectangle> RoiRects;
    uint16_t OcrMinWidth = 0;
    uint16_t OcrMinHeight = 0;
    uint8_t OcrMarginWidth = 0;
    uint8_t OcrMarginHeight = 0;
    bool IgnoreDuplicateResult = false;
    uint32_t IgnoreDuplicateTime = 0;
    uint8_t PrevResultWeight = 0;
    uint8_t CurResultWeight = 0;
    bool SendResult = false;
    Q7String ServerIp;
    uint16_t ServerPort = 0;
    uint32_t ResultInfoMask = 0;
    uint8_t RecognitionResultType = 0;
    uint8_t RecognitionType = 255;
    bool TriggerEvent = false;

    static constexpr auto fields = std::tuple{
        record::field(&AnprConfigRecognition::ImgRoll, 1, u"ImgRoll"),
        record::field(&AnprConfigRecognition::ImgYaw, 2, u"ImgYaw"),
        record::field(&AnprConfigRecognition::ImgPitch, 3, u"ImgPitch"),
        record::field(&AnprConfigRecognition::SensitivityDet, 4, u"SensitivityDet"),
        record::field(&AnprConfigRecognition::SensitivityOcr, 5, u"SensitivityOcr"),
        record::field(&AnprConfigRecognition::DetectLineCount, 6, u"DetectLineCount"),
        setup::freshList(&AnprConfigRecognition::RoiRects, 7, u"RoiRects"),
        record::field(&AnprConfigRecognition::OcrMinWidth, 8, u"OcrMinWidth"),
        record::field(&AnprConfigRecognition::OcrMinHeight, 9, u"OcrMinHeight"),
        record::field(&AnprConfigRecognition::OcrMarginWidth, 10, u"OcrMarginWidth"),
        record::field(&AnprConfigRecognition::OcrMarginHeight, 11, u"OcrMarginHeight"),
        record::field(&AnprConfigRecognition::IgnoreDuplicateResult, 12, u"IgnoreDuplicateResult"),
        record::field(&AnprConfigRecognition::IgnoreDuplicateTime, 13, u"IgnoreDuplicateTime"),
        record::field(&AnprConfigRecognition::PrevResultWeight, 14, u"PrevResultWeight"),
        record::field(&AnprConfigRecognition::CurResultWeight, 15, u"CurResultWeight"),
        record::field(&AnprConfigRecognition::SendResult, 16, u"SendResult"),
        record::field(&AnprConfigRecognition::ServerIp, 17, u"ServerIp"),
        record::field(&AnprConfigRecognition::ServerPort, 18, u"ServerPort"),
        record::field(&AnprConfigRecognition::ResultInfoMask, 19, u"ResultInfoMask"),
        record::field(&AnprConfigRecognition::RecognitionResultType, 20, u"RecognitionResultType"),
        record::row(&AnprConfigRecognition::RecognitionType, 21, u"RecognitionType").absentAs(255),
        record::row(&AnprConfigRecognition::TriggerEvent, 22, u"TriggerEvent"),
    };
};

class AnprConfig : public Q7Object, public BaseConfig {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    AnprConfigTrigger Trigger;
    AnprConfigStrobe Strobe;
    AnprConfigIdent Ident;
    AnprConfigRecognition Recognition;

    // The sub-category ids are the items' keys; the record has none for 2 and 4.
    static const std::array<setup::SubRecord<AnprConfig>, 4> subRecords;
};

}  // namespace Morv
