// The display category of a configuration set: the general texts shown on the display and the
// date-and-time item, each placed with a font size and colour. Everything is stored whatever
// sub-category list is bound. How positions, sizes and the date format are read is up to the
// programs that draw the display.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7Color.h"
#include "Q7Foundation/Q7Record.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/NetworkRows.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

// Where an item is placed and its font; the font is opaque black until set.
class DisplayConfigItemInfo : public setup::TableRecord<DisplayConfigItemInfo> {
public:
    float PosX = 0.0f;
    float PosY = 0.0f;
    uint32_t FontSize = 0;
    Q7RgbColor FontColor{0, 0, 0, 255};

    static constexpr auto fields = std::tuple{
        record::field(&DisplayConfigItemInfo::PosX, 1, u"PosX"),
        record::field(&DisplayConfigItemInfo::PosY, 2, u"PosY"),
        record::field(&DisplayConfigItemInfo::FontSize, 3, u"FontSize"),
        record::field(&DisplayConfigItemInfo::FontColor, 4, u"FontColor"),
    };
};

// One text on the display.
class DisplayConfigItemText : public setup::TableRecord<DisplayConfigItemText> {
public:
    bool Enable = false;
    Q7String Text;
    DisplayConfigItemInfo ItemInfo;

    static constexpr auto fields = std::tuple{
        record::field(&DisplayConfigItemText::Enable, 1, u"Enable"),
        record::field(&DisplayConfigItemText::Text, 2, u"Text"),
        record::field(&DisplayConfigItemText::ItemInfo, 3, u"ItemInfo"),
    };
};

class DisplayConfigItemDateTime : public setup::TableRecord<DisplayConfigItemDateTime> {
public:
    bool Enable = false;
    bool ShowDayOfWeek = false;
    Q7String DateTimeFormat;
    DisplayConfigItemInfo ItemInfo;

    static constexpr auto fields = std::tuple{
        record::field(&DisplayConfigItemDateTime::Enable, 1, u"Enable"),
        record::field(&DisplayConfigItemDateTime::ShowDayOfWeek, 2, u"ShowDayOfWeek"),
        record::field(&DisplayConfigItemDateTime::DateTimeFormat, 3, u"DateTimeFormat"),
        record::field(&DisplayConfigItemDateTime::ItemInfo, 4, u"ItemInfo"),
    };
};

class DisplayConfig : public setup::TableRecord<DisplayConfig>, public BaseConfig {
public:
    std::vector<DisplayConfigItemText> GeneralTexts;
    DisplayConfigItemDateTime DateTime;

    static constexpr auto fields = std::tuple{
        setup::list(&DisplayConfig::GeneralTexts, 1, u"GeneralTexts"),
        record::field(&DisplayConfig::DateTime, 2, u"DateTime"),
    };
};

}  // namespace Morv
