/*
 * Turns a fixed table of the suite's files into an array indexed by file id. The table holds plain
 * literals; the first call of programFileManifest copies it into a hash map keyed by id and moves
 * the map's entries into a static array, and later calls hand out that same array. programFileName
 * builds on it and takes the lower-case file name out of one row. The array is the only state kept
 * here and is filled without a lock, so one call has to finish before several threads use either
 * function.
 */
#include "Uninstall/ProgramFileManifest.h"

#include <unordered_map>

#include "Q7Foundation/Q7Lock.h"
#include "Q7Foundation/Q7Path.h"
#include "Uninstall/UninstallConstants.h"

namespace Morv {

namespace {

// Plain pointers and numbers, so that the whole table can be constexpr; the Q7String copies are
// made when the manifest is filled.
struct ManifestRow {
    // Given in each row rather than taken from its position, since the ids have a gap: id 39
    // stands at index 38 of kRows. Indexing kRows by file id would give the wrong row from there
    // on.
    int32_t id;
    // Not unique: ids 18 and 32 both take \Bin\Q7GpuProbe.exe and differ in their target folder,
    // so a source path does not lead back to one id.
    const char16_t* sourcePath;
    // Never null in the table: a row without a folder of its own carries an empty text, as ids 0
    // to 8 do.
    const char16_t* targetFolder;
    int32_t attributes;
};

// Target folders of the distribution.
#define DIST u"\\..\\DistributePackage"
// The step up leads out of the install folder: from C:\Suite\App this text names
// C:\Suite\DistributePackage\Bin. It repeats the folder name of DIST, so a renamed folder has to
// be changed in both.
#define DIST_BIN u"\\..\\DistributePackage\\Bin"
// A named constant, unlike the literals around it, so no further text can be joined to it in a
// row. It has to be usable at compile time because kRows is constexpr.
#define DIST_UTIL packageFolderText::utility
#define PROT packageFolderText::protectedFiles
// Every row with this macro takes its source from an x64 folder, and no row with PROT does. File
// names repeat across the two: libcef.dll is id 75 with PROT and id 112 with PROT64.
#define PROT64 packageFolderText::protectedFilesX64
// Must stay a string literal: row 18 puts a second literal behind it, and the compiler joins the
// two to \..\ClientSelfUpgrader\Bin. A pointer constant would not compile there.
#define UPGRADER u"\\..\\ClientSelfUpgrader"

// One row per file id; id 38 has none and keeps the empty default.
constexpr ManifestRow kRows[] = {
    {0, u"\\Hardware\\USBHID\\hidapi.dll", u"", 0},
    {1, u"\\Hardware\\USBHID\\Q7UsbHid.dll", u"", 0},
    {2, u"\\Hardware\\RTCWatchdog\\Q7ModuleFinder.exe", u"", 0},
    {3, u"\\Hardware\\RTCWatchdog\\Q7RtcWatchdog.dll", u"", 0},
    {4, u"\\Hardware\\RTCWatchdog\\Q7RtcWatchdog.ini", u"", 0},
    {5, u"\\MALVO_Builder\\Archives\\Cuda_Win10.zip", u"", 0},
    {6, u"\\MALVO_Builder\\Archives\\openSource.zip", u"", 0},
    {7, u"\\MALVO_Builder\\Archives\\network.zip", u"", 0},
    {8, u"\\MALVO_Builder\\Archives\\CP210x_Windows_Drivers_with_Serial_Enumeration.zip", u"", 0},
    {9, u"\\MALVO_Builder\\SystemSetup\\dotnetfx\\*.*", u"\\dotnetfx", 0},
    {10, u"\\MALVO_Builder\\SystemSetup\\vcredist_2005\\vcredist_x86.exe", u"\\vcredist_2005", 0},
    {11, u"\\MALVO_Builder\\SystemSetup\\vcredist_2005\\vcredist_x64.exe", u"\\vcredist_2005", 0},
    {12, u"\\MALVO_Builder\\SystemSetup\\vcredist_2015_2019\\*.*", u"\\vcredist_2015_2019", 0},
    {13, u"\\MALVO_Builder\\Archives\\PersonMatchServer.zip", u"\\..\\PersonMatchService\\extern", 0},
    {14, u"\\MALVO_Builder\\AutoUpgrade\\AutoUpgradePackage.exe", DIST, 4},
    {15, u"\\Bin\\Q7ClientSelfUpgrader.exe", UPGRADER, 4},
    {16, u"\\Bin\\Q7UpgradeClient.exe", UPGRADER, 4},
    {17, u"\\Bin\\Q7StopAll.exe", UPGRADER, 4},
    {18, u"\\Bin\\Q7GpuProbe.exe", UPGRADER u"\\Bin", 4},
    {19, u"\\Utility\\Q7ClipToVideo.exe", DIST_UTIL, 4},
    {20, u"\\Utility\\Q7ClipTranscoder.exe", DIST_UTIL, 4},
    {21, u"\\Utility\\Q7LibavMT.dll", DIST_UTIL, 4},
    {22, u"\\Utility\\Q7FrameToJpeg.exe", DIST_UTIL, 4},
    {23, u"\\Utility\\Q7FrameToJpegBridge.dll", DIST_UTIL, 4},
    {24, u"\\Utility\\ffmpeg.exe", DIST_UTIL, 4},
    {25, u"\\Utility\\Q7Launcher.exe", DIST_UTIL, 4},
    {26, u"\\Utility\\Q7LauncherUpdater.exe", DIST_UTIL, 4},
    {27, u"\\MALVO_Builder\\Eula\\CUDA_EULA.txt", DIST_BIN, 0},
    {28, u"\\MALVO_Builder\\Eula\\MALVO_EULA.rtf", DIST_BIN, 0},
    {29, u"\\Bin\\Uninstall.exe", DIST_BIN, 12},
    {30, u"\\Bin\\UninstallAddOn.exe", DIST_BIN, 12},
    {31, u"\\Bin\\UninstallUpdateService.exe", DIST_BIN, 12},
    {32, u"\\Bin\\Q7GpuProbe.exe", DIST_BIN, 4},
    {33, u"\\Setup\\MALVO_ServerSetup.exe", DIST, 4},
    {34, u"\\Setup\\MALVO_FederationSetup.exe", DIST, 4},
    {35, u"\\Setup\\MALVO_ClientSetup.exe", DIST, 4},
    {36, u"\\Setup\\MALVO_UpdateServiceSetup.exe", DIST, 4},
    {37, u"\\Setup\\MALVO_VideoWallAgentSetup.exe", DIST, 4},
    {39, u"\\MALVO_Builder\\AutoUpgrade\\AutoUpgradePackage.pdb", PROT, 0},
    {40, u"\\MALVO_Builder\\AutoUpgrade\\AutoUpgradeClient.pdb", PROT, 0},
    {41, u"\\Bin\\Uninstall.exe", PROT, 5},
    {42, u"\\Bin\\UninstallUpdateService.exe", PROT, 5},
    {43, u"\\Bin\\Q7ProblemReporter.exe", PROT, 5},
    {44, u"\\Bin\\Q7DumpFileUploader.exe", PROT, 5},
    {45, u"\\Bin\\Q7MotionSetup.exe", PROT, 5},
    {46, u"\\Extern\\Libav\\Q7LibavMT.dll", PROT, 4},
    {47, u"\\Bin\\Q7WatchCtrl.ocx", PROT, 5},
    {48, u"\\Bin\\Q7WatchCtrlEx.ocx", PROT, 5},
    {49, u"\\Bin\\Q7RemoteSetup.exe", PROT, 5},
    {50, u"\\Bin\\Q7BrowserCtrl.ocx", PROT, 5},
    {51, u"\\Bin\\Q7BrowserCtrlEx.ocx", PROT, 5},
    {52, u"\\Bin\\Q7Cleaner.exe", PROT, 5},
    {53, u"\\Extern\\Players\\Q7ClipPlayer.exe", PROT, 4},
    {54, u"\\Extern\\Players\\Q7BankPlayer.exe", PROT, 4},
    {55, u"\\Bin\\Q7ScreenKeyboard.exe", PROT, 5},
    {56, u"\\Bin\\LanguageSelector.exe", PROT, 5},
    {57, u"\\Bin\\Q7FishEye.dll", PROT, 5},
    {58, u"\\Extern\\Look\\Q7Look.dll", PROT, 4},
    {59, u"\\Extern\\Look\\Q7Ribbon.dll", PROT, 4},
    {60, u"\\Bin\\Q7ShortcutTool.exe", PROT, 5},
    {61, u"\\Bin\\Q7Launcher.exe", PROT, 5},
    {62, u"\\Bin\\Q7LauncherAppLink.exe", PROT, 5},
    {63, u"\\Bin\\Q7UpgradeClient.exe", PROT, 5},
    {64, u"\\Bin\\x64\\Q7GpuProbe.exe", PROT64, 5},
    {65, u"\\Bin\\x64\\Q7ClipTranscoder.exe", PROT64, 5},
    {66, u"\\Extern\\PersonMatch\\Q7PersonMatchServer.exe", PROT, 4},
    {67, u"\\Extern\\PersonMatch\\Q7PersonMatchReid.exe", PROT, 4},
    {68, u"\\Extern\\PersonMatch\\Q7PersonMatchClient.exe", PROT, 4},
    {69, u"\\Extern\\PersonMatch\\Q7PersonMatchSearch.exe", PROT, 4},
    {70, u"\\Extern\\PersonMatch\\Q7PersonMatchViewer.exe", PROT, 4},
    {71, u"\\Extern\\PersonMatch\\Q7ClientGDK.dll", PROT, 4},
    {72, u"\\Extern\\PersonMatch\\Q7LibavLEMT.dll", PROT, 4},
    {73, u"\\Extern\\PersonMatch\\printDebugLogger_32.dll", PROT, 4},
    {74, u"\\Extern\\PersonMatch\\reid_sio.dll", PROT, 4},
    {75, u"\\Extern\\Browser\\x86\\libcef.dll", PROT, 4},
    {76, u"\\Extern\\Browser\\x86\\chrome_elf.dll", PROT, 4},
    {77, u"\\Extern\\Browser\\x86\\d3dcompiler_47.dll", PROT, 4},
    {78, u"\\Extern\\Browser\\x86\\libEGL.dll", PROT, 4},
    {79, u"\\Extern\\Browser\\x86\\libGLESv2.dll", PROT, 4},
    {80, u"\\Extern\\Browser\\x86\\icudtl.dat", PROT, 4},
    {81, u"\\Extern\\Browser\\x86\\snapshot_blob.bin", PROT, 4},
    {82, u"\\Extern\\Browser\\x86\\v8_context_snapshot.bin", PROT, 4},
    {83, u"\\Extern\\Browser\\x86\\locales\\*.*", PROT, 4},
    {84, u"\\Extern\\Skin\\Q7SetupSkin.dll", PROT, 4},
    {85, u"\\Extern\\MariaDB\\x86\\mariadbclient.dll", PROT, 4},
    {86, u"\\Extern\\MFC\\mfc42.dll", PROT, 4},
    {87, u"\\Extern\\MFC\\mfc42u.dll", PROT, 4},
    {88, u"\\Extern\\MFC\\msvcrt.dll", PROT, 4},
    {89, u"\\Extern\\MFC\\mfc70.dll", PROT, 4},
    {90, u"\\Extern\\MFC\\mfc70u.dll", PROT, 4},
    {91, u"\\Extern\\MFC\\msvcr70.dll", PROT, 4},
    {92, u"\\Extern\\MFC\\msvcp70.dll", PROT, 4},
    {93, u"\\Extern\\RemoteAccess\\Q7RemoteCtrl.ocx", PROT, 4},
    {94, u"\\Extern\\RemoteAccess\\Q7SetupLib.dll", PROT, 4},
    {95, u"\\Extern\\RemoteAccess\\Q7SetupLibEx.dll", PROT, 4},
    {96, u"\\Extern\\RemoteAccess\\Q7RemoteCtrl.inf", PROT, 0},
    {97, u"\\Extern\\Motion\\Q7MotionCtrl.ocx", PROT, 4},
    {98, u"\\Extern\\UIKit\\x86\\Q7UIKit.dll", PROT, 4},
    {99, u"\\Bin\\x64\\Q7Browser.exe", PROT64, 5},
    {100, u"\\Bin\\x64\\Q7MotionSetup.exe", PROT64, 5},
    {101, u"\\Bin\\x64\\Q7AnalyticsConfig.exe", PROT64, 5},
    {102, u"\\Extern\\Libav\\x64\\Q7LibavMT.dll", PROT64, 4},
    {103, u"\\Bin\\x64\\Q7ScreenKeyboard.exe", PROT64, 5},
    {104, u"\\Bin\\x64\\Q7Looker.dll", PROT64, 5},
    {105, u"\\Extern\\Plugin\\x64\\Q7PlateRecognition.dll", PROT64, 4},
    {106, u"\\Extern\\Plugin\\x64\\Q7HttpSend.dll", PROT64, 4},
    {107, u"\\Extern\\Plugin\\x64\\Q7AudioEncoder.dll", PROT64, 4},
    {108, u"\\Bin\\x64\\Q7PlayServiceLib.dll", PROT64, 5},
    {109, u"\\Extern\\Plugin\\x64\\Q7SipClient.dll", PROT64, 4},
    {110, u"\\Extern\\Plugin\\x64\\Q7IotConnector.dll", PROT64, 4},
    {111, u"\\Extern\\Plugin\\x64\\Q7DirectoryAuth.dll", PROT64, 4},
    {112, u"\\Extern\\Browser\\x64\\libcef.dll", PROT64, 4},
    {113, u"\\Extern\\Browser\\x64\\chrome_elf.dll", PROT64, 4},
    {114, u"\\Extern\\Browser\\x64\\d3dcompiler_47.dll", PROT64, 4},
    {115, u"\\Extern\\Browser\\x64\\libEGL.dll", PROT64, 4},
    {116, u"\\Extern\\Browser\\x64\\libGLESv2.dll", PROT64, 4},
    {117, u"\\Extern\\Browser\\x64\\icudtl.dat", PROT64, 4},
    {118, u"\\Extern\\Browser\\x64\\snapshot_blob.bin", PROT64, 4},
    {119, u"\\Extern\\Browser\\x64\\v8_context_snapshot.bin", PROT64, 4},
    {120, u"\\Extern\\Browser\\x64\\chrome_100_percent.pak", PROT64, 4},
    {121, u"\\Extern\\Browser\\x64\\locales\\*.*", PROT64, 4},
    {122, u"\\Extern\\MariaDB\\x64\\mariadbclient.dll", PROT64, 4},
    {123, u"\\Extern\\UIKit\\x64\\Q7UIKit.dll", PROT64, 4},
    {124, u"\\Extern\\DeepLearning\\x64\\Q7InferenceEngine.dll", PROT64, 4},
    {125, u"\\Extern\\DeepLearning\\x64\\Q7InferenceCuda.dll", PROT64, 4},
    {126, u"\\Extern\\DeepLearning\\x64\\Q7InferenceModels.dll", PROT64, 4},
    {127, u"\\Extern\\Plugin\\x64\\Q7IdentityAuth.dll", PROT64, 4},
    {128, u"\\Extern\\Plugin\\x64\\Q7LauncherLink.dll", PROT64, 4},
    {129, u"\\Extern\\Plugin\\x64\\Q7SignalLightParser.dll", PROT64, 4},
    {130, u"\\Extern\\Audio\\x64\\Q7WavePlayer.dll", PROT64, 4},
    {131, u"\\Extern\\StringTable\\x64\\Q7StringTable.dll", PROT64, 4},
    {132, u"\\Extern\\Plugin\\x64\\Q7PluginHost.dll", PROT64, 4},
    {133, u"\\Bin\\x64\\Q7Service.exe", PROT64, 5},
    {134, u"\\Bin\\x64\\Q7AdminService.exe", PROT64, 5},
    {135, u"\\Bin\\x64\\Q7RecordingService.exe", PROT64, 5},
    {136, u"\\Bin\\x64\\Q7EventService.exe", PROT64, 5},
    {137, u"\\Bin\\x64\\Q7StreamingService.exe", PROT64, 5},
    {138, u"\\Bin\\x64\\Q7FederationService.exe", PROT64, 5},
    {139, u"\\Bin\\x64\\Q7FailoverService.exe", PROT64, 5},
    {140, u"\\Bin\\x64\\Q7FailoverAdminService.exe", PROT64, 5},
    {141, u"\\Bin\\x64\\Q7FailoverRecordingService.exe", PROT64, 5},
    {142, u"\\Bin\\x64\\Q7RedundantService.exe", PROT64, 5},
    {143, u"\\Bin\\x64\\Q7RedundantRecordingService.exe", PROT64, 5},
    {144, u"\\Bin\\x64\\Q7RedundantEventService.exe", PROT64, 5},
    {145, u"\\Bin\\x64\\Q7WebService.exe", PROT64, 5},
    {146, u"\\Bin\\x64\\Q7WebServiceHost.exe", PROT64, 5},
    {147, u"\\Bin\\x64\\Q7MobileService.exe", PROT64, 5},
    {148, u"\\Bin\\x64\\Q7MobileGateway.exe", PROT64, 5},
    {149, u"\\Bin\\x64\\Q7PlayService.exe", PROT64, 5},
    {150, u"\\Bin\\x64\\Q7PlayServiceHost.exe", PROT64, 5},
    {151, u"\\Bin\\x64\\Q7NotificationService.exe", PROT64, 5},
    {152, u"\\Bin\\x64\\Q7ArchiveService.exe", PROT64, 5},
    {153, u"\\Bin\\x64\\Q7HealthService.exe", PROT64, 5},
    {154, u"\\Bin\\x64\\Q7Client.exe", PROT64, 5},
    {155, u"\\Bin\\x64\\Q7StatusCtrl.ocx", PROT64, 5},
    {156, u"\\Bin\\x64\\ServiceManager.exe", PROT64, 5},
    {157, u"\\Bin\\x64\\Q7ConfTool.exe", PROT64, 5},
    {158, u"\\Bin\\x64\\Q7WindowService.exe", PROT64, 5},
    {159, u"\\Bin\\x64\\Q7UpgradeManager.exe", PROT64, 5},
    {160, u"\\Bin\\x64\\Q7MapCtrl.ocx", PROT64, 5},
    {161, u"\\Bin\\x64\\VideoWallAgentManager.exe", PROT64, 5},
    {162, u"\\Bin\\x64\\Q7PersonMatchService.exe", PROT64, 5},
    {163, u"\\Bin\\x64\\Q7PersonMatchWrapper.dll", PROT64, 5},
    {164, u"\\Bin\\x64\\Q7RTPService.exe", PROT64, 5},
    {165, u"\\Extern\\Players\\x64\\Q7ClipLauncher.exe", PROT64, 4},
    {166, u"\\Bin\\x64\\Q7RVNserver.exe", PROT64, 5},
    {167, u"\\Bin\\x64\\Q7RecordingDB.dll", PROT64, 5},
    {168, u"\\Bin\\x64\\Q7RecordingDBService.exe", PROT64, 5},
    {169, u"\\Bin\\x64\\Q7PanicRecorder.exe", PROT64, 5},
    {170, u"\\Bin\\x64\\Q7UserAgentChecker.exe", PROT64, 5},
    {171, u"\\Bin\\x64\\Q7IpAddressChecker.exe", PROT64, 5},
    {172, u"\\Extern\\Speech\\x64\\Q7TextToSpeech.dll", PROT64, 20},
    {173, u"\\Extern\\Speech\\x64\\System.Speech.dll", PROT64, 16},
};

#undef DIST
#undef DIST_BIN
#undef DIST_UTIL
#undef PROT
#undef PROT64
#undef UPGRADER

// 32-bit FNV-1a over the id's four bytes, low byte first.
struct FileIdHash {
    // The ids of the table are all below 256 and differ in the low byte alone. The xor and the odd
    // multiplier can both be undone modulo 2^32, so no two of them get the same hash, though they
    // may still share a bucket.
    size_t operator()(int32_t id) const noexcept {
        uint32_t hash = 2166136261u;
        // Unsigned, so that the shifts below bring in zeros even for a negative id; -1 is hashed
        // as four bytes of 0xFF.
        const uint32_t value = static_cast<uint32_t>(id);
        // Four rounds, with shifts 0, 8, 16 and 24. For id 39 the first round mixes in 0x27; the
        // other three mix in 0 and only multiply.
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (value >> shift) & 0xFFu;
            hash *= 16777619u;
        }
        return hash;
    }
};

}  // namespace

