// The database manager of the suite's log databases (event, system, action and audit logs):
// each database gets its query maker from one TeskQueryMakerFactory, kept across finalize and
// initialize until the manager goes.
#pragma once

#include "Quarnel/DBManager.h"
#include "Quarnel/TeskQueryMaker.h"

namespace Morv {

class TeskDBManager : public DBManager {
public:
    // Makes the user's default locale the process-wide one.
    TeskDBManager();
    ~TeskDBManager() override;

    void createQueryMakerFactory() override;
};

}  // namespace Morv
