/*
 * Builds the display texts of the play records. The target text is shared by the kinds and lists
 * owner, subject and items as an indented tree. Each kind's detail starts from a heading, mostly
 * chosen by leaf code, and adds the stored values that are present. The connection kind also wraps
 * the inherited archiving so that an exception ends there instead of reaching the caller.
 */
#include "auditlog/AuditLogPlay.h"

#include "auditlog/AuditLogCodeTexts.h"
#include "auditlog/AuditLogTextTables.h"

namespace Morv {

namespace {

// GUID kinds whose items are named by the resolver's preferred names: 3 in bits 16 to 23 or
// 15 in bits 24 to 31 of the subject's level.
bool itemsByPreferredName(uint32_t subjectLevel) {
    // Either byte is enough and the other bits are ignored: 0x00030000 matches by the first test,
    // 0x0F000000 by the second.
    return ((subjectLevel >> 16) & 0xFF) == 3 || ((subjectLevel >> 24) & 0xFF) == 15;
}

constexpr AuditLogCodeText searchTexts[] = {{203202, 4153}, {203203, 4958}};
constexpr int32_t eventSearchText = 4152;

constexpr AuditLogCodeText exportTexts[] = {{203301, 4155}, {203302, 4156}, {203303, 4157}};
constexpr int32_t clipCopyText = 4155;

constexpr AuditLogCodeText bookmarkTexts[] = {{230401, 4159}, {230402, 4159}, {230403, 4161}};
constexpr int32_t bookmarkText = 4158;

constexpr AuditLogCodeText connectionTexts[] = {{203501, 4914}, {203502, 4915}, {203503, 4916}};
constexpr uint32_t playbackLogin = 203501;
constexpr uint32_t playbackLogout = 203503;
// A result of 1 is a plain end without a reason.
constexpr int32_t resultWithoutReason = 1;

}  // namespace

Q7String AuditLogClientPlay::targetText() const {
    Q7String result;
    Q7String indent;
    const auto appendLine = [&](const Q7String& name) {
        result.append(u"\n");
        result.append(indent);
        result.append(name);
    };
    result.append(guidName(ownerGuid));
    // A record about the owner itself has the same GUID twice and names it once.
    if (subjectGuid != ownerGuid) {
        const Q7String subject = guidName(subjectGuid);
        if (!subject.isEmpty()) {
            if (result.isEmpty()) {
                result = subject;
            } else {
                // The lambda holds the indent by reference, so it must grow before the line is
                // added. With owner and subject both named, the subject gets four blanks and the
                // items eight; if only one of them is named, the items get four.
                indent.append(u"    ");
                appendLine(subject);
            }
        }
    }
    if (items.empty()) return result;
    // Without any callback there are no names to prefer, and a text request must not fail.
    const AuditLogNameResolver& resolver = AuditLogNameResolver::instance();
    const bool preferred = itemsByPreferredName(subjectGuid.level()) && (resolver.primary || resolver.secondary);
    bool first = true;
    for (const MORVGUID& item : items) {
        const Q7String name = preferred ? guidNamePreferred(item) : guidName(item);
        if (name.isEmpty()) continue;
        // Deepened once, at the first item that has a name, so the items stay on one level and
        // unnamed ones leave no gap.
        if (first) indent.append(u"    ");
        first = false;
        appendLine(name);
    }
    return result;
}

Q7String AuditLogClientPlayPlayback::detailText() const {
    return Q7String().format(u"%S %S", text(4150).c_str(), dateTimeText(playbackSpot.time).c_str());
}

Q7String AuditLogClientPlayEventSearch::detailText() const {
    Q7String result = text(textIdOf(code, searchTexts, eventSearchText));
    const Q7String begin = dateTimeText(searchScope.begin.time);
    const Q7String end = dateTimeText(searchScope.end.time);
    appendDetailLine(result, Q7String().format(u"%S~%S", begin.c_str(), end.c_str()));
    return result;
}

Q7String AuditLogClientPlayExport::detailText() const {
    Q7String range;
    // An image shows only the scope's begin. Code 203304 leaves the range empty, which drops its
    // line below; the remaining codes, 203305 among them, show begin and end.
    if (code == 203303) {
        range = dateTimeText(exportScope.begin.time);
    } else if (code != 203304) {
        const Q7String begin = dateTimeText(exportScope.begin.time);
        const Q7String end = dateTimeText(exportScope.end.time);
        range.format(u"%S~%S", begin.c_str(), end.c_str());
    }
    Q7String result;
    if (code == 203304 || code == 203305) {
        result = text(clipCopyText);
        result.appendFormat(u"[%S]", text(code == 203304 ? 400 : 161).c_str());
    } else {
        // An unlisted code gets no heading, yet the lines below are still added.
        const int32_t id = textIdOf(code, exportTexts);
        if (id >= 0) result = text(id);
    }
    if (!range.isEmpty()) appendDetailLine(result, range);
    if (!fileName.isEmpty()) appendLabelledLine(result, fileNameLabel, fileName);
    if (channels.count() != 0) {
        Q7String line;
        for (int32_t channel : channels) {
            // The empty line marks the first channel, which brings the label: channels 2 and 5, in
            // that order, give the label, then " : 2, 5".
            if (line.isEmpty()) line.format(u"%S : %d", text(4646).c_str(), channel);
            else line.appendFormat(u", %d", channel);
        }
        appendDetailLine(result, line);
    }
    if (!validation.isEmpty()) appendDetailLine(result, Q7String().format(u"%S : %@", text(3258).c_str(), &validation));
    return result;
}

Q7String AuditLogClientPlayBookmark::detailText() const {
    Q7String result = text(textIdOf(code, bookmarkTexts, bookmarkText));
    if (!bookmarkName.isEmpty()) appendLabelledLine(result, 252, bookmarkName);
    // A bookmark whose time is not valid gets no time line.
    if (bookmarkSpot.time.isValid()) appendLabelledLine(result, recordedTimeLabel, dateTimeText(bookmarkSpot.time));
    return result;
}

void AuditLogClientPlayConnective::archive(Q7Archive& archive) const {
    // Taken before the inherited call, which may throw with deeper groups still open; going back
    // to this depth lets the caller carry on in the group it was in.
    const size_t depth = archive.path().size();
    try {
        AuditLogClientPlayKind::archive(archive);
    } catch (...) {
        archive.pathOutTo(depth);
    }
}

void AuditLogClientPlayConnective::unarchive(Q7Archive& archive) {
    const size_t depth = archive.path().size();
    try {
        AuditLogClientPlayKind::unarchive(archive);
    } catch (...) {
        // A damaged or missing level keeps the fields it did not reach.
        archive.pathOutTo(depth);
    }
}

Q7String AuditLogClientPlayConnective::detailText() const {
    const int32_t id = textIdOf(code, connectionTexts);
    Q7String detail = id >= 0 ? text(id) : Q7String();
    // A log-in never shows a reason. Code 203502 or 203503 with result 1 shows none either, while
    // any other result, 0 included, is looked up.
    if (code != playbackLogin && result != resultWithoutReason) {
        const Q7String reason = text(disconnectReasonTextId(result));
        if (!reason.isEmpty()) appendDetailLine(detail, reason);
    }
    // The stored message is shown for log-ins and failed log-ins but left out for a log-out, even
    // when one is stored.
    if (code != playbackLogout && !message.isEmpty()) {
        detail.append(u"\n");
        detail.append(message);
    }
    return detail;
}

}  // namespace Morv
