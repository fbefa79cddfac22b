// Export records of the client family: a user exported a still image, an image of a screen
// (plain, panorama or printed), or a log (to a file or printed).
#pragma once

#include "Q7Foundation/Q7ChannelSet.h"
#include "auditlog/AuditLogClient.h"

namespace Morv {

class AuditLogClientExport : public AuditLogLevel<AuditLogClientExport, AuditLogClient, 204000> {
public:
    using AuditLogLevel::AuditLogLevel;
};

class AuditLogClientExportImage : public AuditLogLevel<AuditLogClientExportImage, AuditLogClientExport, 204100> {
public:
    using AuditLogLevel::AuditLogLevel;

    const Q7String& recordFileName() const { return fileName; }
    bool recordToClipboard() const { return toClipboard; }
    void setFile(const Q7String& name, bool clipboard) { fileName = name, toClipboard = clipboard; }

protected:
    Q7String fileName;
    bool toClipboard = false;

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogClientExportImage::fileName, 1, u""),
        record::field(&AuditLogClientExportImage::toClipboard, 2, u""),
    };
};

// A still image taken from a camera's video; its leaf code is its class code.
class AuditLogClientExportImageStill
    : public AuditLogLevel<AuditLogClientExportImageStill, AuditLogClientExportImage, 204101> {
public:
    AuditLogClientExportImageStill() : AuditLogLevel(classCode) {}
    // The summary's name, with the subject's in parentheses.
    Q7String targetText() const override;
    Q7String detailText() const override;
    MORVGUID targetGuid() const override { return subjectGuid; }

    const MORVGUID& subject() const { return subjectGuid; }
    const MORVGUID& summary() const { return summaryGuid; }
    const Q7Spot& spot() const { return stillSpot; }
    void setSubject(const MORVGUID& value) { subjectGuid = value; }
    void setSummary(const MORVGUID& value) { summaryGuid = value; }
    void setSpot(const Q7Spot& value) { stillSpot = value; }

protected:
    MORVGUID subjectGuid = MORVGUID::nullGuid();
    MORVGUID summaryGuid = MORVGUID::nullGuid();
    Q7Spot stillSpot;

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogClientExportImageStill::subjectGuid, 1, u""),
        record::field(&AuditLogClientExportImageStill::summaryGuid, 2, u""),
        record::field(&AuditLogClientExportImageStill::stillSpot, 3, u""),
    };
};

// An image of a screen; `printed` lives only in memory, so a record read back shows the
// exported kind.
class AuditLogClientExportImageScreen
    : public AuditLogLevel<AuditLogClientExportImageScreen, AuditLogClientExportImage, 204102> {
public:
    AuditLogClientExportImageScreen() : AuditLogLevel(classCode) {}
    Q7String detailText() const override;

    const Q7String& recordScreenName() const { return screenName; }
    bool recordPanoramic() const { return panoramic; }
    bool recordPrinted() const { return printed; }
    void setScreen(const Q7String& name, bool isPanoramic, bool isPrinted) {
        screenName = name, panoramic = isPanoramic, printed = isPrinted;
    }

protected:
    Q7String screenName;
    bool panoramic = false;
    bool printed = false;

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogClientExportImageScreen::screenName, 1, u""),
        record::field(&AuditLogClientExportImageScreen::panoramic, 2, u""),
    };
};

// A log written to a file or printed; its leaf code is its class code.
class AuditLogClientExportLog : public AuditLogLevel<AuditLogClientExportLog, AuditLogClientExport, 204200> {
public:
    AuditLogClientExportLog() : AuditLogLevel(classCode) {}
    // Empty without a summary GUID; else the summary's name with the subject's.
    Q7String targetText() const override;
    Q7String detailText() const override;
    MORVGUID targetGuid() const override { return subjectGuid; }

    const Q7String& recordFileName() const { return fileName; }
    const Q7String& recordTitle() const { return title; }
    const MORVGUID& service() const { return serviceGuid; }
    const MORVGUID& subject() const { return subjectGuid; }
    const MORVGUID& summary() const { return summaryGuid; }
    bool recordPrinted() const { return printed; }
    void setLog(const Q7String& name, const Q7String& logTitle, bool isPrinted) {
        fileName = name, title = logTitle, printed = isPrinted;
    }
    void setGuids(const MORVGUID& service, const MORVGUID& subject, const MORVGUID& summary) {
        serviceGuid = service, subjectGuid = subject, summaryGuid = summary;
    }

protected:
    Q7String fileName;
    Q7String title;
    MORVGUID serviceGuid = MORVGUID::nullGuid();
    MORVGUID subjectGuid = MORVGUID::nullGuid();
    MORVGUID summaryGuid = MORVGUID::nullGuid();
    bool printed = false;

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogClientExportLog::fileName, 1, u""),
        record::field(&AuditLogClientExportLog::title, 2, u""),
        record::field(&AuditLogClientExportLog::serviceGuid, 3, u""),
        record::field(&AuditLogClientExportLog::subjectGuid, 4, u""),
        record::field(&AuditLogClientExportLog::summaryGuid, 5, u""),
        record::field(&AuditLogClientExportLog::printed, 6, u""),
    };
};

}  // namespace Morv
