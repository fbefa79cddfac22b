// The round trip of the update service on a fresh machine: its install media laid out, its
// packages installed through the package workers' install operations, the installer's own part
// added (the suite's key and the uninstaller), and after the uninstaller ran, what differs from
// the machine before the install, each item with the reason it is kept. Shared by the tests and
// the demonstration (tools/demo.sh --install).
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Q7Foundation/Q7String.h"
#include "Uninstall/PackageWorkers.h"
#include "wsi/testkit.h"
#include "wsi/testkit_snapshot.h"

namespace install_round_trip {

inline const std::u16string kRoot = u"C:\\Program Files\\MALVO";
inline const std::u16string kInstallUpdate = kRoot + u"\\InstallUpdate";
inline const std::u16string kUninstaller = kInstallUpdate + u"\\Uninstall.exe";
inline const std::u16string kMedia = u"C:\\Setup Files";
inline const std::u16string kSource = kMedia + u"\\Packages";
inline const std::u16string kInstallLogs = kMedia + u"\\Logs";

// The update service's own service stands for the installer's service manager.
class UpdateServiceManager : public Morv::ServiceManagerProvider {
public:
    void serviceNameAndPath(Morv::Q7String& serviceName, Morv::Q7String& programPath) override;
};

// What every Windows machine has before any install: the installer's, the programs list's and
// the firewall's keys in both registry views, and the time zone's values.
void settleMachineBaseline();

// The install media: the runtimes and the update service's installer package below kSource, in a
// folder made in the drive's root with the list Windows gives it there; and the folder of the
// programs as Windows has it.
void layOutMedia(const wsi::testkit::TestMachine& machine);

// Every package of the update service through installPrerequisites, install and installSteps,
// in id order, on the workers of the package manager that lives now; an empty text, or what
// failed.
std::string installThroughTheWorkers();

// What the installer itself adds: the suite's key with "Path" and "ProgramTypes", and the
// uninstaller (the host file given) in kInstallUpdate.
void installerOwnPart(const wsi::testkit::TestMachine& machine, const std::string& uninstallerExe);

// One item that differs from the machine before the install after the round trip, and why.
struct KeptItem {
    const char* change;  // "<added|removed> <kind> <name>", a daily log's date as "<day>"
    const char* reason;
};
const std::vector<KeptItem>& keptItems();

// "<kind> <key>" of every change, a daily log file's date as "<day>" (on a fast clock a run may
// pass midnight and write two).
std::set<std::string> changeKeys(const wsi::testkit::SnapshotDifference& difference);

}  // namespace install_round_trip
