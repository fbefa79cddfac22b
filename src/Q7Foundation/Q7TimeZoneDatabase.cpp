#include "Q7Foundation/Q7TimeZoneDatabase.h"

#include <sstream>

namespace Morv {

namespace {

const char* const zoneSpecs[] = {
#include "Q7Foundation/Q7TimeZoneLines.inc"
};

}  // namespace

std::span<const char* const> embeddedZoneSpecs() {
    return zoneSpecs;
}

void addZoneSpecLine(TimeZoneDatabase& database, const std::string& line) {
    // The parser itself is private to the database; its stream loader hands it each line,
    // so the text is cut at a line break to give it exactly one.
    std::istringstream stream(line.substr(0, line.find('\n')));
    try {
        database.load_from_stream(stream);
    } catch (const boost::local_time::bad_field_count&) {
    }
}

void loadEmbeddedZoneSpecs(TimeZoneDatabase& database) {
    for (const char* line : zoneSpecs) addZoneSpecLine(database, line);
}

const TimeZoneDatabase& timeZoneDatabase() {
    static const TimeZoneDatabase database = [] {
        TimeZoneDatabase filled;
        loadEmbeddedZoneSpecs(filled);
        return filled;
    }();
    return database;
}

}  // namespace Morv
