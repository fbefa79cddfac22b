/*
 * Derives from a table's definition the statements that create its indices and record its version,
 * and compares versions for the migration decision. tableName, read out of createSql, feeds all
 * the statement builders. TableMaker checks the names as plain before it runs these statements,
 * because index and column names go in unquoted.
 */
#include "Quarnel/TableDefinition.h"

#include "Q7Foundation/Q7StringTokenizer.h"
#include "Quarnel/SqlText.h"

namespace Morv {

Q7String TableVersion::text() const {
    return withFormat(u"%u%u%u%u", unsigned{major}, unsigned{minor}, unsigned{reserve1}, unsigned{reserve2});
}

bool TableVersion::isNotNewerThan(const TableVersion& other) const {
    // Equal versions pass, so a table stored at exactly keepDataFromVersion keeps its rows.
    return !(other.text() < text());
}

Q7String TableDefinition::tableName() const {
    // createSql must be set before the first successful call, as later changes to it are not seen.
    // With fewer than three pieces nothing is cached and the next call tries again.
    if (cachedTableName.isEmpty()) {
        Q7StringTokenizer tokenizer(createSql, u" (", true);
        Q7String piece;
        for (int i = 0; i < 3; ++i) {
            if (!tokenizer.nextToken(piece)) return cachedTableName;
        }
        piece.replace(Q7String(u"'"), Q7String(), true);
        cachedTableName = piece;
    }
    return cachedTableName;
}

Q7String TableDefinition::makeCreateIndexQueries() const {
    const Q7String table = tableName();
    Q7String statements;
    Q7StringTokenizer tokenizer(indexColumns, u" ", true);
    Q7String piece;
    while (tokenizer.nextToken(piece)) {
        // For table T the entry "A,B" gives "CREATE INDEX IDX_T_A_B ON T (A,B);": only the copy
        // used in the index name loses its comma.
        Q7String namePart = piece;
        namePart.replace(Q7String(u","), Q7String(u"_"), true);
        statements.appendFormat(u"CREATE INDEX IDX_%@_%@ ON %@ (%@);", &table, &namePart, &table, &piece);
    }
    return statements;
}

Q7String TableDefinition::makeInsertVersionQuery(bool backslashEscapes) const {
    const Q7String table = sqlLiteralBody(tableName(), backslashEscapes);
    const Q7String text = sqlLiteralBody(description, backslashEscapes);
    return withFormat(u"INSERT INTO TB_TABLE_VERSION VALUES ('%@', %u, %u, %u, %u, '%@');", &table,
                      unsigned{version.major}, unsigned{version.minor}, unsigned{version.reserve1},
                      unsigned{version.reserve2}, &text);
}

// migrateTable appends this behind the migration's statements, then reads the row back and
// compares it by isSameVersion to learn whether they went through.
Q7String TableDefinition::makeUpdateVersionQuery(bool backslashEscapes) const {
    const Q7String table = sqlLiteralBody(tableName(), backslashEscapes);
    const Q7String text = sqlLiteralBody(description, backslashEscapes);
    return withFormat(
        u"UPDATE TB_TABLE_VERSION SET MAJOR = %u, MINOR = %u, RESERVE1 = %u, RESERVE2 = %u, DECRIPTION = '%@' "
        u"WHERE TABLE_NAME = '%@';",
        unsigned{version.major}, unsigned{version.minor}, unsigned{version.reserve1}, unsigned{version.reserve2}, &text,
        &table);
}

// A changed description alone makes this false while isOlderThan is false too; checkTableVersion
// then migrates only with allowDowngrade.
bool TableDefinition::isSameVersion(const TableDefinition& other) const {
    return version.major == other.version.major && version.minor == other.version.minor &&
           version.reserve1 == other.version.reserve1 && version.reserve2 == other.version.reserve2 &&
           description == other.description;
}

bool TableDefinition::isOlderThan(const TableDefinition& other) const {
    return version.text() < other.version.text();
}

}  // namespace Morv
