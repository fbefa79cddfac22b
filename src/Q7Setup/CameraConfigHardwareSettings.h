// The hardware settings of a camera: its video inputs, a table of hardware values by value
// type, its LED units with their colours and blink timing, and the heater. The camera record
// stores them as its sub-record 3.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7Color.h"
#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Setup/NetworkRows.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

class CameraConfigHardwareSettings : public setup::TableRecord<CameraConfigHardwareSettings> {
public:
    // Hardware values by value type, ascending; what the types mean is the device's business.
    using ValueTable = std::map<uint16_t, uint16_t>;

    // One video input. Its value table is replaced only by a stored table whose two halves
    // agree; otherwise it stays as it was.
    class VideoInput : public setup::TableRecord<VideoInput> {
    public:
        ValueTable Values;
        uint8_t Type = 0;
        uint8_t Mode = 0;
        uint16_t Width = 0;
        uint16_t Height = 0;
        uint8_t FrameRate = 0;

        static constexpr auto fields = std::tuple{
            setup::numberMap(&VideoInput::Values, 1, u"ValueType", 2, u"Value")
                .emptyInTree()
                .keptWhenAHalfIsMissing()
                .keptWhenTheCountsDiffer(),
            record::field(&VideoInput::Type, 3, u"Type"),
            record::field(&VideoInput::Mode, 4, u"Mode"),
            record::field(&VideoInput::Width, 5, u"Width"),
            record::field(&VideoInput::Height, 6, u"Height"),
            record::field(&VideoInput::FrameRate, 7, u"FrameRate"),
        };
    };

    // One LED unit. The colours by LED type are stored only when there are any; reading
    // replaces them, and a type stored twice keeps its first colour.
    class LedUnit : public setup::TableRecord<LedUnit> {
    public:
        static Q7RgbColor opaqueBlack() { return Q7RgbColor(0, 0, 0, 255); }

        uint8_t UseType = 0;
        float AutoOffTime = 0.0f;
        Q7RgbColor Color = opaqueBlack();
        float BlinkDwellTime = 0.0f;
        float BlinkInterval = 0.0f;
        std::map<uint16_t, Q7RgbColor> Colors;

        static constexpr auto fields = std::tuple{
            record::field(&LedUnit::UseType, 1, u"UseType"),
            record::field(&LedUnit::AutoOffTime, 2, u"AutoOffTime"),
            record::field(&LedUnit::Color, 3, u"Color"),
            record::field(&LedUnit::BlinkDwellTime, 4, u"BlinkDwellTime"),
            record::field(&LedUnit::BlinkInterval, 5, u"BlinkInterval"),
            setup::numberMap(&LedUnit::Colors, 6, u"Types", 7, u"Values").firstKept().valuesStartAs(&opaqueBlack),
        };
    };

    // Reading starts from no inputs, no values and no LED units, and a stored record without
    // a heater setting reads as 255.
    std::vector<VideoInput> VideoInputs;
    ValueTable Values;
    std::vector<LedUnit> LedUnits;
    uint8_t Heater = 0;

    static constexpr auto fields = std::tuple{
        setup::freshList(&CameraConfigHardwareSettings::VideoInputs, 1, u"VideoInput"),
        setup::numberMap(&CameraConfigHardwareSettings::Values, 2, u"ValueType", 3, u"Value").emptyInTree(),
        setup::freshList(&CameraConfigHardwareSettings::LedUnits, 4, u"LedUnits"),
        record::row(&CameraConfigHardwareSettings::Heater, 5, u"Heater").absentAs(255),
    };
};

}  // namespace Morv
