/*
 * Checks how an OEM code, a product type and certificate bits are turned into program names, a
 * site code and a name service server. Type 7 selects the client name, type 9 the mobile player,
 * and the other types the suite name. Default and maker names are spelled out, while many partner
 * names are only compared with one another or counted in sets. The tests of clientProgramName and
 * rmsProgramName take productDisplayName as their yardstick, so a failure there can spread to
 * them. The current language is global state, and the one test that switches it has a fixture to
 * put it back.
 */
#include "ui/ProductIdentity.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ui/StringTable.h"

namespace Morv {
namespace {

// Building a string from a null pointer is undefined, so null becomes a visible text that makes
// the comparison fail instead.
std::u16string str(const char16_t* text) {
    return text == nullptr ? std::u16string(u"(null)") : std::u16string(text);
}

// Lets names held in a Q7String be compared in the same way as plain character pointers.
std::u16string str(const Q7String& text) {
    return text.str();
}

// Assigns the fields directly instead of calling set(), so that codes which set() refuses, such as
// 999, can be tried too.
ProductIdentity identity(int32_t oemCode, uint32_t productType, uint32_t certFlags = 0) {
    ProductIdentity id;
    id.oemCode = oemCode;
    id.productType = productType;
    id.certFlags = certFlags;
    return id;
}

// With type 9 these codes keep the MORV prefix in the client program name, whereas 0 and 43 give
// plain "MobilePlayer".
const int32_t makerCodes[] = {41, 42, 47, 52, 54, 1012, 1022};

TEST(ProductIdentitySet, StartsAtOemZeroTypeOne) {
    const ProductIdentity fresh;
    EXPECT_EQ(fresh.oemCode, 0);
    EXPECT_EQ(fresh.productType, 1u);
    EXPECT_EQ(fresh.certFlags, 0u);
    EXPECT_EQ(fresh.variant, 0);
    // This reads the global object, so it holds only while no earlier test in the same process has
    // changed it.
    EXPECT_EQ(productIdentity.productType, 1u);
}

// Code and type are judged separately, and the result is true only if both were accepted. From 7
// and 4, {56, 3} keeps code 7 but stores type 3, while {1000, 10} stores 1000 and keeps type 4.
// The cases mark the limits: 55, 1000 and 1022 are accepted, 56, 999 and 1023 refused; type 9 is
// accepted, 10 refused.
TEST(ProductIdentitySet, StoresEachFieldInRangeAndKeepsARefusedOne) {
    struct Case {
        int32_t oemCode;
        uint32_t productType;
        bool result;
        int32_t oemAfter;
        uint32_t typeAfter;
    };
    // Each case starts from OEM 7, type 4.
    const Case cases[] = {
        {56, 3, false, 7, 3},
        {1000, 10, false, 1000, 4},
        {0, 0, true, 0, 0},
        {55, 9, true, 55, 9},
        {1022, 7, true, 1022, 7},
        {-1, 1, false, 7, 1},
        {999, 2, false, 7, 2},
        {1023, 2, false, 7, 2},
        {12, 0xFFFFFFFFu, false, 12, 4},
        {-5, 11, false, 7, 4},
    };
    for (const Case& c : cases) {
        ProductIdentity id;
        // No case uses code 7 or type 4, so a kept value cannot be mistaken for a stored one.
        ASSERT_TRUE(id.set(7, 4));
        // Set to a value other than the default, to show that set() leaves the certificate bits
        // alone.
        id.certFlags = 0x80;
        EXPECT_EQ(id.set(c.oemCode, c.productType), c.result) << c.oemCode << " " << c.productType;
        EXPECT_EQ(id.oemCode, c.oemAfter) << c.oemCode << " " << c.productType;
        EXPECT_EQ(id.productType, c.typeAfter) << c.oemCode << " " << c.productType;
        EXPECT_EQ(id.certFlags, 0x80u);
    }
}

TEST(ProductDisplayName, NamesGivenForTheMakerAndTheDefaults) {
    struct Case {
        int32_t oemCode;
        uint32_t productType;
        uint32_t certFlags;
        const char16_t* name;
    };
    // Client and suite names are chosen independently: 47 has the default client name "Dulvi" but
    // the maker's suite name, and 1002 likewise has only a suite name of its own. Codes without an
    // entry, such as 999 and -1, fall back to the defaults.
    const Case cases[] = {
        {0, 0, 0, u"Zelbo"},              {0, 1, 0, u"Zelbo"},
        {0, 7, 0, u"Dulvi"},              {0, 9, 0, u"MORV MobilePlayer"},
        {999, 3, 0, u"Zelbo"},            {-1, 7, 0, u"Dulvi"},
        {41, 7, 0, u"MORV Center"},       {52, 7, 0, u"MORV Center"},
        {41, 1, 0, u"MORV Solution Suite"}, {52, 8, 0, u"MORV Solution Suite"},
        {47, 7, 0, u"Dulvi"},             {47, 0, 0, u"MORV Solution Suite"},
        {1002, 7, 0, u"Dulvi"},           {1002, 2, 0, u"HALVIK"},
        {1016, 9, 0, u"MORV MobilePlayer"}, {43, 9, 0xFF, u"MORV MobilePlayer"},
        {42, 1, 0, u"Zelbo"},             {54, 7, 0, u"Dulvi"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(productDisplayName(c.oemCode, c.productType, c.certFlags)), str(c.name))
            << c.oemCode << " " << c.productType;
    }
}

TEST(ProductDisplayName, OwnNamesFollowTheSharingRules) {
    const std::u16string dulvi = u"Dulvi";
    const std::u16string zelbo = u"Zelbo";
    // Own client name, default suite name.
    for (int32_t oem : {6, 20, 22, 26, 34, 36, 49, 51, 53, 1009, 1013}) {
        // The partner's name is not spelled out; it only has to differ from the default.
        EXPECT_NE(str(productDisplayName(oem, 7, 0)), dulvi) << oem;
        EXPECT_EQ(str(productDisplayName(oem, 1, 0)), zelbo) << oem;
    }
    // Own client name and a second, different suite name.
    for (int32_t oem : {11, 17, 23, 29, 43, 50, 1010, 1011, 1018}) {
        const std::u16string client = str(productDisplayName(oem, 7, 0));
        const std::u16string suite = str(productDisplayName(oem, 1, 0));
        EXPECT_NE(client, dulvi) << oem;
        EXPECT_NE(suite, zelbo) << oem;
        // Catches a table row in which the client name was copied into the suite column.
        EXPECT_NE(client, suite) << oem;
    }
    // Default client name, own suite name.
    for (int32_t oem : {33, 48}) {
        EXPECT_EQ(str(productDisplayName(oem, 7, 0)), dulvi) << oem;
        EXPECT_NE(str(productDisplayName(oem, 0, 0)), zelbo) << oem;
    }
    // One name shared by 1007, 1014 and 1015, for each column.
    for (uint32_t type : {0u, 7u}) {
        // Type 0 reads the suite column and type 7 the client column. 1008 has a different name
        // here, although it shares the site code and the server of these three.
        const std::u16string shared = str(productDisplayName(1007, type, 0));
        EXPECT_NE(shared, type == 7 ? dulvi : zelbo);
        EXPECT_EQ(str(productDisplayName(1014, type, 0)), shared);
        EXPECT_EQ(str(productDisplayName(1015, type, 0)), shared);
        EXPECT_NE(str(productDisplayName(1008, type, 0)), shared);
    }
    // OEM 1016: one name for every type but 9.
    const std::u16string own1016 = str(productDisplayName(1016, 0, 0));
    EXPECT_NE(own1016, zelbo);
    // The range includes type 7, so client and suite names are the same for this code. Both
    // certificate bits are set to show that they have no effect here.
    for (uint32_t type = 0; type <= 8; ++type) EXPECT_EQ(str(productDisplayName(1016, type, 0xC0)), own1016);
}

TEST(ProductDisplayName, CertificateBitsSelectTheSecondSuiteName) {
    struct Case {
        int32_t oemCode;
        uint32_t selectingBit;
        uint32_t otherBit;
    };
    // 1017 and 1020 react to 0x40, 1019 and 1021 to 0x80. Trying the other bit as well shows that
    // each code looks at its own bit and not at any bit that is set.
    for (const Case c : {Case{1017, 0x40, 0x80}, Case{1020, 0x40, 0x80}, Case{1019, 0x80, 0x40},
                         Case{1021, 0x80, 0x40}}) {
        const std::u16string first = str(productDisplayName(c.oemCode, 1, 0));
        EXPECT_NE(first, u"Zelbo") << c.oemCode;
        EXPECT_NE(str(productDisplayName(c.oemCode, 1, c.selectingBit)), first) << c.oemCode;
        EXPECT_EQ(str(productDisplayName(c.oemCode, 1, c.otherBit)), first) << c.oemCode;
        // The client name does not depend on the bits.
        EXPECT_EQ(str(productDisplayName(c.oemCode, 7, c.selectingBit)), str(productDisplayName(c.oemCode, 7, 0)));
        EXPECT_NE(str(productDisplayName(c.oemCode, 7, 0)), u"Dulvi") << c.oemCode;
    }
}

TEST(ProductDisplayName, NeverNull) {
    // Runs from below zero, through the gap between 55 and 1000, to past 1022, with types inside
    // and outside the accepted range.
    for (int32_t oem = -3; oem <= 1030; ++oem) {
        for (uint32_t type : {0u, 1u, 7u, 9u, 10u, 0xFFFFFFFFu}) {
            const char16_t* name = productDisplayName(oem, type, 0xFFFFFFFFu);
            // Has to stop the test, because the next line reads the first character.
            ASSERT_NE(name, nullptr) << oem << " " << type;
            EXPECT_NE(name[0], u'\0') << oem << " " << type;
        }
    }
}

TEST(ClientProgramName, EditionWordsAndExceptions) {
    // Expected partner names are built from the display name, so these cases test only what
    // clientProgramName adds or changes.
    auto display = [](int32_t oem, uint32_t type, uint32_t cert = 0) {
        return str(productDisplayName(oem, type, cert));
    };
    struct Case {
        int32_t oemCode;
        uint32_t productType;
        uint32_t certFlags;
        std::u16string name;
    };
    // Type 0 adds an edition word: "Basic" by default, "Compact" for 41 and 47, " - Lite" for 17
    // and none for 11 and 43. Types 1 and 2 add nothing. The second suite name of 1019, chosen by
    // 0x80, takes no word either, while that of 1017, chosen by 0x40, still gets "Basic".
    const Case cases[] = {
        {0, 0, 0, u"Zelbo Basic"},
        {0, 1, 0, u"Zelbo"},                                   // no trailing blank
        {0, 2, 0, u"Zelbo"},
        {999, 0, 0, u"Zelbo Basic"},
        {41, 0, 0, u"MORV Solution Suite Compact"},
        {47, 0, 0, u"MORV Solution Suite Compact"},
        {41, 2, 0, u"MORV Solution Suite"},
        {52, 0, 0, u"MORV Solution Suite Basic"},
        {17, 0, 0, display(17, 0) + u" - Lite"},
        {17, 1, 0, display(17, 1)},
        {11, 0, 0, display(11, 0)},                            // no edition word
        {43, 0, 0, display(43, 0)},
        {1002, 0, 0, u"HALVIK Basic"},
        {1016, 0, 0, display(1016, 0) + u" Basic"},
        {1019, 0, 0, display(1019, 0) + u" Basic"},
        {1019, 0, 0x80, display(1019, 0, 0x80)},               // the second name, as it stands
        {1021, 1, 0x80, display(1021, 1, 0x80)},
        {1017, 0, 0x40, display(1017, 0, 0x40) + u" Basic"},
        {0, 7, 0, u"Dulvi"},
        {41, 7, 0, u"MORV Center"},
        {6, 7, 0, display(6, 7)},
        {1016, 7, 0, display(1016, 7)},
        {0, 9, 0, u"MobilePlayer"},
        {43, 9, 0, u"MobilePlayer"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str(clientProgramName(identity(c.oemCode, c.productType, c.certFlags))), c.name)
            << c.oemCode << " " << c.productType << " " << c.certFlags;
    }
    for (int32_t maker : makerCodes) {
        EXPECT_EQ(str(clientProgramName(identity(maker, 9))), u"MORV MobilePlayer") << maker;
    }
}

TEST(ClientProgramName, ClientNamesOfOem26And1018AreReshaped) {
    const std::u16string name26 = str(productDisplayName(26, 7, 0));
    // Only the first blank turns into a hyphen, so a name of the form "A B C" would become "A-B
    // C".
    const size_t blank = name26.find(u' ');
    // Without a blank the index below would lie outside the string.
    ASSERT_NE(blank, std::u16string::npos);
    std::u16string hyphenated = name26;
    hyphenated[blank] = u'-';
    EXPECT_EQ(str(clientProgramName(identity(26, 7))), hyphenated);

    const std::u16string name1018 = str(productDisplayName(1018, 7, 0));
    // Everything from the last blank on is cut off, so the last word of the display name is
    // dropped.
    const size_t last = name1018.rfind(u' ');
    ASSERT_NE(last, std::u16string::npos);
    EXPECT_EQ(str(clientProgramName(identity(1018, 7))), name1018.substr(0, last));
    // Their suite names stay as they are.
    EXPECT_EQ(str(clientProgramName(identity(1018, 1))), str(productDisplayName(1018, 1, 0)));
}

TEST(ClientProgramName, FixedNamesOfOem23_29_50) {
    std::set<std::u16string> names;
    for (int32_t oem : {23, 29, 50}) {
        // For these codes the name is neither the display name nor built from it with an edition
        // word: types 0 and 1 give the same text.
        const std::u16string fixed = str(clientProgramName(identity(oem, 1)));
        EXPECT_EQ(str(clientProgramName(identity(oem, 0))), fixed) << oem;   // no edition word
        EXPECT_NE(fixed, str(productDisplayName(oem, 1, 0))) << oem;
        names.insert(fixed);
    }
    // Three entries mean that no two of the codes share a fixed name.
    EXPECT_EQ(names.size(), 3u);
}

TEST(PlayerProgramName, MakerPartnersAndDefault) {
    // Code 0 supplies the default name, so its text need not be written out here.
    const std::u16string fallback = str(playerProgramName(0));
    for (int32_t oem : {41, 47, 52}) EXPECT_EQ(str(playerProgramName(oem)), u"MORVplayer") << oem;
    // 42, 54, 1012 and 1022 are maker codes for the mobile player name, yet they get the default
    // here.
    for (int32_t oem : {1, 42, 54, 1012, 1022, 999}) EXPECT_EQ(str(playerProgramName(oem)), fallback) << oem;
    std::set<std::u16string> own{fallback, u"MORVplayer"};
    for (int32_t oem : {25, 36, 43, 50}) own.insert(str(playerProgramName(oem)));
    // The default, "MORVplayer" and four partner names, all different, make six.
    EXPECT_EQ(own.size(), 6u);
}

TEST(RmsProgramName, OwnFolderNamesElseTheDisplayName) {
    std::set<std::u16string> own;
    for (int32_t oem : {50, 6, 51, 53}) {
        const std::u16string name = str(rmsProgramName(identity(oem, 7)));
        EXPECT_NE(name, str(productDisplayName(oem, 7, 0))) << oem;
        own.insert(name);
    }
    EXPECT_EQ(own.size(), 4u);
    // Type 9 gives a short name of three characters instead of the display name, and the next line
    // shows that 0 and 41 share it.
    EXPECT_EQ(str(rmsProgramName(identity(0, 9))).size(), 3u);
    EXPECT_EQ(str(rmsProgramName(identity(41, 9))), str(rmsProgramName(identity(0, 9))));
    // Code 50 has its own name for the suite too, whereas 6 with type 1 falls back to the display
    // name in the cases below.
    EXPECT_NE(str(rmsProgramName(identity(50, 1))), str(productDisplayName(50, 1, 0)));
    struct Case {
        int32_t oemCode;
        uint32_t productType;
        uint32_t certFlags;
    };
    for (const Case c : {Case{0, 7, 0}, Case{41, 7, 0}, Case{11, 7, 0}, Case{6, 1, 0}, Case{0, 0, 0},
                         Case{1017, 1, 0x40}, Case{1016, 7, 0}}) {
        EXPECT_EQ(str(rmsProgramName(identity(c.oemCode, c.productType, c.certFlags))),
                  str(productDisplayName(c.oemCode, c.productType, c.certFlags)))
            << c.oemCode << " " << c.productType;
    }
}

TEST(OemSiteCode, TableAndDefault) {
    struct Case {
        int32_t oemCode;
        int32_t site;
    };
    const Case cases[] = {
        {1, 20},     {2, 170},    {4, 120},    {6, 180},    {11, 140},   {12, 160},   {13, 150},
        {17, 110},   {18, 260},   {19, 230},   {22, 240},   {23, 220},   {25, 270},   {28, 280},
        {29, 300},   {30, 290},   {34, 200},   {36, 480},   {37, 490},   {38, 330},   {41, 410},
        {42, 410},   {47, 410},   {52, 410},   {54, 410},   {1012, 410}, {1016, 410}, {1017, 410},
        {1018, 410}, {1019, 410}, {1020, 410}, {1021, 410}, {1022, 410}, {43, 510},   {46, 540},
        {49, 560},   {50, 600},   {51, 620},   {1000, 3},   {1011, 3},   {1007, 520}, {1008, 520},
        {1014, 520}, {1015, 520}, {1009, 590}, {1010, 610}, {1013, 171}, {0, 1},      {3, 1},
        {55, 1},     {1001, 1},   {1002, 1},   {-1, 1},     {5000, 1},
    };
    for (const Case& c : cases) {
        // The site depends on the code alone, so each type must give the same answer, even 12,
        // which set() would refuse.
        for (uint32_t type : {0u, 1u, 7u, 9u, 12u}) {
            EXPECT_EQ(oemSiteCode(c.oemCode, type), c.site) << c.oemCode << " type " << type;
        }
    }
}

class NameServiceKind : public ::testing::Test {
protected:
    // Table and index are both put back, also after a failed check, so later tests see the first
    // language again.
    void TearDown() override {
        currentStringTable = stringTables[0];
        LanguageSetting::setIndex(0);
    }
};

TEST_F(NameServiceKind, TextsOfTheCurrentLanguageOrOwnNames) {
    for (int32_t oem : {2, 4, 22, 36, 37}) EXPECT_EQ(str(nameServiceKindName(oem)), u"NAMVO") << oem;
    EXPECT_EQ(str(nameServiceKindName(34)), u"Onestop Service");
    EXPECT_EQ(str(nameServiceKindName(43)), u"DDNS");
    for (int32_t oem : {0, 41, 1000, 1016, -1}) EXPECT_EQ(str(nameServiceKindName(oem)), u"NEMLO") << oem;

    const std::u16string shared = str(nameServiceKindName(1007));
    // Here 1008 does share the name of 1007, unlike its display name.
    for (int32_t oem : {1008, 1014, 1015}) EXPECT_EQ(str(nameServiceKindName(oem)), shared) << oem;
    std::set<std::u16string> own{shared, str(nameServiceKindName(50)), str(nameServiceKindName(1013)),
                                 u"NAMVO", u"NEMLO", u"DDNS", u"Onestop Service"};
    // Three names taken from the function and four written out: seven entries prove that they all
    // differ.
    EXPECT_EQ(own.size(), 7u);

    // The string-table names follow the language in use.
    setUiLanguage(3);
    // After the switch the results must come from table 3, so a name remembered from the first
    // language would fail here. Codes 2, 34 and 0 stand for the three entries that are checked.
    EXPECT_EQ(nameServiceKindName(2), stringTables[3][113]);
    EXPECT_EQ(nameServiceKindName(34), stringTables[3][3575]);
    EXPECT_EQ(nameServiceKindName(0), stringTables[3][3734]);
}

TEST(NameServiceDefaultServer, HostsAndPorts) {
    // The host for code 0 is kept as the yardstick for the codes without a server of their own.
    Q7String makerHost;
    uint16_t port = 0;
    nameServiceDefaultServer(0, makerHost, port);
    EXPECT_FALSE(makerHost.isEmpty());
    EXPECT_EQ(port, 10088);

    auto server = [](int32_t oem) {
        // Host and port start with leftovers, so a call that fails to write one of them is
        // noticed.
        Q7String host(u"left over");
        uint16_t port = 1;
        nameServiceDefaultServer(oem, host, port);
        return std::make_pair(host.str(), port);
    };
    // Code 11 has no host, so the function must clear the old text while still setting the default
    // port.
    EXPECT_EQ(server(11), std::make_pair(std::u16string(), uint16_t{10088}));
    EXPECT_EQ(server(25).second, 17005);
    EXPECT_EQ(server(34).second, 11001);
    for (int32_t oem : {2, 4, 37, 55, 1, 42, 1000, 1016, -1}) {
        EXPECT_EQ(server(oem), std::make_pair(makerHost.str(), uint16_t{10088})) << oem;
    }
    EXPECT_EQ(server(1008), server(1007));
    EXPECT_EQ(server(1014), server(1007));
    EXPECT_EQ(server(1015), server(1007));
    EXPECT_EQ(server(52), server(41));

    std::set<std::u16string> hosts{makerHost.str()};
    for (int32_t oem : {25, 34, 12, 22, 29, 32, 35, 36, 43, 51, 1007, 1013, 41}) {
        const auto [host, hostPort] = server(oem);
        EXPECT_FALSE(host.empty()) << oem;
        // 25 and 34 have ports of their own, checked above; the others use 10088.
        if (oem != 25 && oem != 34) {
            EXPECT_EQ(hostPort, 10088) << oem;
        }
        hosts.insert(host);
    }
    // The maker's host and thirteen others, with 1007 and 41 standing for the codes that share
    // theirs, make fourteen different hosts.
    EXPECT_EQ(hosts.size(), 14u);
}

}  // namespace
}  // namespace Morv
