// After the removal: what the run set out to remove and is still on the machine. Each item of
// the suite that remains is logged ("Remains after the removal: ...") and makes the run
// incomplete; what stays by design (the server's database, the running uninstaller, folders
// that hold a user's files, the packages a build keeps) is not looked at.
#pragma once

#include <list>
#include <vector>

#include "Q7Foundation/Q7String.h"

namespace Morv {

struct RemovalScope {
    Q7String root;           // the install root, as start-up checked it
    Q7String installFolder;  // "<root>\InstallUpdate"
    bool purged = false;     // the update service's data was to go too
    std::list<int32_t> packages;  // the catalogue ids the run removed
    // Other roots the machine's records put the suite in (the running program's, when the
    // suite's service agrees with it): its services, programs, rules and shortcuts there count
    // too.
    std::vector<Q7String> otherRoots = {};
    // The suite's keys are still to go after this check (they go only when nothing else is
    // left), so they are not looked for here.
    bool keysGoLast = false;
};

// Looks for each remaining item and logs it, which makes the removal incomplete.
void checkWhatRemains(const RemovalScope& scope);
// Logs each of the suite's keys (of the machine and of the user) that is still there.
void checkSuiteKeys();

}  // namespace Morv
