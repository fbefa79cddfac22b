// The package manager: its catalogue and workers, the selection of a run, the order of the
// stop phase, the removal with its progress reports, and the product's display name.
#include <shellapi.h>
#include <windows.h>
#include <winsvc.h>

#include "PackageMachineTest.h"
#include "ScenarioGuards.h"
#include "ui/ProductIdentity.h"
#include "ui/StringTable.h"

using namespace package_test;

namespace {

class Manager : public PackageMachineTest {};

struct Recorder : UninstallProgramListener {
    void onUninstallProgress(int16_t percent) override {
        percents.push_back(percent);
        APPBARDATA data{};
        data.cbSize = sizeof data;
        taskbarOnTop.push_back(SHAppBarMessage(ABM_GETSTATE, &data) == ABS_ALWAYSONTOP);
    }
    void onUninstallFinished(int32_t) override {}
    std::vector<int16_t> percents;
    std::vector<bool> taskbarOnTop;
};

TEST(Progress, PercentOfThePackagesRemoved) {
    struct Case {
        int16_t completed;
        int16_t total;
        int16_t percent;
    };
    const Case cases[] = {{0, 0, 1}, {0, 5, 1}, {1, 3, 33}, {2, 3, 66}, {3, 3, 100}, {4, 3, 100}, {1, 0, 100}, {-1, 3, -33}};
    for (const Case& c : cases) {
        Recorder r;
        r.completed = c.completed;
        r.total = c.total;
        r.reportProgress();
        ASSERT_EQ(r.percents.size(), 1u);
        EXPECT_EQ(r.percents[0], c.percent) << c.completed << "/" << c.total;
    }
}

TEST_F(Manager, EveryEntryGetsASuiteWorkerAndTheCatalogueIsEmptiedWithTheManager) {
    EXPECT_EQ(ZelboQpvManager::instance(), manager_.get());
    EXPECT_EQ(packageEntries, packageCatalogue());
    for (int32_t id = 0; id < packageCount; ++id) {
        ASSERT_NE(packageEntries[id], nullptr);
        EXPECT_NE(dynamic_cast<ZelboBaseQpv*>(packageEntries[id]->worker.get()), nullptr) << id;
        EXPECT_EQ(packageEntries[id]->worker->catalogueId, id);
    }
    Qpv::ZelboQpvInfo** slots = packageEntries;
    manager_.reset();
    EXPECT_EQ(ZelboQpvManager::instance(), nullptr);
    for (int32_t id = 0; id < packageCount; ++id) EXPECT_EQ(slots[id], nullptr);
    // A later manager finds a full catalogue again.
    manager_ = std::make_unique<ZelboQpvManager>();
    EXPECT_NE(packageEntries[MalvoPackage], nullptr);
}

TEST_F(Manager, PrepareAppendsTheSelectionOfTheProgramType) {
    EXPECT_EQ(manager_->prepare(2), 2);
    EXPECT_EQ(manager_->selectedPackages, (std::list<int32_t>{1, 24}));
    EXPECT_EQ(manager_->prepare(0), 2);
    EXPECT_EQ(manager_->prepare(2), 4);
    EXPECT_EQ(manager_->selectedPackages, (std::list<int32_t>{1, 24, 1, 24}));
    EXPECT_EQ(ZelboQpvManager::selectPackagesForType(1).size(), 28u);
    EXPECT_EQ(ZelboQpvManager::selectPackagesByTypeBit(0x80), (std::set<int32_t>{1, 24}));
}

std::vector<std::string> stopServiceLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines)
        if (line.rfind("BaseQpv::stopService", 0) == 0) out.push_back(line);
    return out;
}

