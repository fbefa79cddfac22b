// How an application describes one of its tables: the CREATE text, a four-part version,
// indices, extra statements and the rules of its migration.
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7String.h"

namespace Morv {

// Compared by the text of the four numbers in decimal without separators, not numerically:
// 1.9.0.0 ("1900") counts as newer than 1.10.0.0 ("11000").
struct TableVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t reserve1 = 0;
    uint8_t reserve2 = 0;

    Q7String text() const;
    bool isNotNewerThan(const TableVersion& other) const;
};

class TableDefinition {
public:
    // The name of the table that records every table's version.
    static constexpr const char16_t* versionTable = u"TB_TABLE_VERSION";

    // The third piece of createSql split at blanks and "(", without any "'"; cached.
    Q7String tableName() const;
    // "CREATE INDEX IDX_<table>_<name> ON <table> (<columns>);" for each blank-separated entry
    // of indexColumns, "," in the name part turned into "_"; joined without separator.
    Q7String makeCreateIndexQueries() const;
    // The version row's statements. Texts go in as literals quoted for the engine
    // (backslashEscapes for MariaDB); a text without quotes or backslashes stands as it is.
    Q7String makeInsertVersionQuery(bool backslashEscapes = false) const;
    Q7String makeUpdateVersionQuery(bool backslashEscapes = false) const;
    // Same four numbers and the same description.
    bool isSameVersion(const TableDefinition& other) const;
    // The version's text is less than the other's; descriptions play no part.
    bool isOlderThan(const TableDefinition& other) const;

    TableVersion version;
    // Stored in the DECRIPTION column of the version table.
    Q7String description;
    // The CREATE TABLE statement, ending with ");".
    Q7String createSql;
    // Blank-separated index definitions; "A,B" is one compound index.
    Q7String indexColumns;
    bool keepDataOnMigration = false;
    // Run after the table and its indices were created, also after a migration.
    Q7String extraSql;
    // Rows are copied only when this is not newer than the stored version.
    TableVersion keepDataFromVersion;
    // Carried with the definition; nothing here reads it.
    Q7String reserved;
    // When set, the row copy of a migration uses it ("%@" stands for the old table).
    Q7String copySelectFormat;
    mutable Q7String cachedTableName;
};

}  // namespace Morv
