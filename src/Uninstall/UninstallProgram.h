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

    // The whole removal of a run without dialogs, on the calling thread: removeSuite, then
    // concludeRemoval. listener may be null.
    static int32_t uninstall(UninstallProgramListener* listener, bool purge);
    // The removal's steps (the thread's body); listener may be null. Failures of single steps
    // are passed over (the workers and the clean-up log their own). False when nothing was
    // removed: the root could not be recorded in the suite's key for a later run (logged as
    // remaining), or nothing says what to remove. Decides nothing: the run's conclusion comes
    // after every step that removes something, also those a dialog runs after this one.
    static bool removeSuite(UninstallProgramListener* listener, bool purge);
    // The run's conclusion, once nothing more is to be removed: looks for what remains (the
    // listed additional files too), deletes the suite's keys only when nothing does, and gives
    // 0, or kRemovalIncompleteExitCode when part of the suite remains (the log names each part).
    static int32_t concludeRemoval(bool purge);

    UninstallProgramListener* listener = nullptr;
    // The run's exit code, set by the progress dialog from concludeRemoval once its own steps
    // are done; the thread hands it (still 0) to the listener at its end.
    int32_t result = 0;
    bool purge = false;
    // Whether the thread's removeSuite went ahead: only then do the dialog's later steps run.
    bool removing = false;

protected:
    void main() override;
    void didTerminate() override;
};

// Stops the programs and services of the packages of this run's program type.
void stopSelectedPackages();

}  // namespace Morv