// The preinstalled service, the others' watchdog, is stopped last; the others keep their order.
TEST_F(Manager, ThePreinstalledServiceIsStoppedLast) {
    manager_->stopPackages({27, 26, 1}, Q7String(kRoot), Q7String(kInstall));
    EXPECT_EQ(stopServiceLines(logLines()),
              (std::vector<std::string>{"BaseQpv::stopService [Q7Service]", "BaseQpv::stopService [Q7UpdateServer]",
                                        "BaseQpv::stopService [PreinstalledService]"}));
    manager_->stopPackages({26, 1}, Q7String(kRoot), Q7String(kInstall));
    EXPECT_EQ(stopServiceLines(logLines()),
              (std::vector<std::string>{"BaseQpv::stopService [Q7Service]", "BaseQpv::stopService [Q7UpdateServer]"}));
    manager_->stopPackages({1, 27}, Q7String(kRoot), Q7String(kInstall));
    EXPECT_EQ(stopServiceLines(logLines()),
              (std::vector<std::string>{"BaseQpv::stopService [Q7UpdateServer]", "BaseQpv::stopService [PreinstalledService]"}));
}

// The three passes: stop requests, services, then everything of the packages ended.
TEST_F(Manager, StoppingAsksStopsServicesAndEndsTheRest) {
    const auto installed = installPackages({UpdateServicePackage});
    manager_->stopPackages({UpdateServicePackage}, Q7String(kRoot), Q7String(kInstall));
    EXPECT_EQ(entry(UpdateServicePackage).worker->rootPath.str(), kRoot);
    EXPECT_EQ(entry(UpdateServicePackage).worker->installFolder.str(), kInstall);
    for (DWORD id : installed[0].programIds) EXPECT_FALSE(running(id));
    EXPECT_EQ(service(u"Q7UpdateServer")->state, static_cast<DWORD>(1));
    EXPECT_EQ(service(u"Q7UpdateServer")->stopRequests, 1);
    EXPECT_EQ(commandLinesOf(u"Q7UpgradeManager.exe").size(), 2u);  // the program and its stop request
    const auto lines = logLines();
    EXPECT_EQ(lines.front(), "BaseQpv::stopProgram - w/t Terminate [LanguageSelector]");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "BaseQpv::stopService [Q7UpdateServer]"), lines.end());
}

// Without a root nothing running can be told to be the suite's: no program is asked to stop
// or ended, and no service is stopped (a program or service of the same name may be anyone's).
TEST_F(Manager, WithoutARootNothingIsStoppedOrEnded) {
    const auto installed = installPackages({UpdateServicePackage});
    manager_->stopPackages({UpdateServicePackage}, Q7String(), Q7String(kInstall));
    EXPECT_EQ(commandLinesOf(u"Q7UpgradeManager.exe").size(), 1u);
    EXPECT_TRUE(entry(UpdateServicePackage).worker->rootPath.isEmpty());
    for (DWORD id : installed[0].programIds) EXPECT_TRUE(running(id));
    EXPECT_EQ(service(u"Q7UpdateServer")->state, static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(service(u"Q7UpdateServer")->stopRequests, 0);
}

// A program of a package's name running from elsewhere (a user's own ffmpeg.exe) is not
// ended, and a service of a package's name whose program lies elsewhere is
// not stopped; the suite's own are.
TEST_F(Manager, ProgramsAndServicesOfTheSameNameElsewhereKeepRunning) {
    const scenario_guards::Canaries canaries(*machine_);
    const auto installed = installPackages({ServiceManagerPackage});
    const std::u16string userProgram = u"C:\\Users\\User\\Tools\\ffmpeg.exe";
    fakeProgram(*machine_, userProgram, "run=forever\non-stop=ignore\n");
    const DWORD user = startProgram(u"\"" + userProgram + u"\"");
    // The root's name with a trailing blank is another folder on Windows, a user's.
    const std::u16string besideRoot = kRoot + u" \\Tools\\ffmpeg.exe";
    fakeProgram(*machine_, besideRoot, "run=forever\non-stop=ignore\n");
    const DWORD beside = startProgram(u"\"" + besideRoot + u"\"");
    ServiceRecord other;
    other.name = u"Q7UpdateServer";
    const std::u16string otherService = u"C:\\Program Files\\Other\\Q7UpdateServer.exe";
    fakeProgram(*machine_, otherService, "run=forever\n");
    const DWORD otherId = declareRunningService(other, u"\"" + otherService + u"\"");
    manager_->stopPackages({ServiceManagerPackage, UpdateServicePackage}, Q7String(kRoot), Q7String(kInstall));
    for (const DWORD kept : {user, beside}) {
        EXPECT_TRUE(running(kept));
        EXPECT_FALSE(processRecord(kept)->terminated);
    }
    EXPECT_TRUE(running(otherId));
    EXPECT_EQ(service(u"Q7UpdateServer")->state, static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(service(u"Q7UpdateServer")->stopRequests, 0);
    for (DWORD id : installed[0].programIds) EXPECT_FALSE(running(id));
    const auto lines = logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "BaseQpv::stopService [Q7UpdateServer] - kept: its program is not below the install root"),
              lines.end());
    EXPECT_TRUE(canaries.intact());
}

