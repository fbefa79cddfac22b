// The skin loader: the program's own skins loaded from its resources, the exclusions, metrics
// and fonts set around the load, the unload, and the watchdog that ends a process whose load
// hangs (in a child process, as a death test).
#include <gtest/gtest.h>

#include <string>

#include "Q7Foundation/Q7ThreadManager.h"
#include "ui/SkinLoader.h"
#include "ui/StringTable.h"
#include "ui/gr1/environ.h"
#include "ui/gr1/font_faces.h"
#include "uikit.h"
#include "wsi/machine.h"
#include "wsi/presenter.h"
#include "wsi/testkit.h"

namespace {

using namespace Morv;

class SkinLoader : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        build(wsi::testkit::MachineBuilder());
    }
    void TearDown() override {
        XTPSkinManager()->LoadSkin(nullptr, nullptr);
        machine_.reset();
    }
    // Real loads run on a clock of normal speed, so that the watchdog's limits are real seconds
    // however slow the machine is; the tests of slow and hanging loads choose a faster clock.
    void build(wsi::testkit::MachineBuilder builder, double clockScale = 1) {
        machine_.reset();
        machine_ = builder.clockScale(clockScale).build();
        wsi::presenter::setMode(wsi::presenter::Mode::Off);
    }
    static std::u16string programPath() {
        WCHAR path[MAX_PATH]{};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        return path;
    }
    static std::string record() { return wsi::readWholeFile(wsi::machine().store("ui") / "skin.ini"); }
    static bool recorded(const std::string& line) { return record().find(line + "\n") != std::string::npos; }
    static bool watchdogRunning() {
        return Q7ThreadManager::defaultManager()->toString().toStdString().find("ProcessTerminator") !=
               std::string::npos;
    }
    std::unique_ptr<wsi::testkit::TestMachine> machine_;
};