// The array stays in place until the program ends, so callers may keep the pointer. Nothing checks
// an index here: the caller keeps it within 0 to 173, as programFileName does. Id 38 is a valid
// index whose entry has empty texts and attributes 0.
const ProgramFileEntry* programFileManifest() {
    static ProgramFileEntry manifest[programFileCount];
    // Row 0 is the mark that the array is filled, so the table must keep a row for id 0 with a
    // source path. Without one, each call would build the map again and assign over entries that
    // callers already hold.
    if (!manifest[0].sourcePath.isEmpty()) return manifest;
    // Only a stage on the way, dropped at the return. Its iteration order is unspecified, so id 0
    // may reach the array before other rows; a second thread could then pass the test above and
    // read entries that are still empty.
    std::unordered_map<int32_t, ProgramFileEntry, FileIdHash> rows;
    // emplace keeps the first row of an id.
    for (const ManifestRow& row : kRows)
        rows.emplace(row.id, ProgramFileEntry{Q7String(row.sourcePath), Q7String(row.targetFolder), row.attributes});
    // Moved rather than copied, as the map is dropped afterwards. The range test keeps an id from
    // writing outside the array by leaving its row out: a new row with id 174 needs
    // programFileCount raised to 175.
    for (auto& [id, entry] : rows)
        if (id >= 0 && id < programFileCount) manifest[id] = std::move(entry);
    return manifest;
}

// Id 154 gives "q7client.exe". For a pattern row such as id 9 the last component is "*.*", so the
// answer is not always the name of one file, and ids 18, 32 and 64 share one name.
Q7String programFileName(int32_t fileId) {
    if (fileId < 0 || fileId >= programFileCount) return Q7String();
    Q7String name = pathLastComponent(programFileManifest()[fileId].sourcePath);
    // Taken after the manifest lookup, so it covers only the case conversion; it is held until the
    // return because the locale is shared.
    Q7ScopedLock guard(&conversionLock());
    name.toLower(conversionLocale());
    return name;
}

}  // namespace Morv
