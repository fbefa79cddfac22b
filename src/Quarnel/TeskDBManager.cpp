#include "Quarnel/TeskDBManager.h"

#include <locale>

#include "Q7Foundation/Q7Utf8.h"

namespace Morv {

TeskDBManager::TeskDBManager() {
    std::locale::global(userDefaultLocale());
}

TeskDBManager::~TeskDBManager() {
    // The agents go before the makers they point to.
    finalize();
    delete queryMakerFactory;
    queryMakerFactory = nullptr;
}

void TeskDBManager::createQueryMakerFactory() {
    if (queryMakerFactory == nullptr) queryMakerFactory = new TeskQueryMakerFactory;
}

}  // namespace Morv
