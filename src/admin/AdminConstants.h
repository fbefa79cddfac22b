// The administration settings' process-wide constants, made before the program starts and
// destroyed at exit: the colours the settings offer, the names of the built-in user groups and
// of the client kinds, and the default identity-provider record.
#pragma once

#include <cstddef>

#include "Q7Foundation/Q7Color.h"
#include "Q7Foundation/Q7Singleton.h"
#include "admin/IAMSetting.h"

namespace Morv {

// Index of each colour in adminColors.
enum AdminColor : size_t {
    colorBlack,
    colorWhite,
    colorGray,
    colorRed,
    colorYellow,
    colorGreen,
    colorBlue,
    colorRose,
    colorBrown,
    adminColorCount
};
extern const Q7RgbColor adminColors[adminColorCount];

extern const Q7ConstString administratorsGroupName;
extern const Q7ConstString middleLevelAdministratorsGroupName;
extern const Q7ConstString lowLevelAdministratorsGroupName;

extern const Q7ConstString acuClientKind;
extern const Q7ConstString cmsClientKind;

// No provider selected, and a shared holder of no provider's settings.
extern const AdminExtraSetupSections::IAMSetting defaultIdentityProviderSetting;
extern const AdminExtraSetupSections::IAMSetting::SettingPtr emptyIdentityProviderSetting;

}  // namespace Morv
