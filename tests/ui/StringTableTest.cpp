/*
 * Checks the UI text tables, the switch between them and the choice of language at start. A table
 * is an array of text pointers indexed by id, and a language index leads to a slot in
 * stringTables, with two slots swapped in for certain OEM codes or variants. setUiLanguage()
 * changes both a table pointer and the process-wide LanguageSetting, which is why the tests that
 * switch restore that state. The later tests follow the path of a stored choice: it is read from
 * the registry, compared with the list the OEM offers, and replaced by the OEM's default if it
 * isn't listed.
 */
#include "ui/StringTable.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "ui/ProductIdentity.h"
#include "wsi/testkit.h"

namespace Morv {
namespace {

// Signed, to match the int32_t slot numbers used here, where -1 can stand for no slot.
constexpr int32_t slotCount = static_cast<int32_t>(stringTableLanguageCount);

// Copies the text so that comparisons look at its contents; comparing table[id] directly compares
// storage addresses, which other tests here do on purpose. The id must be below
// stringTableTextCount.
std::u16string text(StringTable table, uint32_t id) {
    return std::u16string(table[id]);
}

// The language state is process-wide: each test starts in English with the identity at load.
class UiLanguage : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    // Restores the state afterwards too, since tests without this fixture read the same globals.
    void TearDown() override { reset(); }
    // Writes the globals directly instead of calling setUiLanguage(), the function under test. The
    // identity belongs to the reset because its OEM code and variant influence which slot a switch
    // picks.
    static void reset() {
        currentStringTable = stringTables[0];
        LanguageSetting::setIndex(0);
        productIdentity = ProductIdentity{};
    }
};

// Uses no fixture on purpose: a reset would set English itself and hide what the program has at
// load.
TEST(StringTableLoad, EnglishIsInForceBeforeAnyChoice) {
    EXPECT_EQ(currentStringTable, stringTables[0]);
    EXPECT_EQ(LanguageSetting::index(), 0u);
    EXPECT_EQ(text(currentStringTable, 61), u"Cancel");
}

TEST(StringTableData, EverySlotListsEveryIdWithANonEmptyText) {
    for (int32_t slot = 0; slot < slotCount; ++slot) {
        // The assertions stop the test before a null table or a null text would be dereferenced by
        // the next check.
        ASSERT_NE(stringTables[slot], nullptr) << slot;
        for (uint32_t id = 0; id < stringTableTextCount; ++id) {
            ASSERT_NE(stringTables[slot][id], nullptr) << "slot " << slot << " id " << id;
            ASSERT_NE(stringTables[slot][id][0], u'\0') << "slot " << slot << " id " << id;
        }
    }
}

TEST(StringTableData, SlotSeventeenIsTheEnglishArrayAndEveryOtherSlotIsItsOwn) {
    EXPECT_EQ(stringTables[17], stringTables[0]);
    // Holds array addresses, so the size comes out one below the slot count only if no two of the
    // remaining slots share an array. Slot 17 is left out because it repeats slot 0.
    std::set<StringTable> arrays;
    for (int32_t slot = 0; slot < slotCount; ++slot) {
        if (slot != 17) arrays.insert(stringTables[slot]);
    }
    EXPECT_EQ(arrays.size(), stringTableLanguageCount - 1);
}

TEST(StringTableData, EnglishTextsAsTheProgramShowsThem) {
    struct Case {
        uint32_t id;
        const char16_t* english;
    };
    const Case cases[] = {
        {61, u"Cancel"},
        {65, u"Close"},
        {113, u"NAMVO"},
        {283, u"OK"},
        {3000, u"Click \"Close\" to exit."},
        {3115, u"Uninstall %s"},
        {3560, u"Login %d times failed."},
        {3575, u"Onestop Service"},
        {3734, u"NEMLO"},
        {3761, u"Connection Failed to \"%s\""},
        {6781, u"Please log in with administrator privileges and try again."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(stringTables[0], c.id), c.english) << c.id;
    }
}

TEST(StringTableData, UntranslatedEntriesShareTheStorageOfTheirBase) {
    // Names that no language translates, and an id without wording, are the English storage
    // itself in every slot.
    for (int32_t slot = 1; slot < slotCount; ++slot) {
        // Compares addresses, so an equal text in separate storage fails as well.
        for (uint32_t id : {0u, 113u, 3575u, 3734u, 4582u}) {
            EXPECT_EQ(stringTables[slot][id], stringTables[0][id]) << "slot " << slot << " id " << id;
        }
    }
    // A translated slot points at English storage wherever it has no translation of its own.
    uint32_t shared = 0;
    // Slot 1 must hold both kinds of entry, at least one shared with English and at least one of
    // its own.
    for (uint32_t id = 0; id < stringTableTextCount; ++id) {
        if (stringTables[1][id] == stringTables[0][id]) ++shared;
    }
    EXPECT_GT(shared, 0u);
    EXPECT_LT(shared, stringTableTextCount);
    // An entry with the very text of its base is the base's storage, never a copy.
    for (int32_t slot = 1; slot < slotCount; ++slot) {
        // Slot 26 builds on slot 5 and slot 28 on slot 6; the others build on English. An entry of
        // slot 26 that reads the same as slot 5's must therefore be slot 5's pointer.
        const int32_t base = slot == 26 ? 5 : slot == 28 ? 6 : 0;
        for (uint32_t id = 0; id < stringTableTextCount; ++id) {
            if (text(stringTables[slot], id) == text(stringTables[base], id)) {
                ASSERT_EQ(stringTables[slot][id], stringTables[base][id]) << "slot " << slot << " id " << id;
            }
        }
    }
}

TEST(StringTableData, SecondWordingsDifferFromTheFirstOnlyInTheirOwnEntries) {
    struct Case {
        int32_t second;
        int32_t first;
    };
    for (const Case c : {Case{26, 5}, Case{28, 6}}) {
        uint32_t differing = 0;
        for (uint32_t id = 0; id < stringTableTextCount; ++id) {
            // The same address means the entry is inherited. A different address must also bring a
            // different text, so a mere copy of the first wording fails, and the count below makes
            // sure that the second wording has at least one entry of its own.
            if (stringTables[c.second][id] == stringTables[c.first][id]) continue;
            ++differing;
            EXPECT_NE(text(stringTables[c.second], id), text(stringTables[c.first], id)) << id;
        }
        EXPECT_GT(differing, 0u) << c.second;
    }
}

TEST(StringTableData, TranslationsKeepThePrintfDirectivesOfTheEnglishText) {
    // A caller fills a text with the arguments the English text asks for.
    const std::regex directive("%[-+ #0]*(\\*|[0-9]+)?(\\.(\\*|[0-9]+))?(hh|h|ll|l|L|I64|I32|I|w)?[A-Za-z@]");
    // Joins the directives of a text in order, so "Login %d times failed." gives "%d". Order
    // matters: "%s %d" and "%d %s" give different results, as swapped arguments would be read with
    // the wrong type.
    auto directives = [&](const char16_t* units) {
        std::string narrow;
        // The pattern works on char, so each unit outside ASCII becomes '?', which can't be part
        // of a match.
        for (const char16_t* p = units; *p; ++p) narrow += *p < 0x80 ? static_cast<char>(*p) : '?';
        std::string all;
        for (std::sregex_iterator it(narrow.begin(), narrow.end(), directive), end; it != end; ++it) {
            all += it->str();
        }
        return all;
    };
    for (int32_t slot = 1; slot < slotCount; ++slot) {
        for (uint32_t id = 0; id < stringTableTextCount; ++id) {
            if (stringTables[slot][id] == stringTables[0][id]) continue;
            EXPECT_EQ(directives(stringTables[slot][id]), directives(stringTables[0][id]))
                << "slot " << slot << " id " << id;
        }
    }
}

TEST(LanguageSettingIndex, AcceptsZeroToTwentyEightOnly) {
    struct Case {
        uint32_t index;
        bool stored;
    };
    // 28 is the last index accepted and 29 the first refused; the largest value shows that no wrap
    // to a small or negative index gets through.
    const Case cases[] = {{0, true}, {17, true}, {28, true}, {29, false}, {40, false}, {0xFFFFFFFFu, false}};
    for (const Case& c : cases) {
        // Each case starts from 3, a value no case uses, so a refused index must leave exactly 3
        // behind.
        ASSERT_TRUE(LanguageSetting::setIndex(3));
        EXPECT_EQ(LanguageSetting::setIndex(c.index), c.stored) << c.index;
        EXPECT_EQ(LanguageSetting::index(), c.stored ? c.index : 3u) << c.index;
    }
    // There is no fixture here to put the process-wide index back to English.
    LanguageSetting::setIndex(0);
}

TEST(StringTableForLanguage, SubstitutesAndRefuses) {
    struct Case {
        int32_t index;
        int32_t oemCode;
        int32_t variant;
        int32_t slot;   // -1: null
    };
    // OEM code 1016 turns slot 5 into 26, and variant 20 turns slot 6 into 28. Each condition
    // affects only its own slot: 1016 leaves 6 alone and variant 20 leaves 5 alone. Asking for 26
    // or 28 directly needs neither condition. The lowest int32_t is written as a subtraction
    // because 2147483648 doesn't fit an int.
    const Case cases[] = {
        {0, 0, 0, 0},       {17, 0, 0, 17},     {5, 0, 0, 5},        {5, 1016, 0, 26},
        {5, 1015, 0, 5},    {5, 0, 20, 5},      {6, 0, 20, 28},      {6, 1016, 0, 6},
        {6, 0, 19, 6},      {26, 0, 0, 26},     {28, 0, 0, 28},      {25, 0, 0, 25},
        {-1, 0, 0, -1},     {29, 0, 0, -1},     {-2147483647 - 1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        // Null is chosen before indexing, as slot -1 would read in front of the array.
        StringTable expected = c.slot < 0 ? nullptr : stringTables[c.slot];
        EXPECT_EQ(stringTableForLanguage(c.index, c.oemCode, c.variant), expected)
            << c.index << " " << c.oemCode << " " << c.variant;
    }
}

TEST_F(UiLanguage, SwitchesSubstitutesAndRefuses) {
    struct Case {
        int32_t oemCode;
        int32_t variant;
        int32_t index;
        int32_t shownSlot;        // the array in currentStringTable afterwards
        uint32_t settingAfter;    // LanguageSetting afterwards
    };
    // Each case starts from German, so a refusal visibly changes nothing.
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {0, 0, 17, 0, 17},        // the English array, the setting stays 17
        {0, 0, 5, 5, 5},
        {1016, 0, 5, 26, 5},      // second Korean wording, the setting stays 5
        {1016, 0, 6, 6, 6},
        {0, 20, 6, 28, 6},        // second Japanese wording, the setting stays 6
        {0, 20, 5, 5, 5},
        {0, 0, 28, 28, 28},
        {0, 0, 29, 1, 1},         // refused: nothing changes
        {0, 0, -1, 1, 1},
        {1016, 20, 100, 1, 1},
    };
    for (const Case& c : cases) {
        // Clears what the previous case set, so that the switch to slot 1 starts from a neutral
        // identity.
        productIdentity.oemCode = 0;
        productIdentity.variant = 0;
        setUiLanguage(1);
        ASSERT_EQ(currentStringTable, stringTables[1]);
        // The identity has to be in place before the switch, which reads it when called. With OEM
        // code 1016 and index 5 the table becomes slot 26 while the setting records the requested
        // 5, so a later switch from that setting substitutes again.
        productIdentity.oemCode = c.oemCode;
        productIdentity.variant = c.variant;
        setUiLanguage(c.index);
        EXPECT_EQ(currentStringTable, stringTables[c.shownSlot]) << c.index << " oem " << c.oemCode;
        EXPECT_EQ(LanguageSetting::index(), c.settingAfter) << c.index << " oem " << c.oemCode;
    }
}

TEST_F(UiLanguage, ReadersSeeTheSwitchAtTheirNextRead) {
    // This pointer stays usable across the switch, because switching selects another array and
    // leaves the texts where they are. It also means that a reader who keeps a text pointer goes
    // on showing the old language until it reads the table again.
    const char16_t* before = currentStringTable[61];
    setUiLanguage(1);
    EXPECT_EQ(currentStringTable[61], stringTables[1][61]);
    EXPECT_NE(std::u16string(currentStringTable[61]), std::u16string(before));
    setUiLanguage(0);
    EXPECT_EQ(currentStringTable[61], before);
}

TEST_F(UiLanguage, SwitchesAnyTableTheCallerPasses) {
    StringTable table = stringTables[0];
    // Only the caller's pointer moves to slot 2, yet the setting is process-wide and changes all
    // the same. After this call currentStringTable and LanguageSetting no longer agree.
    setUiLanguage(table, 2);
    EXPECT_EQ(table, stringTables[2]);
    EXPECT_EQ(currentStringTable, stringTables[0]);
    EXPECT_EQ(LanguageSetting::index(), 2u);
}

TEST(LanguageIdForIndex, GivesTheSlotsLanguageAndEnglishBeyond) {
    struct Case {
        uint32_t index;
        uint16_t langId;
    };
    // Several slots share an id: 17 has that of 0, 26 that of 5, 28 that of 6, and 20 and 24 have
    // the same one. An id therefore can't be turned back into a slot. Indexes from 29 up get the
    // English id instead of an error.
    const Case cases[] = {
        {0, 0x09},  {1, 0x07},  {2, 0x0c},  {3, 0x10},  {4, 0x0a},    {5, 0x12},  {6, 0x11},
        {7, 0x7c04}, {8, 0x04}, {9, 0x06},  {10, 0x13}, {11, 0x15},   {12, 0x1d}, {13, 0x16},
        {14, 0x05}, {15, 0x19}, {16, 0x0e}, {17, 0x09}, {18, 0x0b},   {19, 0x1f}, {20, 0x1a},
        {21, 0x02}, {22, 0x29}, {23, 0x01}, {24, 0x1a}, {25, 0x1e},   {26, 0x12}, {27, 0x0d},
        {28, 0x11}, {29, 0x09}, {40, 0x09}, {0xFFFFFFFFu, 0x09},
    };
    for (const Case& c : cases) EXPECT_EQ(languageIdForIndex(c.index), c.langId) << c.index;
}

TEST(DefaultLanguageForOem, JapaneseKoreanOrEnglish) {
    struct Case {
        int32_t oemCode;
        int32_t language;
    };
    // Codes next to the listed ones, such as 41, 55, 999 and 1023, fall back to English, so the
    // special codes can't be widened into ranges that cover them.
    const Case cases[] = {
        {6, 6},    {46, 6},   {49, 6},   {50, 6},    {34, 5},   {42, 5},   {48, 5},
        {54, 5},   {1000, 5}, {1011, 5}, {1016, 5},  {1022, 5}, {0, 0},    {41, 0},
        {55, 0},   {56, 0},   {999, 0},  {1023, 0},  {-1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(defaultLanguageForOem(c.oemCode), c.language) << c.oemCode;
}

TEST(LanguagesForOem, ListsInTheOemsOrder) {
    using List = std::vector<int32_t>;
    // Vectors compare element by element, so these lists fix the order of the offer as well as its
    // contents; 0, 1, 2 and 0, 2, 1 are different results.
    const List few{0, 1, 2, 3, 4};
    const List centralEurope{0, 1, 2, 3, 4, 10, 11, 14, 19, 15, 16};
    const List northEurope{0, 2, 1, 3, 4, 9, 10, 11, 13, 12, 18, 14, 19, 15, 8};
    const List west{0, 2, 4};
    const List korean{0, 5};
    const List maker{0, 1, 2, 3, 4, 9, 20, 24, 5, 6, 7, 8, 10, 11, 13, 12, 18, 14, 19, 15, 21, 16, 22, 23, 27};
    const List fewAndKorean{0, 1, 2, 3, 4, 5};
    // The list for codes without one of their own, including -1. It lacks 12, 18, 19, 20, 24 and
    // 27 from the longest list but keeps 5 and 6, which codes such as 48 and 1000 need because
    // their default is 5.
    const List others{0, 1, 2, 3, 4, 9, 5, 6, 7, 8, 10, 11, 13, 14, 15, 21, 16, 22, 23};
    struct Case {
        int32_t oemCode;
        // A reference, so the lists above must outlive the cases.
        const List& languages;
    };
    const Case cases[] = {
        {2, few},          {17, few},        {5, centralEurope}, {12, centralEurope}, {11, northEurope},
        {22, west},        {36, west},       {34, korean},       {42, korean},        {54, korean},
        {1007, korean},    {1009, korean},   {1012, korean},     {1016, korean},      {1022, korean},
        {41, maker},       {47, maker},      {52, maker},        {55, maker},         {43, fewAndKorean},
        {0, others},       {1, others},      {48, others},       {53, others},        {1000, others},
        {1006, others},    {1010, others},   {1011, others},     {1023, others},      {-1, others},
    };
    for (const Case& c : cases) {
        List list{99, 98};   // whatever the caller held is replaced
        languagesForOem(c.oemCode, list);
        EXPECT_EQ(list, c.languages) << c.oemCode;
    }
}

TEST(LanguagesForOem, NoListOffersTheHiddenSlotsAndEveryDefaultIsOffered) {
    // The range runs past both ends of the codes tested above, so codes without a rule of their
    // own are covered too.
    for (int32_t oem = -2; oem <= 1030; ++oem) {
        std::vector<int32_t> list;
        languagesForOem(oem, list);
        // These slots have tables and can be set by index, but no OEM's list may offer them.
        for (int32_t hidden : {17, 25, 26, 28}) {
            EXPECT_EQ(std::count(list.begin(), list.end(), hidden), 0) << oem << " offers " << hidden;
        }
        // A count of exactly 1 rules out duplicates as well as a missing default.
        // chooseUiLanguage() relies on this: when it falls back to the default, the result must
        // still be a language on offer.
        EXPECT_EQ(std::count(list.begin(), list.end(), defaultLanguageForOem(oem)), 1) << oem;
    }
}

TEST(ChooseUiLanguage, StoredLanguageWhenOfferedElseTheOemDefault) {
    struct Case {
        int32_t oemCode;
        int32_t stored;
        int32_t chosen;
    };
    const Case cases[] = {
        {22, 5, 0},      // Korean is not offered by OEM 22: its default, English
        {48, -1, 5},     // no setting: the default Korean, which the list offers
        {48, 6, 6},
        {22, 4, 4},
        {41, 27, 27},
        {0, 17, 0},      // slot 17 is in no list
        {1016, 26, 5},   // the second wording is reached only through slot 5
        {1016, 5, 5},
        {50, 100, 6},
        {0, -1, 0},
    };
    for (const Case& c : cases) {
        // The stored index survives only if it is in the OEM's list. For OEM 50 the stored 100 is
        // in no list, so its default 6 is chosen; for OEM 41 the stored 27 is listed and stays.
        EXPECT_EQ(chooseUiLanguage(c.oemCode, c.stored), c.chosen) << c.oemCode << " " << c.stored;
    }
}

// The user's setting as the registry holds it, on a fresh machine per case.
class StoredUiLanguage : public ::testing::Test {
protected:
    // The same path serves 32-bit and 64-bit programs, since Windows doesn't redirect this part of
    // HKCU.
    static constexpr const char16_t* userKey = u"Software\\MALVO\\MALVO_Launcher\\UI";
    // HKLM's software keys that a 32-bit program reads lie under WOW6432Node.
    static constexpr const char16_t* machineKey = u"SOFTWARE\\WOW6432Node\\MALVO\\MALVO_Launcher\\UI";

    std::unique_ptr<wsi::testkit::TestMachine> machine;
};

TEST_F(StoredUiLanguage, ReadsAFourByteDwordAndNothingElse) {
    struct Case {
        const char* what;
        const char* hive;
        uint32_t type;
        // Raw bytes with an explicit length, because a plain literal would end at its first zero
        // byte. The lowest byte comes first, so "\x05\0\0\0" is 5.
        std::string data;
        // 0 reads the user's hive and 1 the machine's; another value reads neither and gives -1.
        int32_t selector;
        int32_t expected;
    };
    const Case cases[] = {
        {"user dword", "HKCU", REG_DWORD, std::string("\x05\0\0\0", 4), 0, 5},
        {"user dword 28", "HKCU", REG_DWORD, std::string("\x1c\0\0\0", 4), 0, 28},
        {"user dword, machine asked", "HKCU", REG_DWORD, std::string("\x05\0\0\0", 4), 1, -1},
        {"machine dword", "HKLM", REG_DWORD, std::string("\x06\0\0\0", 4), 1, 6},
        {"string", "HKCU", REG_SZ, std::string("5\0\0\0", 4), 0, -1},
        {"binary of four bytes", "HKCU", REG_BINARY, std::string("\x05\0\0\0", 4), 0, -1},
        {"short dword", "HKCU", REG_DWORD, std::string("\x05\0", 2), 0, -1},
        {"unknown selector", "HKCU", REG_DWORD, std::string("\x05\0\0\0", 4), 2, -1},
    };
    for (const Case& c : cases) {
        // Removes the old machine first. Assignment alone would build the new one while the old
        // one still exists.
        machine.reset();
        machine = wsi::testkit::MachineBuilder()
                      .regValue(c.hive, std::string(c.hive) == "HKLM" ? machineKey : userKey, u"LANGUAGE",
                                c.type, c.data)
                      .build();
        EXPECT_EQ(readUiLanguageSetting(c.selector), c.expected) << c.what;
    }
}

TEST_F(StoredUiLanguage, MissingKeyOrValueIsNoSetting) {
    machine = wsi::testkit::MachineBuilder().build();
    EXPECT_EQ(readUiLanguageSetting(0), -1);
    EXPECT_EQ(readUiLanguageSetting(1), -1);
    machine.reset();
    // Here the key exists but holds a differently named value, which must count as no setting just
    // like a missing key.
    machine = wsi::testkit::MachineBuilder().regDword("HKCU", userKey, u"OTHER", 5).build();
    EXPECT_EQ(readUiLanguageSetting(0), -1);
}

// The 32-bit view is asked for only under WOW64; a 64-bit process reads HKLM's own keys.
TEST_F(StoredUiLanguage, TheMachineSettingIsReadInTheViewOfTheProcess) {
    struct Case {
        bool x64;
        int processBits;
        const char16_t* key;
        int32_t expected;
    };
    // The 32-bit process on 64-bit Windows finds the value under WOW6432Node, and the 64-bit
    // process must not see it there. On 32-bit Windows there is no second view, so the plain path
    // is read.
    const Case cases[] = {
        {true, 32, machineKey, 6},
        {true, 64, u"SOFTWARE\\MALVO\\MALVO_Launcher\\UI", 6},
        {true, 64, machineKey, -1},
        {false, 32, u"SOFTWARE\\MALVO\\MALVO_Launcher\\UI", 6},
    };
    for (const Case& c : cases) {
        machine.reset();
        machine = wsi::testkit::MachineBuilder()
                      .architecture(c.x64, c.processBits)
                      .regDword("HKLM", c.key, u"LANGUAGE", 6)
                      .build();
        EXPECT_EQ(readUiLanguageSetting(1), c.expected) << c.x64 << " " << c.processBits;
    }
}

TEST_F(StoredUiLanguage, SelectsTheStoredLanguageOnlyWhenTheOemOffersIt) {
    struct Case {
        int32_t oemCode;
        // Empty means that no value is written at all, which differs from a stored 0, the index of
        // English.
        std::optional<uint32_t> stored;
        int32_t chosen;
    };
    const Case cases[] = {
        {22, 5u, 0},            // OEM 22 offers no Korean: its default, English
        {22, 2u, 2},
        {48, std::nullopt, 5},  // no setting: the default Korean
        {0, 0xFFFFFFFFu, 0},
        {1016, 5u, 5},
        {50, 7u, 7},
    };
    for (const Case& c : cases) {
        machine.reset();
        wsi::testkit::MachineBuilder builder;
        if (c.stored) builder.regDword("HKCU", userKey, u"LANGUAGE", *c.stored);
        machine = builder.build();
        // For OEM 22 the stored 5 is read but isn't in its list of 0, 2 and 4, so the default 0
        // comes back.
        EXPECT_EQ(selectUiLanguage(c.oemCode, 0), c.chosen) << c.oemCode;
    }
    machine.reset();
    machine = wsi::testkit::MachineBuilder().regString("HKCU", userKey, u"LANGUAGE", u"1").build();
    // OEM 41 offers slot 1, so a reader that parsed the string would choose 1. Getting the default
    // 0 shows that the value's type was refused.
    EXPECT_EQ(selectUiLanguage(41, 0), 0);   // not a number of the registry's own kind
}

}  // namespace
}  // namespace Morv
