// The audit-log record: one action of a user or of the system, classified by the chain of
// class codes of its class (typePath) and by its leaf code, with two GUIDs, two times and
// five texts. It stores itself as keyed items (the audit table's blob) and as a flat stream,
// and renders its texts in the current user-interface language.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7ArchiveOptional.h"
#include "Q7Foundation/Q7Guid.h"
#include "Q7Foundation/Q7RecordMoreRules.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Foundation/Q7Time.h"
#include "ui/gr1/shared_ptr_container_archive.h"

namespace Morv {

class AuditLog : public record::RecordOf<AuditLog>, public gr1::enable_std_shared_ptr_container_archive<AuditLog> {
public:
    // The record's own level; every class below adds one and keeps its items in group 5 + depth.
    static constexpr int depth = 0;

    explicit AuditLog(uint32_t code);
    AuditLog(const AuditLog& other);
    AuditLog& operator=(const AuditLog&) = delete;
    ~AuditLog() override;

    Q7Object* clone() const override;

    virtual Q7String categoryText() const;
    virtual Q7String typeText() const;
    virtual Q7String resolvedNameText() const;
    virtual Q7String nameText() const;
    virtual Q7String targetText() const;
    virtual Q7String detailText() const;
    virtual MORVGUID targetGuid() const;
    virtual bool isRepeatOf(const AuditLog& other) const;
    virtual bool isRepeatable() const;

    // The current name of a GUID from the name resolver's primary callback; empty without one.
    static Q7String guidName(const MORVGUID& guid);
    // The secondary callback's name when that is set, else the primary's; std::bad_function_call
    // when neither is set.
    static Q7String guidNamePreferred(const MORVGUID& guid);
    // The current name of a GUID, else the stored fallback name.
    static Q7String guidNameOr(const MORVGUID& guid, const Q7String& fallback);

    // The most specific class of the family that the path names, from its last code towards
    // the first; empty when none matches.
    static std::shared_ptr<AuditLog> alGenernal(const std::vector<uint32_t>& path);
    static std::shared_ptr<AuditLog> alClient(const std::vector<uint32_t>& path);
    static std::shared_ptr<AuditLog> alService(const std::vector<uint32_t>& path);
    // The record stored under the key of the archive's current group, of its class. A record
    // that fails to read, or whose stored path is damaged, comes back with what it holds and
    // "read:failed..." as its comment; nothing stored under the key gives an empty pointer.
    // The archive is left in the group it was in.
    static std::shared_ptr<AuditLog> readShared(Q7Archive& archive, uint8_t key);
    // The record that starts at the stream's position, of its class; failures pass on.
    static std::shared_ptr<AuditLog> readSharedFromStream(Q7Stream& stream);

    const std::vector<uint32_t>& path() const { return typePath; }
    uint32_t leafCode() const { return code; }
    uint16_t recordRevision() const { return revision; }
    int64_t number() const { return recordNumber; }
    const MORVGUID& primary() const { return primaryGuid; }
    const MORVGUID& user() const { return userGuid; }
    const Q7Time& recordTime() const { return time; }
    const Q7Time& recordSecondTime() const { return secondTime; }
    const Q7String& recordComment() const { return comment; }
    const Q7String& recordNote() const { return note; }
    const Q7String& recordUserName() const { return userName; }
    const Q7String& recordUserAddress() const { return userAddress; }
    const Q7String& recordDetail() const { return detail; }

    void setNumber(int64_t value) { recordNumber = value; }
    void setPrimaryGuid(const MORVGUID& value) { primaryGuid = value; }
    void setUserGuid(const MORVGUID& value) { userGuid = value; }
    void setTime(const Q7Time& value) { time = value; }
    void setSecondTime(const Q7Time& value) { secondTime = value; }
    void setComment(const Q7String& value) { comment = value; }
    void setNote(const Q7String& value) { note = value; }
    void setUserName(const Q7String& value) { userName = value; }
    void setUserAddress(const Q7String& value) { userAddress = value; }
    void setDetail(const Q7String& value) { detail = value; }

protected:
    // The path stored at key 1 of the archive's current group; empty when absent.
    static std::vector<uint32_t> storedPath(Q7Archive& archive);
    // The current language's text of a string-table id.
    static Q7String text(int32_t id);
    // The text with " - " and the comment appended when both are non-empty.
    Q7String withCommentTail(const Q7String& text) const;
    // Appends a line of an indented list: four blanks before it, and a line feed before every
    // line but the first.
    static void appendIndentedLine(Q7String& list, const Q7String& line);

