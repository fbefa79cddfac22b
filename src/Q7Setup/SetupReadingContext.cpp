/*
 * Keeps the process-wide pointer to the host's reading options and answers, for rows with an unset
 * value, whether a missing item should take it.
 */
#include "Q7Setup/SetupReadingContext.h"

#include <atomic>

namespace Morv::setup {

namespace {
std::atomic<SetupReadingContext*> current{nullptr};
}  // namespace

SetupReadingContext* readingContext() {
    return current.load();
}

void setReadingContext(SetupReadingContext* context) {
    current.store(context);
}

bool markMissingAsUnset() {
    // Loaded once into a local, so the null test and the flag use the same context even if another
    // thread swaps the pointer. The pointer is not owned: the host must keep the context alive
    // while it is set.
    const SetupReadingContext* context = readingContext();
    return context == nullptr || context->markMissingAsUnset != 0;
}

}  // namespace Morv::setup
