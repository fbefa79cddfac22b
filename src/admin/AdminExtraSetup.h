// The block of settings the administration service keeps beside its configuration set. Its
// larger sections are classes of their own, each defined in its own header.
#pragma once

namespace Morv {

class AdminExtraSetup {
public:
    class SystemNotification;
    class NotificationDeprecated;
    class IAMSetting;
};

}  // namespace Morv
