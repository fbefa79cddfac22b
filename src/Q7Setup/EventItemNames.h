// Item names that the event and video-analytics records share, and the setting keys of video
// analytics. The field tables, which are built at compile time, take the texts; the strings are
// made from the same texts before the program starts, for code that names items while it runs.
// Other names are written as literals where they are used.
#pragma once

#include "Q7Foundation/Q7String.h"

namespace Morv {

namespace itemText {
inline constexpr char16_t Use[] = u"Use";
inline constexpr char16_t Action[] = u"Action";
inline constexpr char16_t IgnoreInterval[] = u"IgnoreInterval";
inline constexpr char16_t UseIgnoreTime[] = u"UseIgnoreTime";
inline constexpr char16_t IgnoreTimeBegin[] = u"IgnoreTimeBegin";
inline constexpr char16_t IgnoreTimeEnd[] = u"IgnoreTimeEnd";
inline constexpr char16_t DayTimeBegin[] = u"DayTimeBegin";
inline constexpr char16_t DayTimeEnd[] = u"DayTimeEnd";
inline constexpr char16_t GridSizeX[] = u"GridSizeX";
inline constexpr char16_t GridSizeY[] = u"GridSizeY";
inline constexpr char16_t ImageSizeX[] = u"ImageSizeX";
inline constexpr char16_t ImageSizeY[] = u"ImageSizeY";
inline constexpr char16_t SensitivityDay[] = u"SensitivityDay";
inline constexpr char16_t SensitivityNight[] = u"SensitivityNight";
inline constexpr char16_t MinBlockDay[] = u"MinBlockDay";
inline constexpr char16_t MinBlockNight[] = u"MinBlockNight";
inline constexpr char16_t ActivationTime[] = u"ActivationTime";
inline constexpr char16_t BeginTime[] = u"BeginTime";
inline constexpr char16_t EndTime[] = u"EndTime";
inline constexpr char16_t PortDevice[] = u"PortDevice";
inline constexpr char16_t BackgroundSubtraction[] = u"BackgroundSubtraction";
inline constexpr char16_t Confidence[] = u"Confidence";
inline constexpr char16_t TimeOut[] = u"TimeOut";
inline constexpr char16_t TriggerEvent[] = u"TriggerEvent";
}  // namespace itemText

namespace itemName {
extern const Q7String Use;
extern const Q7String Action;
extern const Q7String IgnoreInterval;
extern const Q7String UseIgnoreTime;
extern const Q7String IgnoreTimeBegin;
extern const Q7String IgnoreTimeEnd;
extern const Q7String DayTimeBegin;
extern const Q7String DayTimeEnd;
extern const Q7String GridSizeX;
extern const Q7String GridSizeY;
extern const Q7String ImageSizeX;
extern const Q7String ImageSizeY;
extern const Q7String SensitivityDay;
extern const Q7String SensitivityNight;
extern const Q7String MinBlockDay;
extern const Q7String MinBlockNight;
extern const Q7String ActivationTime;
extern const Q7String BeginTime;
extern const Q7String EndTime;
extern const Q7String PortDevice;
extern const Q7String BackgroundSubtraction;
extern const Q7String Confidence;
extern const Q7String TimeOut;
extern const Q7String TriggerEvent;
}  // namespace itemName

}  // namespace Morv
