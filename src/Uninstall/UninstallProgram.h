// The removal itself: the programs and services of the selected packages stopped, then the
// packages removed with everything around them (downloaded updates, the update service's
// profile when purging, registry values, shortcuts, Start-menu entries, empty folders). Runs
// on the calling thread in quiet and update mode, or as the thread "UninstallProgram" under the
// progress dialog.
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7Thread.h"

namespace Morv {

class UninstallProgramListener;

class UninstallProgram : public Q7Thread {
public:
    UninstallProgram();
    ~UninstallProgram() override;

    // Stores the listener and starts the thread, waiting until it has left the starting state.
    bool start(UninstallProgramListener* listener);

    // The whole removal, on the calling thread; listener may be null. Failures of single
    // steps are passed over (the workers and the clean-up log their own). 0, or
    // kRemovalIncompleteExitCode when part of the suite remains (the log names each part).
    static int32_t uninstall(UninstallProgramListener* listener, bool purge);

    UninstallProgramListener* listener = nullptr;
    // The removal's answer, handed to the listener at the end.
    int32_t result = 0;
    bool purge = false;

protected:
    void main() override;
    void didTerminate() override;
};

// Stops the programs and services of the packages of this run's program type.
void stopSelectedPackages();

}  // namespace Morv
