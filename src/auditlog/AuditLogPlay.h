// Play records of the client family: what a user did with recorded video (playback from a
// point in time, event, text-in and ANPR searches, clip, video and image exports, bookmarks,
// playback connections). Each names the site (owner), the camera (subject) and further
// objects of the action.
#pragma once

#include "Q7Foundation/Q7ChannelSet.h"
#include "auditlog/AuditLogClient.h"
#include "auditlog/AuditLogLists.h"

namespace Morv {

class AuditLogClientPlay : public AuditLogLevel<AuditLogClientPlay, AuditLogClient, 203000> {
public:
    using AuditLogLevel::AuditLogLevel;
    // The owner on the first line, the subject under it and the items under that, each level
    // indented by four more blanks; names the resolver does not give are left out.
    Q7String targetText() const override;

    const MORVGUID& owner() const { return ownerGuid; }
    const MORVGUID& subject() const { return subjectGuid; }
    const std::vector<MORVGUID>& recordItems() const { return items; }
    const Q7ChannelSet& recordChannels() const { return channels; }
    void setOwner(const MORVGUID& value) { ownerGuid = value; }
    void setSubject(const MORVGUID& value) { subjectGuid = value; }
    void setItems(const std::vector<MORVGUID>& value) { items = value; }
    void setChannels(const Q7ChannelSet& value) { channels = value; }

protected:
    MORVGUID ownerGuid = MORVGUID::nullGuid();
    MORVGUID subjectGuid = MORVGUID::nullGuid();
    std::vector<MORVGUID> items;
    Q7ChannelSet channels;

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogClientPlay::ownerGuid, 1, u""),
        record::field(&AuditLogClientPlay::subjectGuid, 2, u""),
        auditList(&AuditLogClientPlay::items, 3),
        record::field(&AuditLogClientPlay::channels, 4, u""),
    };
};

// A level below the play record: its records concern the subject.
template <typename Self, uint32_t ClassCode>
class AuditLogClientPlayKind : public AuditLogLevel<Self, AuditLogClientPlay, ClassCode> {
public:
    using AuditLogLevel<Self, AuditLogClientPlay, ClassCode>::AuditLogLevel;
    MORVGUID targetGuid() const override { return this->subjectGuid; }
};

class AuditLogClientPlayPlayback : public AuditLogClientPlayKind<AuditLogClientPlayPlayback, 203100> {
public:
    using AuditLogClientPlayKind::AuditLogClientPlayKind;
    Q7String detailText() const override;

    const Q7Spot& spot() const { return playbackSpot; }
    int32_t value() const { return playbackValue; }
    void setPlayback(const Q7Spot& spot, int32_t value) { playbackSpot = spot, playbackValue = value; }

protected:
    Q7Spot playbackSpot;
    int32_t playbackValue = 0;

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogClientPlayPlayback::playbackSpot, 1, u""),
        record::field(&AuditLogClientPlayPlayback::playbackValue, 2, u""),
    };
};

// Leaf codes: 203202 text-in search, 203203 ANPR search, any other an event search.
class AuditLogClientPlayEventSearch : public AuditLogClientPlayKind<AuditLogClientPlayEventSearch, 203200> {
public:
    using AuditLogClientPlayKind::AuditLogClientPlayKind;
    Q7String detailText() const override;

    const Q7Scope& scope() const { return searchScope; }
    const Q7ChannelSet& recordSearchChannels() const { return searchChannels; }
    void setSearch(const Q7Scope& scope, const Q7ChannelSet& searched) { searchScope = scope, searchChannels = searched; }

protected:
    Q7Scope searchScope;
    Q7ChannelSet searchChannels;

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogClientPlayEventSearch::searchScope, 1, u""),
        record::field(&AuditLogClientPlayEventSearch::searchChannels, 2, u""),
    };
};

// Leaf codes: 203301 clip copy, 203302 video, 203303 image, 203304 and 203305 clip copy
// started and ended.
class AuditLogClientPlayExport : public AuditLogClientPlayKind<AuditLogClientPlayExport, 203300> {
public:
    using AuditLogClientPlayKind::AuditLogClientPlayKind;
    Q7String detailText() const override;

    const Q7Scope& scope() const { return exportScope; }
    const Q7String& recordFileName() const { return fileName; }
    const Q7String& recordValidation() const { return validation; }
    void setExport(const Q7Scope& scope, const Q7String& file, const Q7String& validationText) {
        exportScope = scope, fileName = file, validation = validationText;
    }

protected:
    Q7Scope exportScope;
    Q7String fileName;
    Q7String validation;

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogClientPlayExport::exportScope, 1, u""),
        record::field(&AuditLogClientPlayExport::fileName, 2, u""),
        record::field(&AuditLogClientPlayExport::validation, 3, u""),
    };
};

// Leaf codes as the clients store them: 230401 and 230402 bookmark added, 230403 deleted.
class AuditLogClientPlayBookmark : public AuditLogClientPlayKind<AuditLogClientPlayBookmark, 203400> {
public:
    using AuditLogClientPlayKind::AuditLogClientPlayKind;
    Q7String detailText() const override;

    const Q7String& recordBookmarkName() const { return bookmarkName; }
    const Q7Spot& spot() const { return bookmarkSpot; }
    void setBookmark(const Q7String& name, const Q7Spot& spot) { bookmarkName = name, bookmarkSpot = spot; }

protected:
    Q7String bookmarkName;
    Q7Spot bookmarkSpot;

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogClientPlayBookmark::bookmarkName, 1, u""),
        record::field(&AuditLogClientPlayBookmark::bookmarkSpot, 2, u""),
    };
};

// Leaf codes: 203501 login, 203502 login failed, 203503 logout. Its keyed forms never fail:
// what could not be written or read is left out, and the archive is back in the record's
// own group afterwards.
class AuditLogClientPlayConnective : public AuditLogClientPlayKind<AuditLogClientPlayConnective, 203500> {
public:
    using AuditLogClientPlayKind::AuditLogClientPlayKind;
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    Q7String detailText() const override;

    const Q7String& recordMessage() const { return message; }
    int32_t recordResult() const { return result; }
    void setConnection(const Q7String& text, int32_t value) { message = text, result = value; }

protected:
    Q7String message;
    int32_t result = 0;

public:
    static constexpr auto fields = std::tuple{
        record::field(&AuditLogClientPlayConnective::message, 1, u""),
        record::field(&AuditLogClientPlayConnective::result, 2, u""),
    };
};

}  // namespace Morv