    std::vector<uint32_t> typePath;
    uint32_t code;
    uint16_t revision = 0x0100;
    int64_t recordNumber = -1;
    MORVGUID primaryGuid;
    MORVGUID userGuid;
    Q7Time time;
    Q7Time secondTime;
    Q7String comment;
    Q7String note;
    Q7String userName;
    Q7String userAddress;
    Q7String detail;

public:
    // The type path only when there is one; the values that can be without one (GUIDs, times,
    // texts) in group 5, each only when it has one, and none when its item is absent. The
    // group is always a new one. The stream holds every field in this order.
    static constexpr auto fields = std::tuple{
        record::row(&AuditLog::typePath, 1, u"").whenNotEmpty(),
        record::field(&AuditLog::code, 2, u""),
        record::field(&AuditLog::revision, 3, u""),
        record::field(&AuditLog::recordNumber, 4, u""),
        record::group(5, record::row(&AuditLog::primaryGuid, 1, u"").whenNotEmpty(),
                      record::row(&AuditLog::userGuid, 2, u"").whenNotEmpty(),
                      record::row(&AuditLog::time, 3, u"").whenNotEmpty(),
                      record::row(&AuditLog::secondTime, 4, u"").whenNotEmpty(),
                      record::row(&AuditLog::comment, 5, u"").whenNotEmpty(),
                      record::row(&AuditLog::note, 6, u"").whenNotEmpty(),
                      record::row(&AuditLog::userName, 7, u"").whenNotEmpty(),
                      record::row(&AuditLog::userAddress, 8, u"").whenNotEmpty(),
                      record::row(&AuditLog::detail, 200, u"").whenNotEmpty())
            .appendedAlways(),
    };
};

// One class level below AuditLog: the constructor appends the class code to the path, and the
// stored forms add the class's own fields (its `fields` table, none unless the class declares
// one) after its base's, in the archive as the group 5 + depth, created even when empty.
template <typename Self, typename Base, uint32_t ClassCode>
class AuditLogLevel : public Base {
public:
    static constexpr uint32_t classCode = ClassCode;
    static constexpr int depth = Base::depth + 1;
    static constexpr uint8_t groupKey = static_cast<uint8_t>(5 + depth);
    static constexpr auto fields = std::tuple<>{};

    explicit AuditLogLevel(uint32_t code) : Base(code) { this->typePath.push_back(ClassCode); }
    AuditLogLevel(const AuditLogLevel&) = default;

    Q7Object* clone() const override { return new Self(self()); }

    void archive(Q7Archive& archive) const override {
        Base::archive(archive);
        archive.createGroup(groupKey);
        archive.pathInto(groupKey);
        record::archiveFields(archive, self(), Self::fields);
        archive.pathOut();
    }
    void unarchive(Q7Archive& archive) override {
        Base::unarchive(archive);
        archive.pathInto(groupKey);
        record::unarchiveFields(archive, self(), Self::fields);
        archive.pathOut();
    }
    void write(Q7Stream& stream) const override {
        Base::write(stream);
        record::writeFields(stream, self(), Self::fields);
    }
    void read(Q7Stream& stream) override {
        Base::read(stream);
        record::readFields(stream, self(), Self::fields);
    }

private:
    const Self& self() const { return static_cast<const Self&>(*this); }
    Self& self() { return static_cast<Self&>(*this); }
};

// Two objects a record names, each by its GUID and by the name it had when the record was
// made. A level that carries them lists `pairFields` as its fields.
class AuditLogNamedPair {
public:
    void setFirst(const MORVGUID& guid, const Q7String& name) { firstGuid = guid, firstName = name; }
    void setSecond(const MORVGUID& guid, const Q7String& name) { secondGuid = guid, secondName = name; }
    const MORVGUID& first() const { return firstGuid; }
    const Q7String& recordFirstName() const { return firstName; }
    const MORVGUID& second() const { return secondGuid; }
    const Q7String& recordSecondName() const { return secondName; }

protected:
    // The current names, else the stored ones.
    Q7String firstNameText() const { return AuditLog::guidNameOr(firstGuid, firstName); }
    Q7String secondNameText() const { return AuditLog::guidNameOr(secondGuid, secondName); }

    MORVGUID firstGuid = MORVGUID::nullGuid();
    Q7String firstName;
    MORVGUID secondGuid = MORVGUID::nullGuid();
    Q7String secondName;

public:
    static constexpr auto pairFields = std::tuple{
        record::field(&AuditLogNamedPair::firstGuid, 1, u""),
        record::field(&AuditLogNamedPair::firstName, 2, u""),
        record::field(&AuditLogNamedPair::secondGuid, 3, u""),
        record::field(&AuditLogNamedPair::secondName, 4, u""),
    };
};

// The process-wide holder of the callbacks through which records turn GUIDs into the current
// names of users, devices and channels. A host program sets them; without them every resolved
// name is empty.
class AuditLogNameResolver {
public:
    typedef std::function<Q7String(const MORVGUID&)> NameCallback;

    static AuditLogNameResolver& instance();

    // Kept for the host; no record calls it.
    NameCallback first;
    NameCallback primary;
    NameCallback secondary;
};

}  // namespace Morv