TEST_F(Manager, WaitingEndsWhenTheProgramsAreGoneOrTheTimeIsUp) {
    // Nothing runs: the first round ends it, long before the (virtual) hour is up.
    const DWORD start = GetTickCount();
    EXPECT_TRUE(manager_->waitForProcessesToExit({Q7String(u"Q7Client")}, 3600000));
    EXPECT_LT(GetTickCount() - start, 3600000u);
    fakeProgram(*machine_, kRoot + u"\\Client\\Q7Client.exe", "run=forever\non-stop=ignore\n");
    const DWORD id = startProgram(u"\"" + kRoot + u"\\Client\\Q7Client.exe\"");
    const DWORD waitStart = GetTickCount();
    EXPECT_TRUE(manager_->waitForProcessesToExit({Q7String(u"Q7Client"), Q7String(u"Missing")}, 60000));
    EXPECT_GE(GetTickCount() - waitStart, 60000u);
    EXPECT_TRUE(running(id));
}

// Progress after each package; the taskbar comes back right after the video-wall agent.
TEST_F(Manager, RemovalReportsAfterEachPackageAndRestoresTheTaskbarAfterTheAgent) {
    APPBARDATA data{};
    data.cbSize = sizeof data;
    data.lParam = ABS_AUTOHIDE;
    SHAppBarMessage(ABM_SETSTATE, &data);
    manager_->selectedPackages = {AdditionalProgramsPackage, VideoWallAgentPackage, AnalyticsEnginePackage,
                                  MalvoClientCommonPackage};
    Recorder recorder;
    recorder.total = 4;
    EXPECT_TRUE(manager_->uninstallPackages(&recorder));
    EXPECT_EQ(recorder.percents, (std::vector<int16_t>{25, 50, 75, 100}));
    EXPECT_EQ(recorder.taskbarOnTop, (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(recorder.completed, 4);
    EXPECT_TRUE(manager_->uninstallPackages(nullptr));
    const auto lines = logLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "BaseQpv::uninstall [VideoWallAgent]"), 2);
}

TEST(DisplayName, TheUpdateServiceIsNamedAsSuch) {
    const Q7String product = clientProgramName(productIdentity);
    EXPECT_EQ(packageDisplayName(128).str(), product.str() + u" Update Service");
    EXPECT_EQ(packageDisplayName(1).str(), product.str());
    EXPECT_EQ(packageDisplayName(2).str(), product.str());
    EXPECT_EQ(serverFolder(Q7String(u"C:\\Root")).str(), u"C:\\Root\\Server");
    EXPECT_EQ(clientFolder(Q7String(u"C:\\Root")).str(), u"C:\\Root\\Client");
    EXPECT_EQ(updateFolder(Q7String(u"C:\\Root")).str(), u"C:\\Root\\Update");
}

}  // namespace
