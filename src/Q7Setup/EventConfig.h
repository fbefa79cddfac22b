// The event category of a configuration set: how the product reacts to each kind of event, one
// record per kind. Only the records that the category's bound sub-category list names are
// stored, each at its sub-category number.
#pragma once

#include <array>

#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/EventConfigAnalytics.h"
#include "Q7Setup/EventConfigBasic.h"
#include "Q7Setup/EventConfigGrid.h"
#include "Q7Setup/EventConfigSystem.h"
#include "Q7Setup/RecordStorage.h"

namespace Morv {

class EventConfig : public Q7Object, public BaseConfig {
public:
    EventConfig() : BaseConfig(2) {}

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    EventConfigAlarmIn AlarmIn;
    EventConfigMotion Motion;
    EventConfigVideoLoss VideoLoss;
    EventConfigVideoBlind VideoBlind;
    EventConfigTextIn TextIn;
    EventConfigSystem System;
    EventConfigAudio Audio;
    EventConfigTripZone Tripzone;
    EventConfigTampering Tampering;
    EventConfigNotificationSchedule NotificationSchedule;
    EventConfigFaceDetection FaceDetection;
    EventConfigNetworkFailover NetworkFailover;
    EventConfigVALoss VALoss;
    EventConfigPIR PIR;
    EventConfigAutoTracking AutoTracking;
    EventConfigLineCrossing LineCrossing;
    EventConfigLoitering Loitering;
    EventConfigObjectDetection ObjectDetection;
    EventConfigThirdPartyNotification ThirdPartyNotification;
    EventConfigIntrusion Intrusion;

    // Sub-category number (also the item's key), item name and member.
    static const std::array<setup::SubRecord<EventConfig>, 20> subRecords;
};

}  // namespace Morv
