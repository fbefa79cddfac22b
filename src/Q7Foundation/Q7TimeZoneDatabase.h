// The time-zone database: Boost's local-time zone database, filled once per process from the
// zone lines compiled into the program. Nothing is read from disk.
#pragma once

#include <span>
#include <string>

#include <boost/date_time/local_time/tz_database.hpp>

namespace Morv {

using TimeZoneDatabase = boost::local_time::tz_database;

// The process-wide database, filled on the first call; creation is thread-safe and later
// calls return the same object, which is only read from then on.
const TimeZoneDatabase& timeZoneDatabase();

// Feeds every embedded zone line, in order, to addZoneSpecLine.
void loadEmbeddedZoneSpecs(TimeZoneDatabase& database);

// Parses one line with the database's line parser and adds the zone under its id. A line
// whose field count is wrong is skipped; other parse errors propagate.
void addZoneSpecLine(TimeZoneDatabase& database, const std::string& line);

// The embedded zone lines in the order they are fed.
std::span<const char* const> embeddedZoneSpecs();

}  // namespace Morv
