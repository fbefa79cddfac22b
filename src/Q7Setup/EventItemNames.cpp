/*
 * Defines the run-time strings for the shared item names, each built from the itemText constant
 * that the compile-time field tables also use, so both spellings stay the same.
 */
#include "Q7Setup/EventItemNames.h"

namespace Morv::itemName {

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be private to this file. A new name therefore needs its text,
// its extern declaration and its definition here.
const Q7String Use(itemText::Use);
const Q7String Action(itemText::Action);
const Q7String IgnoreInterval(itemText::IgnoreInterval);
const Q7String UseIgnoreTime(itemText::UseIgnoreTime);
const Q7String IgnoreTimeBegin(itemText::IgnoreTimeBegin);
const Q7String IgnoreTimeEnd(itemText::IgnoreTimeEnd);
const Q7String DayTimeBegin(itemText::DayTimeBegin);
const Q7String DayTimeEnd(itemText::DayTimeEnd);
const Q7String GridSizeX(itemText::GridSizeX);
const Q7String GridSizeY(itemText::GridSizeY);
const Q7String ImageSizeX(itemText::ImageSizeX);
const Q7String ImageSizeY(itemText::ImageSizeY);
const Q7String SensitivityDay(itemText::SensitivityDay);
const Q7String SensitivityNight(itemText::SensitivityNight);
const Q7String MinBlockDay(itemText::MinBlockDay);
const Q7String MinBlockNight(itemText::MinBlockNight);
const Q7String ActivationTime(itemText::ActivationTime);
const Q7String BeginTime(itemText::BeginTime);
const Q7String EndTime(itemText::EndTime);
const Q7String PortDevice(itemText::PortDevice);
const Q7String BackgroundSubtraction(itemText::BackgroundSubtraction);
const Q7String Confidence(itemText::Confidence);
const Q7String TimeOut(itemText::TimeOut);
const Q7String TriggerEvent(itemText::TriggerEvent);

}  // namespace Morv::itemName
