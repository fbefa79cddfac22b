/*
 * Holds the behaviour that audit records share: their initial state, the reading of a stored class
 * path, and the texts shown for them. The category and type texts come from looking up path codes
 * in two tables of string ids, while names come from callbacks in a process-wide resolver, with
 * the stored names as fallback. The virtual texts and repeat checks here are defaults for the
 * classes below to override.
 */
#include "auditlog/AuditLog.h"

#include "Q7Foundation/Q7Singleton.h"
#include "Q7Foundation/Q7Stream.h"
#include "ui/ProductIdentity.h"
#include "ui/StringTable.h"

namespace Morv {

// The base receives the two static readers, through which shared pointers to records are read
// back. The path starts empty; each AuditLogLevel constructor then appends its code, outermost
// level first. secondTime copies time, so time must stay declared before it.
AuditLog::AuditLog(uint32_t code_)
    : gr1::enable_std_shared_ptr_container_archive<AuditLog>(&AuditLog::readShared, &AuditLog::readSharedFromStream),
      code(code_),
      primaryGuid(MORVGUID::nullGuid()),
      userGuid(MORVGUID::nullGuid()),
      time(Q7Time::fromPacked(Q7Time::invalidValue, Q7Time::invalidAddedValue)),
      secondTime(time) {}

AuditLog::AuditLog(const AuditLog& other) = default;

AuditLog::~AuditLog() = default;

Q7Object* AuditLog::clone() const { return new AuditLog(*this); }

std::vector<uint32_t> AuditLog::storedPath(Q7Archive& archive) {
    std::vector<uint32_t> path;
    if (!archive.itemInfo(1)) return path;
    // The archive refuses a count that its data cannot hold before anything is sized.
    path.resize(archive.readArrayCount(1));
    // A stored path of length zero skips the read, since data() of an empty vector may be null.
    if (!path.empty()) archive.readArray(1, path.data(), 0, static_cast<uint32_t>(path.size()));
    return path;
}

// ---- Texts ----

Q7String AuditLog::text(int32_t id) { return Q7String(currentStringTable[id]); }

Q7String AuditLog::withCommentTail(const Q7String& base) const {
    Q7String result = base;
    // An empty base stays empty, so a comment is not shown without a text before it.
    if (!result.isEmpty() && !comment.isEmpty()) result.appendFormat(u" - %@", &comment);
    return result;
}

Q7String AuditLog::guidNameOr(const MORVGUID& guid, const Q7String& fallback) {
    Q7String name = guidName(guid);
    return name.isEmpty() ? fallback : name;
}

void AuditLog::appendIndentedLine(Q7String& list, const Q7String& line) {
    if (!list.isEmpty()) list.append(u"\n");
    list.append(u"    ");
    list.append(line);
}

namespace {

struct CodeText {
    uint32_t code;
    int32_t textId;
};

constexpr CodeText categoryTexts[] = {
    {101000, 4132}, {201000, 4133}, {202000, 4147}, {203000, 4149}, {204000, 7152}, {301000, 4184},
    {302000, 4195}, {303000, 4163}, {304000, 4162}, {305000, 5374}, {306000, 4185}, {307000, 5941},
};

constexpr CodeText typeTexts[] = {
    {101100, 4170}, {201100, 4134}, {201200, 4144}, {201300, 4145}, {201400, 5370}, {201500, 5383},
    {201600, 7249}, {202100, 4148}, {203100, 4150}, {203200, 4151}, {203300, 4154}, {203400, 4158},
    {203500, 4913}, {204100, 7153}, {204200, 7158}, {301100, 4186}, {301200, 4211}, {301300, 4187},
    {301400, 4188}, {301500, 4189}, {301600, 4190}, {301700, 4191}, {301800, 4197}, {301900, 4198},
    {302100, 4199}, {302200, 4200}, {302300, 4201}, {303100, 4204}, {303200, 5741}, {304100, 4203},
    {304200, 4202}, {305100, 4196}, {306100, 5739}, {306200, 5748}, {306300, 5799}, {307100, 5942},
};

template <size_t N>
Q7String textOfPathElement(const std::vector<uint32_t>& path, size_t index, const CodeText (&table)[N]) {
    // A path with 201000 at index 1 and 201200 at index 2 gives category text 4133 and type text
    // 4144. A path too short for the index, as in a plain AuditLog, or a code without a row gives
    // an empty text, so a new class code needs its row in the tables.
    if (path.size() <= index) return Q7String();
    for (const CodeText& row : table)
        if (row.code == path[index]) return Q7String(currentStringTable[row.textId]);
    return Q7String();
}

constexpr uint32_t brandGroupWithoutSuffixes = 7;

}  // namespace

Q7String AuditLog::categoryText() const { return textOfPathElement(typePath, 1, categoryTexts); }

Q7String AuditLog::typeText() const { return textOfPathElement(typePath, 2, typeTexts); }

Q7String AuditLog::resolvedNameText() const { return guidName(primaryGuid); }

Q7String AuditLog::nameText() const {
    Q7String result;
    const AuditLogNameResolver& resolver = AuditLogNameResolver::instance();
    if (resolver.primary) {
        // The stored name is the one kept in the record, the current one is what the resolver
        // returns now. Stored "old" and current "new" give "old(new)"; equal names appear once,
        // and if one is empty the other stands alone.
        const Q7String current = resolver.primary(userGuid);
        if (userName.isEmpty() || userName == current) result = current;
        else if (current.isEmpty()) result = userName;
        else result.format(u"%@(%@)", &userName, &current);
    } else {
        result = userName;
    }
    // The address is appended even when no name was found, which leaves just the address in
    // brackets.
    if (!userAddress.isEmpty() && productIdentity.productType != brandGroupWithoutSuffixes)
        result.appendFormat(u"(%@)", &userAddress);
    return result;
}

Q7String AuditLog::targetText() const { return Q7String(); }

Q7String AuditLog::detailText() const { return detail; }

MORVGUID AuditLog::targetGuid() const { return MORVGUID::nullGuid(); }

// By default no record repeats another; isRepeatable below answers in the same way.
bool AuditLog::isRepeatOf(const AuditLog&) const { return false; }

bool AuditLog::isRepeatable() const { return false; }

// ---- Name resolver ----

namespace {

AuditLogNameResolver& createResolver() {
    // Constructed on the first call and kept until the program exits, so references to it stay
    // valid in between.
    static AuditLogNameResolver resolver;
    return resolver;
}

Q7LazySingleton<AuditLogNameResolver> resolverSingleton(&createResolver);

}  // namespace

AuditLogNameResolver& AuditLogNameResolver::instance() {
    static Q7SingletonCache<AuditLogNameResolver> cache;
    return cache(resolverSingleton);
}

Q7String AuditLog::guidName(const MORVGUID& guid) {
    const AuditLogNameResolver& resolver = AuditLogNameResolver::instance();
    // Calling an empty std::function throws, hence the test. The empty name returned instead makes
    // guidNameOr use its fallback.
    return resolver.primary ? resolver.primary(guid) : Q7String();
}

Q7String AuditLog::guidNamePreferred(const MORVGUID& guid) {
    const AuditLogNameResolver& resolver = AuditLogNameResolver::instance();
    // The secondary callback's answer is final: an empty name from it does not lead to the
    // primary.
    if (resolver.secondary) return resolver.secondary(guid);
    return resolver.primary(guid);  // std::bad_function_call when neither is set
}

}  // namespace Morv
