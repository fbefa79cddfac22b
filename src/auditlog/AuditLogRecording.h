// Three small branches of the service family: instant recordings started and stopped and
// recording schedules set and deleted; the suite's services registered, unregistered, online
// and offline; the analytics engine of a device changed or updated.
#pragma once

#include "auditlog/AuditLogService.h"

namespace Morv {

// Leaf codes: 303101 instant recording started, 303102 stopped.
class AuditLogServiceRecording : public AuditLogLevel<AuditLogServiceRecording, AuditLogService, 303000> {
public:
    using AuditLogLevel::AuditLogLevel;
    // "first(second)-(text)", the punctuation standing also around empty parts.
    Q7String targetText() const override;
    Q7String detailText() const override;

    const MORVGUID& recording1() const { return recordingGuid1; }
    const MORVGUID& recording2() const { return recordingGuid2; }
    const Q7String& recordRecordingText() const { return recordingText; }
    void setRecording(const MORVGUID& first, const MORVGUID& second, const Q7String& text) {
        recordingGuid1 = first, recordingGuid2 = second, recordingText = text;
    }

protected:
    MORVGUID recordingGuid1 = MORVGUID::nullGuid();
    MORVGUID recordingGuid2 = MORVGUID::nullGuid();
    Q7String recordingText;

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogServiceRecording::recordingGuid1, 1, u""),
        record::field(&AuditLogServiceRecording::recordingGuid2, 2, u""),
        record::field(&AuditLogServiceRecording::recordingText, 3, u""),
    };
};

class AuditLogServiceRecordingInstant
    : public AuditLogLevel<AuditLogServiceRecordingInstant, AuditLogServiceRecording, 303100> {
public:
    using AuditLogLevel::AuditLogLevel;
};

// Leaf codes: 303201 schedule set, 303202 schedule deleted. It names no target.
class AuditLogServiceRecordingSchedule
    : public AuditLogLevel<AuditLogServiceRecordingSchedule, AuditLogServiceRecording, 303200> {
public:
    using AuditLogLevel::AuditLogLevel;
    Q7String targetText() const override { return AuditLog::targetText(); }
    Q7String detailText() const override;
};

// A service of the suite, by its GUID and the name it had when the record was made.
class AuditLogServiceService : public AuditLogLevel<AuditLogServiceService, AuditLogService, 304000> {
public:
    using AuditLogLevel::AuditLogLevel;
    // The service's current name, with the stored name in parentheses.
    Q7String targetText() const override;

    const MORVGUID& service() const { return serviceGuid; }
    const Q7String& recordServiceName() const { return serviceName; }
    void setService(const MORVGUID& guid, const Q7String& name) { serviceGuid = guid, serviceName = name; }

protected:
    MORVGUID serviceGuid = MORVGUID::nullGuid();
    Q7String serviceName;

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogServiceService::serviceGuid, 1, u""),
        record::field(&AuditLogServiceService::serviceName, 2, u""),
    };
};

// Leaf codes: 304101 registered, 304102 unregistered; the text names the kind of service,
// which its GUID's level carries in bits 8 to 15.
class AuditLogServiceServiceRegister
    : public AuditLogLevel<AuditLogServiceServiceRegister, AuditLogServiceService, 304100> {
public:
    using AuditLogLevel::AuditLogLevel;
    Q7String detailText() const override;
};

// Leaf codes: 304201 online, 304202 offline.
class AuditLogServiceServiceStatus
    : public AuditLogLevel<AuditLogServiceServiceStatus, AuditLogServiceService, 304200> {
public:
    using AuditLogLevel::AuditLogLevel;
    Q7String detailText() const override;
};

class AuditLogServiceVideoAnalytics
    : public AuditLogLevel<AuditLogServiceVideoAnalytics, AuditLogService, 307000> {
public:
    using AuditLogLevel::AuditLogLevel;
    Q7String targetText() const override { return guidName(analyticsGuid); }

    const MORVGUID& analytics() const { return analyticsGuid; }
    void setAnalyticsGuid(const MORVGUID& value) { analyticsGuid = value; }

protected:
    MORVGUID analyticsGuid = MORVGUID::nullGuid();

public:
    static constexpr auto fields = std::tuple{record::field(&AuditLogServiceVideoAnalytics::analyticsGuid, 1, u"")};
};

// Leaf codes: 307101 engine changed, 307102 engine updated.
class AuditLogServiceVideoAnalyticsEngine
    : public AuditLogLevel<AuditLogServiceVideoAnalyticsEngine, AuditLogServiceVideoAnalytics, 307100> {
public:
    using AuditLogLevel::AuditLogLevel;
    // "what [old] -> [new]".
    Q7String detailText() const override;

    const Q7String& recordOldEngine() const { return oldEngine; }
    const Q7String& recordNewEngine() const { return newEngine; }
    void setEngines(const Q7String& before, const Q7String& after) { oldEngine = before, newEngine = after; }

protected:
    Q7String oldEngine;
    Q7String newEngine;

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogServiceVideoAnalyticsEngine::oldEngine, 1, u""),
        record::field(&AuditLogServiceVideoAnalyticsEngine::newEngine, 2, u""),
    };
};

}  // namespace Morv
