// Rebuilding a stored record as the most specific class its path names: one table of classes
// per family; a path naming no class of the family gives nothing.
#include <string>
#include <type_traits>

#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"
#include "auditlog/AuditLogAccessRight.h"
#include "auditlog/AuditLogAction.h"
#include "auditlog/AuditLogClient.h"
#include "auditlog/AuditLogExport.h"
#include "auditlog/AuditLogGeneral.h"
#include "auditlog/AuditLogLive.h"
#include "auditlog/AuditLogPlay.h"
#include "auditlog/AuditLogRecording.h"
#include "auditlog/AuditLogService.h"
#include "ui/gr1/trace.h"

namespace Morv {

namespace {

typedef std::shared_ptr<AuditLog> (*Creator)(uint32_t code);

// The classes whose leaf code is their class code take no code.
template <typename T>
std::shared_ptr<AuditLog> create(uint32_t code) {
    if constexpr (std::is_constructible_v<T, uint32_t>) return std::make_shared<T>(code);
    else return std::make_shared<T>();
}

struct ClassEntry {
    uint32_t classCode;
    Creator creator;
    uint32_t argument;  // the code the class is built with
};

template <typename T>
constexpr ClassEntry entry() {
    return {T::classCode, &create<T>, T::classCode};
}

const ClassEntry serviceClasses[] = {
    entry<AuditLogService>(),
    entry<AuditLogServiceSetup>(),
    entry<AuditLogServiceSetupDevice>(),
    entry<AuditLogServiceSetupDeviceGroup>(),
    entry<AuditLogServiceSetupLayout>(),
    entry<AuditLogServiceSetupLayoutSeq>(),
    entry<AuditLogServiceSetupCameraSeq>(),
    entry<AuditLogServiceSetupMap>(),
    entry<AuditLogServiceSetupBrowser>(),
    entry<AuditLogServiceSetupUserGroup>(),
    entry<AuditLogServiceSetupUser>(),
    entry<AuditLogServiceSetupBackup>(),
    entry<AuditLogServiceSetupStorage>(),
    entry<AuditLogServiceSetupSystem>(),
    entry<AuditLogServiceAccessRight>(),
    entry<AuditLogServiceAccessRightDevice>(),
    entry<AuditLogServiceAccessRightAuth>(),
    entry<AuditLogServiceAccessRightAddress>(),
    entry<AuditLogServiceRecording>(),
    entry<AuditLogServiceRecordingInstant>(),
    entry<AuditLogServiceRecordingSchedule>(),
    entry<AuditLogServiceService>(),
    entry<AuditLogServiceServiceRegister>(),
    entry<AuditLogServiceServiceStatus>(),
    entry<AuditLogServiceAction>(),
    entry<AuditLogServiceActionAck>(),
    entry<AuditLogServiceVideoAnalytics>(),
    entry<AuditLogServiceVideoAnalyticsEngine>(),
    // The group code of backup, storage and system setup has no class of its own.
    {306000, &create<AuditLogServiceSetup>, AuditLogServiceSetup::classCode},
};

const ClassEntry generalClasses[] = {
    entry<AuditLogGeneral>(),
    entry<AuditLogGeneralSession>(),
    entry<AuditLogGeneralSessionLogin>(),
};

const ClassEntry clientClasses[] = {
    entry<AuditLogClient>(),
    entry<AuditLogClientLive>(),
    entry<AuditLogClientLivePTZ>(),
    entry<AuditLogClientLiveAlarmOut>(),
    entry<AuditLogClientLiveColorControl>(),
    entry<AuditLogClientLiveAudio>(),
    entry<AuditLogClientLiveConnective>(),
    entry<AuditLogClientLiveActionPane>(),
    entry<AuditLogClientEvent>(),
    entry<AuditLogClientEventAction>(),
    entry<AuditLogClientPlay>(),
    entry<AuditLogClientPlayPlayback>(),
    entry<AuditLogClientPlayEventSearch>(),
    entry<AuditLogClientPlayExport>(),
    entry<AuditLogClientPlayBookmark>(),
    entry<AuditLogClientPlayConnective>(),
    entry<AuditLogClientExport>(),
    entry<AuditLogClientExportImage>(),
    entry<AuditLogClientExportImageStill>(),
    entry<AuditLogClientExportImageScreen>(),
    entry<AuditLogClientExportLog>(),
};

template <size_t N>
std::shared_ptr<AuditLog> build(const std::vector<uint32_t>& path, const ClassEntry (&classes)[N]) {
    for (auto element = path.rbegin(); element != path.rend(); ++element)
        for (const ClassEntry& c : classes)
            if (c.classCode == *element) return c.creator(c.argument);
    return nullptr;
}

constexpr uint32_t generalFamily = 100000;
constexpr uint32_t clientFamily = 200000;
constexpr uint32_t serviceFamily = 300000;

// The record a stored path and code call for; a path without a family code known here, or an
// empty one, gives a plain record with the stored code.
std::shared_ptr<AuditLog> recordFor(const std::vector<uint32_t>& path, uint32_t code) {
    if (!path.empty()) {
        if (path[0] == generalFamily) return AuditLog::alGenernal(path);
        if (path[0] == clientFamily) return AuditLog::alClient(path);
        if (path[0] == serviceFamily) return AuditLog::alService(path);
    }
    return std::make_shared<AuditLog>(code);
}

}  // namespace

std::shared_ptr<AuditLog> AuditLog::alGenernal(const std::vector<uint32_t>& path) {
    return build(path, generalClasses);
}

std::shared_ptr<AuditLog> AuditLog::alClient(const std::vector<uint32_t>& path) { return build(path, clientClasses); }

std::shared_ptr<AuditLog> AuditLog::alService(const std::vector<uint32_t>& path) {
    return build(path, serviceClasses);
}

std::shared_ptr<AuditLog> AuditLog::readShared(Q7Archive& archive, uint8_t key) {
    const size_t depth = archive.path().size();
    // Nothing stored under the key, or a group too damaged to look into, is no record.
    try {
        if (!archive.itemInfo(key)) return nullptr;
    } catch (...) {
        archive.pathOutTo(depth);
        return nullptr;
    }
    std::vector<uint32_t> path;
    uint32_t code = 0;
    try {
        archive.pathInto(key);
        try {
            path = storedPath(archive);
        } catch (...) {
            // A damaged path names no class: the plain record below fails to read it and
            // is marked as such.
            path.clear();
        }
        archive.read(2, code);
    } catch (...) {
        // A damaged code or record group: the record of the path fails to read and is marked.
    }
    archive.pathOutTo(depth);

    std::shared_ptr<AuditLog> record = recordFor(path, code);
    if (!record) return record;
    try {
        archive.readObject(key, *record);
    } catch (...) {
        // Readers of the table get what could be read, marked, rather than nothing; the
        // archive is taken back to the caller's group for its later items.
        archive.pathOutTo(depth);
        Q7String note(u"read:failed");
        for (size_t i = 0; i < path.size(); ++i)
            note.appendFormat(i == 0 ? u".lines=%d" : u"/%d", static_cast<int32_t>(path[i]));
        record->setComment(note);
        gr1::trace(2, u"AuditLog.%S\n", note.toStdString().c_str());
    }
    return record;
}

std::shared_ptr<AuditLog> AuditLog::readSharedFromStream(Q7Stream& stream) {
    const uint32_t start = stream.position();
    const uint32_t count = record::readStreamCount(stream, 4, u"AuditLog::readSharedFromStream");
    std::vector<uint32_t> path(count);
    for (uint32_t& element : path) element = static_cast<uint32_t>(stream.readInt32());
    const uint32_t code = static_cast<uint32_t>(stream.readInt32());
    stream.seek(start);
    std::shared_ptr<AuditLog> record = recordFor(path, code);
    if (record) record->read(stream);
    return record;
}

}  // namespace Morv
