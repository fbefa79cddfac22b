/*
 * Spells out the fixed texts as arrays of UTF-16 literals and builds one constant table from each
 * array. The arrays are private to this source; other code reaches the words through the four
 * tables at the end.
 */
#include "admin/ProtocolWords.h"

namespace Morv {

namespace {

const char16_t* const httpTexts[] = {
    u" ",
    u"\r\n\r\n",
    u"\r\n",
    u",",
    u"=",
    u":",
    u";",
    u"--",
    u"boundary=",
    u"Content-Length",
    u"Content-Type",
    u"x-rtsp-tunnelled",
    u"/onvif/device_service",
};

// January first, so a month numbered 1 to 12 has its text at month - 1: March, 3, is at index 2.
const char16_t* const monthTexts[] = {
    u"Jan",
    u"Feb",
    u"Mar",
    u"Apr",
    u"May",
    u"Jun",
    u"Jul",
    u"Aug",
    u"Sep",
    u"Oct",
    u"Nov",
    u"Dec",
};

// Sunday first.
const char16_t* const dayTexts[] = {
    u"SUN",
    u"MON",
    u"TUE",
    u"WED",
    u"THU",
    u"FRI",
    u"SAT",
};

const char16_t* const configurationChangeTexts[] = {
    u"Q7_APP_SETUP_CONFIGURATIONSET_CHANGED",
    u"Q7_APP_SETUP_CONFIGURATIONSET_CHANGE_IPMODE",
    u"Q7_APP_SETUP_CONFIGURATIONSET_FACTORY_RESET",
    u"Q7_APP_SETUP_UPDATE_HOTSETUP",
    u"history",
    u"tempKey",
};

}  // namespace

const Q7StringConstants httpWords(httpTexts);
const Q7StringConstants monthAbbreviations(monthTexts);
const Q7StringConstants dayAbbreviations(dayTexts);
const Q7StringConstants configurationChangeNames(configurationChangeTexts);

}  // namespace Morv
