// The last-error files of the database agents: one entry, the most recent failure, replacing
// whatever the file held.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Q7Foundation/Q7String.h"
#include "Quarnel/Query.h"

namespace Morv {

// Writes "time:[...]\nfile:[...]\nthread:[...]\ncode:[...]\nmsg:[...]\nquery:[...]\n" in
// text mode (CR LF on disk), the texts in the user's code page, as a fresh file put in place
// of the old one (see Q7SafeSave). A relative path resolves against the program's folder,
// never the current one. A file that cannot be written is skipped silently.
// Bound values are never written, and a key or password inside the statement's text is
// written as "***" (see redactSecrets), in the message too.
void writeDBErrorLog(const Q7String& databasePath, const Q7String& code, const Q7String& message, const Query& query,
                     const Q7String& filePath);
// An agent's file name (such as "./sqlite_last_error.txt") as an absolute path: a relative one
// inside the folder, or the program's folder when the folder is empty.
Q7String sideFilePath(const Q7String& file, const Q7String& folder);

// The code in decimal.
void writeDBErrorLogCode(const Q7String& databasePath, int32_t code, const Q7String& message, const Query& query,
                         const Q7String& filePath);

// The statement text with the literal of every secret clause replaced by '***': ATTACH's
// "KEY '...'", "PRAGMA [schema.]key/rekey/hexkey/hexrekey = '...'" (or "(...)"), and
// "IDENTIFIED BY '...'" and "PASSWORD '...'" / "PASSWORD('...')". The hidden texts are added
// to secrets when it is given (each literal whole and without its quotes).
Q7String redactSecrets(const Q7String& text);
Q7String redactSecrets(const Q7String& text, std::vector<std::u16string>* secrets);

// An engine's message about the statement with every secret of that statement (as
// redactSecrets finds them) written as "***": engines quote the text near a syntax error.
Q7String scrubbedMessage(const Q7String& message, const Q7String& statement);

}  // namespace Morv
