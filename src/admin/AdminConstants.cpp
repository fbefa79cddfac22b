/*
 * Defines the shared administration constants; the colour rows stand in AdminColor's order, so
 * colorRed (3) picks {255, 0, 0, 255}.
 */
#include "admin/AdminConstants.h"

namespace Morv {

// Red, green, blue, alpha; every one opaque.
const Q7RgbColor adminColors[adminColorCount] = {
    {0, 0, 0, 255},
    {255, 255, 255, 255},
    {128, 128, 128, 255},
    {255, 0, 0, 255},
    {255, 255, 0, 255},
    {0, 255, 0, 255},
    {0, 0, 255, 255},
    {255, 0, 102, 255},
    {165, 42, 42, 255},
};

// With constinit these need no run-time initialiser, so other files' initialisers may read them in
// whatever order they run.
constinit const Q7ConstString administratorsGroupName(u"Administrators");
constinit const Q7ConstString middleLevelAdministratorsGroupName(u"Middle Level Administrators");
constinit const Q7ConstString lowLevelAdministratorsGroupName(u"Low Level Administrators");

constinit const Q7ConstString acuClientKind(u"ACU");
constinit const Q7ConstString cmsClientKind(u"CMS");

// Not constinit: another file's initialiser cannot count on these being constructed yet.
const AdminExtraSetupSections::IAMSetting defaultIdentityProviderSetting;
const AdminExtraSetupSections::IAMSetting::SettingPtr emptyIdentityProviderSetting;

}  // namespace Morv
