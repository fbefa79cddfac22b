/*
 * Translates an OEM code, a product type and cert flags into the names, site code and name service
 * defaults of a branded product. ProductIdentity::set filters what enters an identity; the lookups
 * below work only on the codes or the identity passed to them. productDisplayName is the base that
 * clientProgramName and rmsProgramName refine or replace for particular codes. Codes with no entry
 * of their own fall through to a default, so a new code works at once but under the default names
 * until each switch that matters to it is extended.
 */
#include "ui/ProductIdentity.h"

#include "ui/StringTable.h"

namespace Morv {

ProductIdentity productIdentity;

namespace {

// Each bit matters to two suite codes only: 0x40 to 1017 and 1020, 0x80 to 1019 and 1021. For the
// latter pair clientProgramName tests it too.
constexpr uint32_t certSecondSuiteName40 = 0x40;
constexpr uint32_t certSecondSuiteName80 = 0x80;

constexpr const char16_t* defaultClientName = u"Dulvi";
constexpr const char16_t* defaultSuiteName = u"Zelbo";
constexpr const char16_t* mobilePlayerName = u"MORV MobilePlayer";
constexpr const char16_t* plainMobilePlayerName = u"MobilePlayer";
constexpr const char16_t* makerSuiteName = u"MORV Solution Suite";
constexpr const char16_t* oem1016Name = u"Mirhan Guard";   // OEM 1016, every type but 9

struct EditionWord {
    uint32_t productType;
    const char16_t* word;
};

constexpr EditionWord editionWords[] = {
    {0, u"Basic"},        {1, u"Standard"},       {2, u"Interactive"}, {3, u"Standard"},
    {4, u"Standard"},     {5, u"Standard"},       {6, u"Standard"},    {7, u"DULV"},
    {8, u"Desktop Camera"}, {9, u"MPL"},
};

// Matches on productType rather than on position, so the table may be in any order. A type without
// an entry gives an empty text, never null, which lets callers build a string from the result
// directly.
const char16_t* editionWord(uint32_t productType) {
    for (const EditionWord& entry : editionWords) {
        if (entry.productType == productType) return entry.word;
    }
    return u"";
}

// Decides in clientProgramName whether the mobile player keeps its long name. The set is wider
// than the maker's cases in suiteName: 42, 54, 1012 and 1022 count here but get the default suite
// name there.
bool isMakerCode(int32_t oemCode) {
    switch (oemCode) {
    case 41: case 42: case 47: case 52: case 54: case 1012: case 1022:
        return true;
    default:
        return false;
    }
}

// The name of the remote-access client (product type 7).
const char16_t* clientName(int32_t oemCode) {
    // This list and the one in suiteName are independent: code 6 is named only here and code 33
    // only there, and the other side then gives its default.
    switch (oemCode) {
    case 6: return u"Kaivo Viewer";
    case 11: return u"Nordvik Client";
    case 17: return u"Aster Client";
    case 20: return u"Telvane Client";
    case 22: return u"Ostrel Monitor";
    case 23: return u"Corvan Viewer";
    case 26: return u"Vexa View";
    case 29: return u"Pelvar Client";
    case 34: return u"Onestop Viewer";
    case 36: return u"Pardel Watch";
    case 41: case 52: return u"MORV Center";
    case 43: return u"Ambro Client";
    case 49: return u"Sorami Client";
    case 50: return u"Sakuma Viewer";
    case 51: return u"Quenta Viewer";
    case 53: return u"Lumiro Client";
    case 1007: case 1014: case 1015: return u"Segwon Client";
    case 1009: return u"Hanvel Viewer";
    case 1010: return u"Jinwoo Client";
    case 1011: return u"Garam Viewer";
    case 1013: return u"Daeso Client";
    case 1017: return u"Dasol Viewer";
    case 1018: return u"Orvane Client";
    case 1019: return u"Sevin Client";
    case 1020: return u"Bora Client";
    case 1021: return u"Yeoul Viewer";
    default: return defaultClientName;
    }
}

// The name of the suite (every product type but 7 and 9).
const char16_t* suiteName(int32_t oemCode, uint32_t certFlags) {
    switch (oemCode) {
    case 11: return u"Nordvik Server";
    case 17: return u"Aster Station";
    case 23: return u"Corvan Suite";
    case 29: return u"Pelvar Center";
    case 33: return u"Tessaro Suite";
    case 41: case 47: case 52: return makerSuiteName;
    case 43: return u"Ambro Manager";
    case 48: return u"Hyeon Station";
    case 50: return u"Sakuma Recorder Suite";
    case 1002: return u"HALVIK";
    case 1007: case 1014: case 1015: return u"Segwon Server";
    case 1010: return u"Jinwoo Server";
    case 1011: return u"Garam Center";
    case 1017: return (certFlags & certSecondSuiteName40) ? u"Dasol Server Plus" : u"Dasol Server";
    case 1018: return u"Orvane Server";
    case 1019: return (certFlags & certSecondSuiteName80) ? u"Sevin Server Enterprise" : u"Sevin Server";
    case 1020: return (certFlags & certSecondSuiteName40) ? u"Bora Center Pro" : u"Bora Center";
    case 1021: return (certFlags & certSecondSuiteName80) ? u"Yeoul Station Cert" : u"Yeoul Station";
    default: return defaultSuiteName;
    }
}

}  // namespace

// Checks and stores the two values separately, so false does not mean that nothing changed:
// set(60, 7) keeps the old OEM code, stores type 7 and returns false. The cert flags are not
// touched.
bool ProductIdentity::set(int32_t newOemCode, uint32_t newProductType) {
    const bool oemStored = (newOemCode >= 0 && newOemCode <= 55) || (newOemCode >= 1000 && newOemCode <= 1022);
    const bool typeStored = newProductType <= 9;
    if (oemStored) oemCode = newOemCode;
    if (typeStored) productType = newProductType;
    return oemStored && typeStored;
}

// The order of the tests decides the overlaps. The mobile player comes before OEM 1016, so 1016
// with that type still gets the player's name, and 1016 comes before the client test, so its
// client shares the one fixed name.
const char16_t* productDisplayName(int32_t oemCode, uint32_t productType, uint32_t certFlags) {
    if (productType == productTypeMobilePlayer) return mobilePlayerName;
    if (oemCode == 1016) return oem1016Name;
    if (productType == productTypeClient) return clientName(oemCode);
    return suiteName(oemCode, certFlags);
}

// Starts from the display name and adjusts it by product type. Clients and the mobile player
// return early; only suites go on to the fixed names and the edition word.
Q7String clientProgramName(const ProductIdentity& identity) {
    const int32_t oem = identity.oemCode;
    const uint32_t type = identity.productType;
    Q7String displayName(productDisplayName(oem, type, identity.certFlags));

    if (type == productTypeClient) {
        // "Vexa View" becomes "Vexa-View".
        if (oem == 26) {
            displayName.replace(u" ", u"-");
        } else if (oem == 1018) {
            // Drops the last word: in "Orvane Client" the blank is at 6, which leaves "Orvane". A
            // name without a blank would stay whole.
            const uint32_t lastBlank = displayName.findLast(u" ");
            if (lastBlank != Q7String::npos) displayName = displayName.substring(0, lastBlank);
        }
        return displayName;
    }
    if (type == productTypeMobilePlayer) {
        return Q7String(isMakerCode(oem) ? mobilePlayerName : plainMobilePlayerName);
    }
    // The names returned from this switch take no edition word. With flag 0x80 code 1019 stays
    // "Sevin Server Enterprise"; without it type 0 goes on to become "Sevin Server Basic".
    switch (oem) {
    case 23: return Q7String(u"Corvan Workstation");
    case 29: return Q7String(u"Pelvar Workstation");
    case 50: return Q7String(u"Sakuma Manager");
    case 1019:
    case 1021:
        if (identity.certFlags & certSecondSuiteName80) return displayName;
        break;
    default:
        break;
    }

    const char16_t* word = u"";
    // Other suite types keep the empty word and so end up with the bare display name.
    if (type == 0) {
        switch (oem) {
        case 41: case 47:
            word = u"Compact";
            break;
        case 17:
            word = u"Lite";
            // The dash goes onto the name, not the word, so the join below gives "Aster Station -
            // Lite".
            displayName.append(u" -");
            break;
        case 11: case 43:
            break;
        default:
            word = editionWord(type);
            break;
        }
    }
    // The blank is added even when the word is empty, and trimRight then removes it: "Nordvik
    // Server " ends as "Nordvik Server".
    Q7String name = displayName + u" " + word;
    name.trimRight();
    return name;
}

// Depends on the OEM code alone. None of the codes from 1000 up has an entry, so they share the
// default.
const char16_t* playerProgramName(int32_t oemCode) {
    switch (oemCode) {
    case 25: return u"TriveClipPlayer";
    case 36: return u"PardelPlayer";
    case 41: case 47: case 52: return u"MORVplayer";
    case 43: return u"AmbroPlayer";
    case 50: return u"SakumaPlayer";
    default: return u"ZelboClipPlayer";
    }
}

// Only a few codes have a name of their own here. The rest leave the branches and get the display
// name, for example "Telvane Client" for a client with code 20.
Q7String rmsProgramName(const ProductIdentity& identity) {
    const int32_t oem = identity.oemCode;
    if (identity.productType == productTypeClient) {
        switch (oem) {
        case 6: return Q7String(u"Kaivo RMS");
        case 50: return Q7String(u"Sakuma RMS");
        case 51: return Q7String(u"Quenta RMS");
        case 53: return Q7String(u"Lumiro RMS");
        default: break;
        }
    } else if (identity.productType == productTypeMobilePlayer) {
        // The mobile player takes its edition word, "MPL", instead of its display name, and does
        // so for every OEM code, 50 included.
        return Q7String(editionWord(productTypeMobilePlayer));
    } else if (oem == 50) {
        return Q7String(u"Sakuma Remote Manager");
    }
    return Q7String(productDisplayName(oem, identity.productType, identity.certFlags));
}

// The product type has no influence on the result. Several codes share a value, such as 410 or
// 520, so a site code cannot be turned back into one OEM code; an unlisted code gives 1.
int32_t oemSiteCode(int32_t oemCode, uint32_t /*productType*/) {
    switch (oemCode) {
    case 1: return 20;
    case 2: return 170;
    case 4: return 120;
    case 6: return 180;
    case 11: return 140;
    case 12: return 160;
    case 13: return 150;
    case 17: return 110;
    case 18: return 260;
    case 19: return 230;
    case 22: return 240;
    case 23: return 220;
    case 25: return 270;
    case 28: return 280;
    case 29: return 300;
    case 30: return 290;
    case 34: return 200;
    case 36: return 480;
    case 37: return 490;
    case 38: return 330;
    case 41: case 42: case 47: case 52: case 54: case 1012:
    case 1016: case 1017: case 1018: case 1019: case 1020: case 1021: case 1022:
        return 410;
    case 43: return 510;
    case 46: return 540;
    case 49: return 560;
    case 50: return 600;
    case 51: return 620;
    case 1000: case 1011: return 3;
    case 1007: case 1008: case 1014: case 1015: return 520;
    case 1009: return 590;
    case 1010: return 610;
    case 1013: return 171;
    default: return 1;
    }
}

const char16_t* nameServiceKindName(int32_t oemCode) {
    // Has no initial value: each case must either set it or return, and a new case has to do the
    // same.
    uint32_t textId;
    switch (oemCode) {
    case 2: case 4: case 22: case 36: case 37:
        textId = 113;   // "NAMVO"
        break;
    case 34:
        textId = 3575;  // "Onestop Service"
        break;
    case 43: return u"DDNS";
    case 50: return u"SKNS";
    case 1007: case 1008: case 1014: case 1015: return u"SGDNS";
    case 1013: return u"Daeso Link";
    default:
        textId = 3734;  // "NEMLO"
        break;
    }
    // The text comes from the table current at the time of the call, unlike the literals returned
    // above. A null entry becomes an empty text, so the result is never null.
    const char16_t* text = currentStringTable[textId];
    return text != nullptr ? text : u"";
}

void nameServiceDefaultServer(int32_t oemCode, Q7String& host, uint16_t& port) {
    // Both outputs are set before the switch, so the caller's old values never survive and a case
    // names only what differs. Code 12 changes the host and keeps port 10088; 25 and 34 change
    // both; 11 ends with an empty host and port 10088.
    host = u"ns.nemlo.example";
    port = 10088;
    switch (oemCode) {
    case 11: host.clear(); break;
    case 25: host = u"ddns.trive.example"; port = 17005; break;
    case 34: host = u"onestop.example"; port = 11001; break;
    case 12: host = u"ns.halden.example"; break;
    case 22: host = u"ns.ostrel.example"; break;
    case 29: host = u"ns.pelvar.example"; break;
    case 32: host = u"ns.varda.example"; break;
    case 35: host = u"ns.keplo.example"; break;
    case 36: host = u"ns.pardel.example"; break;
    case 43: host = u"ddns.ambro.example"; break;
    case 51: host = u"ns.quenta.example"; break;
    case 1007: case 1008: case 1014: case 1015: host = u"ns.segwon.example"; break;
    case 1013: host = u"ns2.nemlo.example"; break;
    case 41: case 52: host = u"netservice.morv.example"; break;
    default: break;
    }
}

}  // namespace Morv