TEST_F(SkinLoader, TheOemCodeChoosesTheSkin) {
    const struct {
        int32_t oem;
        const char16_t* ini;
    } cases[] = {
        {41, u"ServerManagerMORV.ini"},  {42, u"ServerManagerMORV.ini"},  {47, u"ServerManagerMORV.ini"},
        {52, u"ServerManagerMORV.ini"},  {54, u"ServerManagerMORV.ini"},  {1012, u"ServerManagerMORV.ini"},
        {1022, u"ServerManagerMORV.ini"}, {43, u"Q7SetupAmbro.ini"},       {0, u"ServerManagerTYPE1.ini"},
        {1016, u"ServerManagerTYPE1.ini"}, {55, u"ServerManagerTYPE1.ini"}, {-1, u"ServerManagerTYPE1.ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::u16string(SkinLoaderFn::skinIniForOem(c.oem)), c.ini) << c.oem;
}

TEST_F(SkinLoader, EachSkinLoadsWithAllItsImagesFromTheProgramsResources) {
    for (const char16_t* ini : {u"ServerManagerMORV.ini", u"Q7SetupAmbro.ini", u"ServerManagerTYPE1.ini"}) {
        SCOPED_TRACE(std::string(ini, ini + std::char_traits<char16_t>::length(ini)));
        bool result = false;
        SkinLoaderFn::loadSkin(XTPSkinManager(), programPath().c_str(), ini, &result, true);
        EXPECT_TRUE(result);
        EXPECT_TRUE(XTPSkinManager()->IsSkinLoaded());
        EXPECT_TRUE(recorded("loaded=1"));
        EXPECT_TRUE(recorded("sections=7"));
        EXPECT_TRUE(recorded("images=5"));
        EXPECT_TRUE(recorded("missingImages=0"));
        EXPECT_EQ(XTPSkinManager()->GetIniValue(u"Window", u"CaptionHeight"), u"24");
        EXPECT_FALSE(watchdogRunning());
        XTPSkinManager()->LoadSkin(nullptr, nullptr);
    }
}

TEST_F(SkinLoader, ALoadSetsTheKitsMetricsExclusionsAndFonts) {
    LanguageSetting::setIndex(1);  // the fonts follow the language in force at the load
    CXTPSkinManager* skin = XTPSkinManager();
    skin->m_dwSkinFlags = 0x0001;
    const size_t excludedBefore = skin->GetExcludedModules().size();
    ASSERT_TRUE(SkinLoaderFn::loadSkinImpl(skin, programPath().c_str(), u"ServerManagerMORV.ini"));
    LanguageSetting::setIndex(0);

    const XTPCachedSystemMetrics& cached = skin->GetCachedSystemMetrics();
    EXPECT_EQ(cached.cyBorder, 1);
    EXPECT_EQ(cached.cyCaption, 22);
    EXPECT_EQ(cached.cyFrame, 4);
    EXPECT_EQ(cached.smallIcon.cx, 16);
    EXPECT_EQ(cached.smallIcon.cy, 16);
    EXPECT_EQ(cached.icon.cx, 32);
    EXPECT_EQ(cached.icon.cy, 32);
    EXPECT_EQ(skin->m_dwSkinFlags, 0u);
    EXPECT_TRUE(UiEnvironment::instance().skinLoaded.load());
    EXPECT_EQ(gr1::ui_language(), 0x07);
    gr1::set_ui_language(0x09);

    // The exclusions, in their order, the suite's own libraries among them.
    const auto& excluded = skin->GetExcludedModules();
    ASSERT_EQ(excluded.size() - excludedBefore, 81u);
    const auto& expected = SkinLoaderFn::excludedModules();
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(excluded[excludedBefore + i], expected[i]) << i;
    EXPECT_EQ(std::u16string(expected.front()), u"AUDIOSES.dll");
    EXPECT_EQ(std::u16string(expected[35]), u"WS2_32.dll");
    EXPECT_EQ(std::u16string(expected[67]), u"EMBEDDEDBROWSERWEBVIEW*");
    int suitePatterns = 0;
    for (size_t i = 68; i < expected.size(); ++i) {
        const std::u16string name = expected[i];
        EXPECT_TRUE(name.rfind(u"Q7", 0) == 0 && name.back() == u'*') << i;
        ++suitePatterns;
    }
    EXPECT_EQ(suitePatterns, 13);
    EXPECT_NE(std::find(expected.begin(), expected.end(), std::u16string_view(u"Q7ScreenKeyboard*")), expected.end());
    EXPECT_NE(std::find(expected.begin(), expected.end(), std::u16string_view(u"Q7StringTable*")), expected.end());
    EXPECT_TRUE(recorded("excludedModules=" + std::to_string(excluded.size())));
    EXPECT_TRUE(recorded("cachedCaption=22"));

    const CXTPSkinManagerMetrics* m = skin->GetMetrics();
    ASSERT_NE(m, nullptr);
    for (int v : {m->m_cyCaption, m->m_cyOsCaption}) EXPECT_EQ(v, 24);
    for (int v : {m->m_cySmallCaption, m->m_cyOsSmallCaption}) EXPECT_EQ(v, 19);
    for (int v : {m->m_nBorderSize, m->m_cxBorder, m->m_cyBorder}) EXPECT_EQ(v, 1);
    for (int v : {m->m_cxEdge, m->m_cyEdge}) EXPECT_EQ(v, 2);
    for (int v : {m->m_cxHScroll, m->m_cyHScroll, m->m_cxVScroll, m->m_cyVScroll, m->m_nScrollBarSize})
        EXPECT_EQ(v, 17);
    const struct {
        const LOGFONTW& font;
        const char16_t* face;
        int32_t height;
    } fonts[] = {
        {m->m_lfCaption, u"MS Shell Dlg", -12},
        {m->m_lfSmallCaption, u"MS Shell Dlg", -11},
        {m->m_lfMenu, u"MS Shell Dlg 2", -12},
    };
    for (const auto& f : fonts) {
        EXPECT_EQ(std::u16string(f.font.lfFaceName), f.face);
        EXPECT_EQ(f.font.lfHeight, f.height);
        EXPECT_EQ(f.font.lfWeight, 400);
    }
}

TEST_F(SkinLoader, CallsWithoutBothNamesUnloadTheSkin) {
    const std::u16string program = programPath();
    const struct {
        const char16_t* path;
        const char16_t* ini;
    } cases[] = {{nullptr, nullptr}, {u"", u""}, {nullptr, u"ServerManagerMORV.ini"}, {program.c_str(), nullptr}};
    for (const auto& c : cases) {
        ASSERT_TRUE(SkinLoaderFn::loadSkinImpl(XTPSkinManager(), program.c_str(), u"ServerManagerMORV.ini"));
        bool result = true;
        SkinLoaderFn::loadSkin(XTPSkinManager(), c.path, c.ini, &result, true);
        EXPECT_FALSE(result);
        EXPECT_FALSE(XTPSkinManager()->IsSkinLoaded());
        EXPECT_TRUE(recorded("event=unload"));
        EXPECT_FALSE(watchdogRunning());
    }
}

TEST_F(SkinLoader, AFailedLoadLeavesTheProgramUnskinned) {
    machine_->setIni("uikit", "loadFails", "1");
    UiEnvironment::instance().skinLoaded.store(true);
    bool result = true;
    SkinLoaderFn::loadSkin(XTPSkinManager(), programPath().c_str(), u"ServerManagerTYPE1.ini", &result, false);
    EXPECT_FALSE(result);
    EXPECT_FALSE(UiEnvironment::instance().skinLoaded.load());
    EXPECT_EQ(XTPSkinManager()->GetMetrics(), nullptr);
    // A skin the program does not carry fails the same way, and a null result is allowed.
    machine_->setIni("uikit", "loadFails", "0");
    SkinLoaderFn::loadSkin(XTPSkinManager(), programPath().c_str(), u"NoSuchSkin.ini", nullptr, true);
    EXPECT_FALSE(XTPSkinManager()->IsSkinLoaded());
}

TEST_F(SkinLoader, TheWatchdogLivesOnlyForTheCall) {
    SkinLoaderFn::ProcessTerminator load(SkinLoaderFn::loadTimeoutMs);
    EXPECT_EQ(load.name().toStdString(), "ProcessTerminator");
    EXPECT_EQ(load.startTick(), 0u);
    EXPECT_EQ(load.timeout(), 30000u);
    ASSERT_TRUE(load.run(true));
    EXPECT_TRUE(watchdogRunning());
    load.stop();
    load.join();
    EXPECT_FALSE(watchdogRunning());
}

// Loads that finish in time: the process lives on, also across the wrap of the tick count.
// The clock runs four and two times as fast, so that the time left before the limit is still
// 2.5 s and 1.25 s of real time: a loaded machine's delays must not carry a load past it.
TEST_F(SkinLoader, ALoadOrUnloadThatEndsInTimeKeepsTheProcess) {
    const struct {
        const char* hook;
        const char* delay;
        bool withData;
        const char* tickStart;
        double clockScale;
    } cases[] = {
        {"loadDelayMs", "20000", true, nullptr, 0.25},
        {"loadDelayMs", "20000", true, "4294967000", 0.25},
        {"unloadDelayMs", "2500", false, nullptr, 0.5},
    };
    for (const auto& c : cases) {
        wsi::testkit::MachineBuilder builder;
        builder.set("uikit", c.hook, c.delay);
        if (c.tickStart != nullptr) builder.set("clock", "tickStart", c.tickStart);
        build(builder, c.clockScale);
        bool result = !c.withData;
        SkinLoaderFn::loadSkin(XTPSkinManager(), c.withData ? programPath().c_str() : nullptr,
                               c.withData ? u"ServerManagerMORV.ini" : nullptr, &result, true);
        EXPECT_EQ(result, c.withData) << c.hook << " " << c.delay;
        EXPECT_FALSE(watchdogRunning());
    }
}

// Loads that hang: the watchdog ends the process with exit code -1 (the host sees its low
// byte) once the limit has passed, and not before. The parent's clock also counts the child's
// start, so only the lower bound is exact; the exit code shows that the watchdog ended it.
TEST_F(SkinLoader, AHangingLoadOrUnloadEndsTheProcess) {
    build(wsi::testkit::MachineBuilder(), 0.01);
    const struct {
        const char* hook;
        const char16_t* path;
        const char16_t* ini;
        uint32_t limit;
    } cases[] = {
        {"loadDelayMs", u"program", u"ServerManagerMORV.ini", 30000},
        {"unloadDelayMs", nullptr, nullptr, 5000},
        // An INI name alone is no skin data: the unload's limit.
        {"unloadDelayMs", nullptr, u"ServerManagerMORV.ini", 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hook);
        machine_->setIni("uikit", c.hook, "600000");
        const std::u16string path = c.path != nullptr ? programPath() : std::u16string();
        const DWORD start = GetTickCount();
        EXPECT_EXIT(SkinLoaderFn::loadSkin(XTPSkinManager(), c.path != nullptr ? path.c_str() : nullptr, c.ini,
                                           nullptr, true),
                    ::testing::ExitedWithCode(0xFF), "");
        const DWORD elapsed = GetTickCount() - start;
        EXPECT_GE(elapsed, c.limit);
        machine_->setIni("uikit", c.hook, "0");
    }
}

TEST_F(SkinLoader, WithoutTheWatchdogAHangingLoadIsWaitedFor) {
    build(wsi::testkit::MachineBuilder(), 0.01);
    machine_->setIni("uikit", "loadDelayMs", "31000");
    bool result = false;
    SkinLoaderFn::loadSkin(XTPSkinManager(), programPath().c_str(), u"ServerManagerMORV.ini", &result, false);
    EXPECT_TRUE(result);
}

}  // namespace
