// The names of the administration extra settings' larger sections, declared before the settings
// themselves so that each section can be defined in its own header and then held by value.
#pragma once

namespace Morv {

class AdminExtraSetupSections {
public:
    class SystemNotification;
    class NotificationDeprecated;
    class IAMSetting;
};

}  // namespace Morv
