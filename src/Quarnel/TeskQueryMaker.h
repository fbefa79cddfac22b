// The SQL of the suite's log databases: the audit-log insert with the record as a blob, the
// look-ups of acknowledged actions, and the event-log, system-log and action-log searches
// (SQLite). The makers only append to the query they are given; caller texts enter the
// statements as quoted literals.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "Q7Foundation/Q7ChannelSet.h"
#include "Q7Foundation/Q7Guid.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Foundation/Q7Time.h"
#include "Quarnel/QueryMaker.h"

namespace Morv {

class AuditLog;

extern const char16_t* const tableEventLog;      // TB_EVENT_LOG
extern const char16_t* const tableSystemLog;     // TB_SYSTEM_LOG
extern const char16_t* const tableActionAckLog;  // TB_ACTION_ACK_LOG
extern const char16_t* const tableAuditLog;      // TB_AUDIT_LOG

struct EventLogSearchOption {
    std::vector<MORVGUID> sourceKeys;
    Q7Spot from;
    Q7Spot to;
    bool unionQuery = false;
    // -1 searches towards older rows.
    int32_t direction = -1;
    // The key of the last row already seen; negative for none.
    int64_t lastKey = -1;
    uint32_t requestCount = 0;
    // 0 a search, 1 a backup query.
    int32_t mode = 0;
    std::vector<uint32_t> eventTypes;
    std::vector<uint32_t> actionTypes;
};

struct SystemLogSearchOption {
    Q7Time fromTime = Q7Time::fromPacked(Q7Time::invalidValue, Q7Time::invalidAddedValue);
    Q7Time toTime = Q7Time::fromPacked(Q7Time::invalidValue, Q7Time::invalidAddedValue);
    std::set<int32_t> logIds;
    std::set<MORVGUID> guids;
    int64_t lastKey = -1;
    // Negative for no limit.
    int32_t requestCount = -1;
};

struct ActionAckSearchOption {
    Q7Time fromTime = Q7Time::fromPacked(Q7Time::invalidValue, Q7Time::invalidAddedValue);
    Q7Time toTime = Q7Time::fromPacked(Q7Time::invalidValue, Q7Time::invalidAddedValue);
    int32_t requestCount = 0;
    int64_t lastKey = -1;
    // 0 for any.
    int32_t actionType = 0;
    int32_t ackType = 0;
    std::set<int32_t> actionEventTypes;
    std::set<MORVGUID> actionSourceKeys;
};

// A time as the log tables store it: the packed value with its milliseconds cleared, the first
// word in the low 32 bits and the second word above them.
uint64_t logTimeValue(const Q7Time& time);

class TeskQueryMaker : public QueryMaker {
public:
    explicit TeskQueryMaker(int32_t dbType);
    ~TeskQueryMaker() override;

    // False here; the engine's maker fills them.
    virtual bool makeEventLogSearchQuery(const EventLogSearchOption& option, Query& query);
    virtual bool makeSystemLogSearchQuery(const SystemLogSearchOption& option, Query& query);
    virtual bool makeActionAckSearchQuery(const ActionAckSearchOption& option, const Q7String& sender,
                                          const Q7String& receiver, Query& query);
    virtual bool makeMaxActionAckEventKeyQuery(Query& query);
    virtual bool makeSelectActionAckByEventKeyQuery(Query& query, int64_t eventKey);

    // Sets the query to the insert of the record into the audit table, the record as its blob.
    bool makeInsertAuditLogQuery(const AuditLog& record, Query& query);

    // The record written into an EncryptionDBArchive over a memory stream of that initial
    // capacity, as one blob value.
    static QueryValue archiveToBlob(const Q7Object& record, uint32_t capacity);
};

class SQLiteTeskQueryMaker : public TeskQueryMaker {
public:
    SQLiteTeskQueryMaker();
    ~SQLiteTeskQueryMaker() override;

    bool makeEventLogSearchQuery(const EventLogSearchOption& option, Query& query) override;
    bool makeSystemLogSearchQuery(const SystemLogSearchOption& option, Query& query) override;
    bool makeActionAckSearchQuery(const ActionAckSearchOption& option, const Q7String& sender,
                                  const Q7String& receiver, Query& query) override;
    bool makeMaxActionAckEventKeyQuery(Query& query) override;
};

// The MariaDB dialect of the log databases: the library's own statements only.
class MariaDBTeSKQueryMaker : public MariaDBQueryMaker {
public:
    explicit MariaDBTeSKQueryMaker(const Q7String& schema);
    ~MariaDBTeSKQueryMaker() override;
};

// Holds the query makers of a log-database manager: one for SQLite databases and one for each
// MariaDB schema, so that no database ever gets another engine's dialect.
class TeskQueryMakerFactory : public QueryMakerFactory {
public:
    TeskQueryMakerFactory();
    ~TeskQueryMakerFactory() override;
    // 0 SQLite, 3 MariaDB (the database name as its schema); null for any other type.
    QueryMaker* createQueryMaker(int32_t dbType, const Q7String& database) override;

private:
    std::vector<QueryMaker*> m_makers;
};

}  // namespace Morv
