/*
 * Turns search options and records into SQL text for the log tables, which a caller's Query object
 * then carries to the database. TeskQueryMaker holds the statements that need no dialect and
 * answers false for the searches; the SQLite maker overrides those and builds a WHERE text piece
 * by piece before placing it in the statement. Times pass through logTimeValue on the way into an
 * insert or a bound, so both sides use one number format. The factory at the end makes and owns
 * the makers, and hands the same one out again for a matching request.
 */
#include "Quarnel/TeskQueryMaker.h"

#include "Q7Foundation/Q7Assert.h"
#include "Q7Foundation/Q7Stream.h"
#include "Quarnel/EncryptionArchive.h"
#include "auditlog/AuditLog.h"

namespace Morv {

// A const pointer at namespace scope would be private to this source; the extern declarations in
// the header are what make these names visible elsewhere, so the header has to stay included
// above.
const char16_t* const tableEventLog = u"TB_EVENT_LOG";
const char16_t* const tableSystemLog = u"TB_SYSTEM_LOG";
const char16_t* const tableActionAckLog = u"TB_ACTION_ACK_LOG";
const char16_t* const tableAuditLog = u"TB_AUDIT_LOG";

namespace {

// Adds a part to a condition text, after " AND " when the text holds something already.
void join(Q7String& conditions, const Q7String& part) {
    if (!conditions.isEmpty()) conditions.append(Q7String(u" AND "));
    conditions.append(part);
}

// A time range from its lower and upper texts, either of which may be missing.
Q7String timeRange(const Q7String& lower, const Q7String& upper) {
    // A lone bound comes back without parentheses, which is enough for one comparison under AND.
    // With both missing the result is the empty upper text, and callers test for that before
    // joining it.
    if (lower.isEmpty()) return upper;
    if (upper.isEmpty()) return lower;
    return withFormat(u"(%@ AND %@)", &lower, &upper);
}

// The format must hold exactly one %llu, which the cast matches. Validity of the time is not
// checked here: callers do it first and pass an empty text for an unset bound.
Q7String timeBound(const char16_t* format, const Q7Time& time) {
    return withFormat(format, static_cast<unsigned long long>(logTimeValue(time)));
}

}  // namespace

// The second word is widened before the shift, as a 32-bit value cannot be shifted by 32. With a
// second word of 2 and a first word of 5 the result is 2 * 4294967296 + 5 = 8589934597, so
// comparing two results compares the second words first. The milliseconds are cleared on a copy,
// leaving the caller's time as it was.
uint64_t logTimeValue(const Q7Time& time) {
    Q7Time copy(time);
    copy.setMillisecond(0);
    return (static_cast<uint64_t>(copy.addedValue()) << 32) | copy.value();
}

// ---- TeskQueryMaker ----

TeskQueryMaker::TeskQueryMaker(int32_t dbType) : QueryMaker(dbType) {}

TeskQueryMaker::~TeskQueryMaker() = default;

bool TeskQueryMaker::makeEventLogSearchQuery(const EventLogSearchOption&, Query&) {
    return false;
}

bool TeskQueryMaker::makeSystemLogSearchQuery(const SystemLogSearchOption&, Query&) {
    return false;
}

bool TeskQueryMaker::makeActionAckSearchQuery(const ActionAckSearchOption&, const Q7String&, const Q7String&, Query&) {
    return false;
}

bool TeskQueryMaker::makeMaxActionAckEventKeyQuery(Query&) {
    return false;
}

// Plain SQL without engine-specific parts, so it stands in the base class and the SQLite maker
// inherits it.
bool TeskQueryMaker::makeSelectActionAckByEventKeyQuery(Query& query, int64_t eventKey) {
    query.appendText(
        withFormat(u"SELECT * FROM %S WHERE EVENT_KEY = %lld", tableActionAckLog, static_cast<long long>(eventKey)));
    return true;
}

// The insert names no columns: its nine values must stay in the column order of the audit table.
// The question mark is filled by the blob handed over beside the text.
bool TeskQueryMaker::makeInsertAuditLogQuery(const AuditLog& record, Query& query) {
    int32_t codes[4] = {-1, 0, 0, 0};
    const std::vector<uint32_t>& path = record.path();
    size_t copied = 0;
    for (; copied < path.size() && copied < 3; ++copied) codes[copied] = static_cast<int32_t>(path[copied]);
    // The leaf code goes right behind the copied path. A path of 5, 7 with leaf 9 gives 5, 7, 9,
    // 0; an empty path gives the leaf and three zeros, overwriting the initial -1. Of a path
    // longer than three only the first three codes are kept, so the leaf still fits in the fourth
    // place.
    codes[copied] = static_cast<int32_t>(record.leafCode());
    const unsigned long long time = logTimeValue(record.recordTime());
    const Q7String text =
        withFormat(u"INSERT INTO %S VALUES (NULL, %llu, '%@', '%@', %d, %d, %d, %d, ?);", tableAuditLog, time,
                   &record.primary(), &record.user(), codes[0], codes[1], codes[2], codes[3]);
    query.set(Q7String(text), archiveToBlob(record, 1024));
    return true;
}

QueryValue TeskQueryMaker::archiveToBlob(const Q7Object& record, uint32_t capacity) {
    Q7MemoryStream stream;
    stream.init(capacity, true, 0, false, 0);
    // When the stream did not open with the requested capacity, a second attempt uses 1024.
    if (stream.isOpen())
        stream.reset();
    else
        stream.init(1024, true, 0, false, 0);
    QueryValue value;
    {
        EncryptionDBArchive archive;
        archive.beginWrite(stream);
        archive.writeObject(1, record, u"");
        value = QueryValue(stream.data(), stream.size(), QueryValue::Blob);
    }
    return value;
}

// ---- SQLiteTeskQueryMaker ----

SQLiteTeskQueryMaker::SQLiteTeskQueryMaker() : TeskQueryMaker(0) {}

SQLiteTeskQueryMaker::~SQLiteTeskQueryMaker() = default;

// MAX over an empty table still yields one row, holding NULL, so a reader of the result has to
// expect NULL and not a missing row.
bool SQLiteTeskQueryMaker::makeMaxActionAckEventKeyQuery(Query& query) {
    query.appendText(withFormat(u"SELECT MAX(EVENT_KEY) FROM %S", tableActionAckLog));
    return true;
}

bool SQLiteTeskQueryMaker::makeActionAckSearchQuery(const ActionAckSearchOption& option, const Q7String& sender,
                                                    const Q7String& receiver, Query& query) {
    Q7String statement = withFormat(u"SELECT * FROM %S", tableActionAckLog);
    // The condition for no last key also keeps the text from being empty, which lets every later
    // part start with " AND " unconditionally. Rows come newest key first, so the next page is
    // asked for with the smallest key seen so far.
    Q7String conditions = option.lastKey < 0 ? Q7String(u"(KEY >= 0)")
                                             : withFormat(u"(KEY < %lld)", static_cast<long long>(option.lastKey));
    if (!option.actionEventTypes.empty()) {
        // The codes 3 and 8 give " AND (ACTION_EVENT_TYPE IN (3, 8))".
        conditions.append(Q7String(u" AND (ACTION_EVENT_TYPE IN ("));
        bool first = true;
        for (int32_t code : option.actionEventTypes) {
            conditions.appendFormat(first ? u"%d" : u", %d", code);
            first = false;
        }
        conditions.append(Q7String(u"))"));
    }
    if (option.actionType != 0) conditions.appendFormat(u" AND (ACTION_TYPE = %d)", option.actionType);
    if (option.ackType != 0) conditions.appendFormat(u" AND (ACK_TYPE = %d)", option.ackType);
    // Sender and receiver come from outside: they stand in the statement only as literals.
    if (!sender.isEmpty()) {
        // The format takes the address of the text, so the escaped copy needs a variable that
        // lives through the call.
        const Q7String quoted = literal(sender);
        conditions.appendFormat(u" AND (SENDER = '%@')", &quoted);
    }
    if (!receiver.isEmpty()) {
        const Q7String quoted = literal(receiver);
        conditions.appendFormat(u" AND (RECEIVER = '%@')", &quoted);
    }
    // Null GUIDs are skipped, so the clause is opened by the first real key and not by the set
    // being non-empty. A set holding only the null GUID adds nothing, and the closing parentheses
    // below depend on the same flag.
    bool firstKey = true;
    for (const MORVGUID& key : option.actionSourceKeys) {
        if (key == MORVGUID::nullGuid()) continue;
        conditions.append(Q7String(firstKey ? u" AND (ACTION_SOURCE_KEY IN (" : u""));
        conditions.appendFormat(firstKey ? u"'%@'" : u", '%@'", &key);
        firstKey = false;
    }
    if (!firstKey) conditions.append(Q7String(u"))"));
    const Q7String range = timeRange(option.fromTime.isValid() ? timeBound(u"ACK_TIME >= %llu", option.fromTime) : Q7String(),
                                      option.toTime.isValid() ? timeBound(u"ACK_TIME <= %llu", option.toTime) : Q7String());
    if (!range.isEmpty()) join(conditions, range);
    statement.appendFormat(u" WHERE %@", &conditions);
    // The limit is always written: the option's default of 0 yields no rows, and SQLite reads a
    // negative limit as none.
    statement.appendFormat(u" ORDER BY KEY DESC LIMIT %d", option.requestCount);
    statement.append(Q7String(u";"));
    query.appendText(statement);
    return true;
}

bool SQLiteTeskQueryMaker::makeSystemLogSearchQuery(const SystemLogSearchOption& option, Query& query) {
    Q7String statement = withFormat(u"SELECT * FROM %S", tableSystemLog);
    Q7String conditions;
    if (option.lastKey >= 0) conditions = withFormat(u"(KEY < %lld)", static_cast<long long>(option.lastKey));
    // The unary plus keeps SQLite from using an index on TIME for this term; the value compared
    // stays the same. The GUID terms below do likewise.
    const Q7String range = timeRange(option.fromTime.isValid() ? timeBound(u"+TIME >= %llu", option.fromTime) : Q7String(),
                                      option.toTime.isValid() ? timeBound(u"+TIME <= %llu", option.toTime) : Q7String());
    if (!range.isEmpty()) join(conditions, range);
    if (!option.logIds.empty()) {
        // The log id 2020006 was split off 100043: a search for it finds the older rows too.
        std::set<int32_t> ids = option.logIds;
        if (ids.count(2020006) != 0) ids.insert(100043);
        Q7String list;
        for (int32_t id : ids) list.appendFormat(list.isEmpty() ? u"%d" : u",%d", id);
        join(conditions, withFormat(u"(LOG_ID IN (%@)) ", &list));
    }
    if (!option.guids.empty()) {
        // The alternatives need their own parentheses, since AND binds tighter than OR and the
        // part is joined to the other conditions with AND.
        Q7String part(u"(");
        bool first = true;
        for (const MORVGUID& guid : option.guids) {
            if (!first) part.append(Q7String(u" OR "));
            part.appendFormat(u"+GUID1 = '%@' OR +GUID2 = '%@'", &guid, &guid);
            first = false;
        }
        part.append(Q7String(u") "));
        join(conditions, part);
    }
    if (!conditions.isEmpty()) statement.appendFormat(u" WHERE %@", &conditions);
    if (option.requestCount < 0)
        statement.append(Q7String(u" ORDER BY KEY DESC"));
    else
        statement.appendFormat(u" ORDER BY KEY DESC LIMIT %d", option.requestCount);
    statement.append(Q7String(u";"));
    query.appendText(statement);
    return true;
}

namespace {

// "(COLUMN = v" for the first value, " OR COLUMN = v" for each further one, then ")".
template <typename Range, typename Print>
Q7String anyOf(const Range& values, Print print) {
    // Only for non-empty ranges: the opening parenthesis comes from the print call for the first
    // value, so an empty range would leave a lone ")".
    Q7String part;
    bool first = true;
    for (const auto& value : values) {
        part.append(print(value, first));
        first = false;
    }
    part.append(Q7String(u")"));
    return part;
}

}  // namespace

bool SQLiteTeskQueryMaker::makeEventLogSearchQuery(const EventLogSearchOption& option, Query& query) {
    // Checked before the mode is looked at, so it applies to backup queries too, although they
    // write no limit.
    if (option.requestCount == 0)
        q7AssertionHandler(Q7String(u"option.requestCount() > 0"), Q7String(),
                           Q7String(u"Morv::SQLiteTeskQueryMaker::makeEventLogSearchQuery"),
                           Q7String(u"SQLiteTeskQueryMaker"), 0);
    const unsigned fromSegment = option.from.id;
    const unsigned toSegment = option.to.id;
    const unsigned long long fromTime = logTimeValue(option.from.time);
    const unsigned long long toTime = logTimeValue(option.to.time);
    const int count = static_cast<int>(option.requestCount);

    if (option.mode == 0) {
        Q7String filter;
        // Direction and key go together: -1 with last key 500 asks for keys below 500, any other
        // direction for keys above it. The ORDER BY of the plain search follows the same test, so
        // the rows nearest to the last key come first.
        if (option.lastKey >= 0)
            filter = withFormat(option.direction == -1 ? u"(KEY < %lld)" : u"(KEY > %lld)",
                                static_cast<long long>(option.lastKey));
        if (!option.sourceKeys.empty())
            join(filter, anyOf(option.sourceKeys, [](const MORVGUID& key, bool first) {
                     return withFormat(first ? u"(SOURCE_KEY = '%@'" : u" OR SOURCE_KEY = '%@'", &key);
                 }));
        if (!option.eventTypes.empty())
            join(filter, anyOf(option.eventTypes, [](uint32_t code, bool first) {
                     return withFormat(first ? u"(EVENT_TYPE = %u" : u" OR EVENT_TYPE = %u", code);
                 }));
        if (!option.actionTypes.empty())
            join(filter, anyOf(option.actionTypes, [](uint32_t code, bool first) {
                     return withFormat(first ? u"(ACTION_TYPE = %u" : u" OR ACTION_TYPE = %u", code);
                 }));
        // The second half of a union search keeps only the lower time bound.
        Q7String lowerOnly = filter;
        const Q7String lower = option.from.isValid() ? withFormat(u"SERVER_TIME >= %llu", fromTime) : Q7String();
        const Q7String upper = option.to.isValid() ? withFormat(u"SERVER_TIME <= %llu", toTime) : Q7String();
        const Q7String range = timeRange(lower, upper);
        if (!range.isEmpty()) join(filter, range);
        if (!lower.isEmpty()) join(lowerOnly, lower);

        Q7String statement = withFormat(u"SELECT * FROM %S", tableEventLog);
        if (!option.unionQuery) {
            if (!filter.isEmpty()) statement.appendFormat(u" WHERE %@", &filter);
            statement.append(Q7String(option.direction == -1 ? u" ORDER BY _rowid_ DESC" : u" ORDER BY _rowid_ ASC"));
            statement.appendFormat(u" LIMIT %d", count);
            statement.append(Q7String(u";"));
        } else {
            const bool segment = option.from.id != Q7Spot::noId;
            // Whichever condition comes first brings the WHERE. With segment 4 and a condition X
            // the text is " WHERE SERVER_SEGMENT_ID >= 4 AND X"; without a segment it is " WHERE
            // X"; with neither nothing is added.
            const auto filtered = [&](Q7String& text, const Q7String& conditions) {
                if (segment) text.appendFormat(u" WHERE SERVER_SEGMENT_ID >= %u", fromSegment);
                if (!conditions.isEmpty()) text.appendFormat(segment ? u" AND %@" : u" WHERE %@", &conditions);
            };
            filtered(statement, filter);
            // SQLite applies a LIMIT at the end of a compound select to the whole of it. The inner
            // select in parentheses confines the limit to the second half. UNION also drops rows
            // that both halves return.
            statement.appendFormat(u" UNION SELECT * FROM (SELECT * FROM %S", tableEventLog);
            filtered(statement, lowerOnly);
            statement.appendFormat(u" LIMIT %d)", count);
            statement.append(Q7String(u";"));
        }
        query.appendText(statement);
        return true;
    }
    // Any mode besides 0 and 1 leaves the query untouched and still answers true.
    if (option.mode != 1) return true;

    Q7String rows;
    // Without a last key the backup starts from the two spots, and both must be valid. With one it
    // continues by key, and the start spot is not used.
    if (option.lastKey < 0) {
        if (!option.from.isValid() || !option.to.isValid()) {
            q7AssertionHandler(Q7String(u"false"), Q7String(u"Event Backup Query Error"),
                               Q7String(u"Morv::SQLiteTeskQueryMaker::makeEventLogSearchQuery"),
                               Q7String(u"SQLiteTeskQueryMaker"), 0);
        } else if (fromSegment == toSegment) {
            rows = withFormat(u"(SELECT * FROM TB_EVENT_LOG WHERE (SERVER_SEGMENT_ID = %u) AND (SERVER_TIME >= %llu AND "
                              u"SERVER_TIME <= %llu))",
                              fromSegment, fromTime, toTime);
        } else {
            rows = withFormat(u"(SELECT * FROM TB_EVENT_LOG WHERE (SERVER_SEGMENT_ID >= %u AND SERVER_TIME >= %llu) AND "
                              u"(SERVER_SEGMENT_ID <= %u AND SERVER_TIME <= %llu))",
                              fromSegment, fromTime, toSegment, toTime);
        }
    } else {
        // The subquery turns the end spot into a key. With last key 100 and a greatest matching
        // key of 180, the keys 101 to 179 qualify. If no row matches the end spot, MAX is NULL,
        // the comparison is never true and no rows come back.
        rows = withFormat(u"(SELECT * FROM TB_EVENT_LOG WHERE KEY > %lld AND KEY < (SELECT MAX(KEY) FROM TB_EVENT_LOG "
                          u"WHERE SERVER_SEGMENT_ID = %u AND SERVER_TIME <= %llu))",
                          static_cast<long long>(option.lastKey), toSegment, toTime);
    }
    // These alternatives need no parentheses, being the whole WHERE of the outer select; a further
    // condition joined with AND would need them.
    Q7String keys;
    bool first = true;
    for (const MORVGUID& key : option.sourceKeys) {
        keys.appendFormat(first ? u"SOURCE_KEY = '%@'" : u" OR SOURCE_KEY = '%@'", &key);
        first = false;
    }
    query.appendText(withFormat(u"SELECT * FROM %@ WHERE %@ ORDER BY KEY ASC", &rows, &keys));
    return true;
}

// ---- MariaDBTeSKQueryMaker ----

MariaDBTeSKQueryMaker::MariaDBTeSKQueryMaker(const Q7String& schema) : MariaDBQueryMaker(schema) {}

MariaDBTeSKQueryMaker::~MariaDBTeSKQueryMaker() = default;

// ---- TeskQueryMakerFactory ----

TeskQueryMakerFactory::TeskQueryMakerFactory() = default;

// The makers belong to the factory, so pointers from createQueryMaker must not be deleted by their
// receivers or used after this point.
TeskQueryMakerFactory::~TeskQueryMakerFactory() {
    for (QueryMaker* maker : m_makers) delete maker;
}

// A second request for SQLite gets the existing maker whatever the database name, while MariaDB
// requests for schemas "a" and "b" get one maker each. The downcast holds because the makers of
// type 3 in this list are all created below as MariaDBTeSKQueryMaker.
QueryMaker* TeskQueryMakerFactory::createQueryMaker(int32_t dbType, const Q7String& database) {
    if (dbType != 0 && dbType != 3) return nullptr;
    for (QueryMaker* maker : m_makers) {
        if (maker->type() != dbType) continue;
        // A MariaDB maker names its schema in the statements it writes.
        if (dbType == 0 || static_cast<MariaDBQueryMaker*>(maker)->schema == database) return maker;
    }
    // The casts give both branches the common base type the conditional operator needs. The
    // MariaDB maker does not derive from TeskQueryMaker, so a result for type 3 must not be cast
    // to that class to reach the log searches.
    QueryMaker* made = dbType == 0 ? static_cast<QueryMaker*>(new SQLiteTeskQueryMaker)
                                   : static_cast<QueryMaker*>(new MariaDBTeSKQueryMaker(database));
    m_makers.push_back(made);
    return made;
}

}  // namespace Morv
