/*
 * Settles which language the interface uses and points a table variable at that language's texts.
 * chooseUiLanguage checks a stored index against the OEM's list, and selectUiLanguage reads that
 * index first; both only return an index. setUiLanguage is the separate step that records the
 * index in LanguageSetting and picks the slot for the OEM and wording variant. The recorded index
 * and the table must name the same language, because languageIdForIndex works from the index while
 * texts come from the table.
 */
#include "ui/StringTable.h"

#include <algorithm>
#include <iterator>

#include "ui/ProductIdentity.h"

namespace Morv {

namespace stringdata {
// Defined in the source generated from the .tsv files.
extern const char16_t* const slot_en[];
}  // namespace stringdata

namespace {

constexpr int32_t englishIndex = 0;
constexpr int32_t koreanIndex = 5;
constexpr int32_t japaneseIndex = 6;
constexpr int32_t secondKoreanIndex = 26;
constexpr int32_t secondJapaneseIndex = 28;
constexpr int32_t secondKoreanOem = 1016;
constexpr int32_t secondJapaneseVariant = 20;

// Parallel to stringTables: the entry at a slot's index is that slot's language. Slots that hold
// second wordings repeat the identifier of the first, as 5 and 26 do with 0x12.
constexpr uint16_t languageIds[stringTableLanguageCount] = {
    0x09, 0x07, 0x0c, 0x10, 0x0a, 0x12, 0x11, 0x7c04, 0x04, 0x06, 0x13, 0x15, 0x1d, 0x16, 0x05,
    0x19, 0x0e, 0x09, 0x0b, 0x1f, 0x1a, 0x02, 0x29, 0x01, 0x1a, 0x1e, 0x12, 0x0d, 0x11,
};

// Each list holds slot indexes in the order the OEM offers them and starts with English. A default
// from defaultLanguageForOem must also be in that OEM's list, otherwise chooseUiLanguage would
// return a language that is not offered.
constexpr int32_t languagesFew[] = {0, 1, 2, 3, 4};
constexpr int32_t languagesCentralEurope[] = {0, 1, 2, 3, 4, 10, 11, 14, 19, 15, 16};
constexpr int32_t languagesNorthEurope[] = {0, 2, 1, 3, 4, 9, 10, 11, 13, 12, 18, 14, 19, 15, 8};
constexpr int32_t languagesWest[] = {0, 2, 4};
constexpr int32_t languagesKorean[] = {0, 5};
constexpr int32_t languagesMaker[] = {0, 1, 2, 3, 4, 9, 20, 24, 5, 6, 7, 8, 10,
                                      11, 13, 12, 18, 14, 19, 15, 21, 16, 22, 23, 27};
constexpr int32_t languagesFewAndKorean[] = {0, 1, 2, 3, 4, 5};
constexpr int32_t languagesDefault[] = {0, 1, 2, 3, 4, 9, 5, 6, 7, 8, 10, 11, 13, 14, 15, 21, 16, 22, 23};

template <std::size_t N>
void assign(std::vector<int32_t>& list, const int32_t (&languages)[N]) {
    list.assign(std::begin(languages), std::end(languages));
}

}  // namespace

// The English array by its own name, so the variable is set before any code runs.
StringTable currentStringTable = stringdata::slot_en;

// Index 0 matches the English array that currentStringTable starts with, so both agree before the
// first switch.
uint32_t LanguageSetting::s_index = 0;

bool LanguageSetting::setIndex(uint32_t index) {
    if (index >= stringTableLanguageCount) return false;
    s_index = index;
    return true;
}

StringTable stringTableForLanguage(int32_t index, int32_t oemCode, int32_t variant) {
    if (index < 0 || index >= static_cast<int32_t>(stringTableLanguageCount)) return nullptr;
    // Only the slot is replaced. LanguageSetting keeps 5 or 6, and the language identifier stays
    // the same.
    if (index == koreanIndex && oemCode == secondKoreanOem) index = secondKoreanIndex;
    if (index == japaneseIndex && variant == secondJapaneseVariant) index = secondJapaneseIndex;
    StringTable table = stringTables[index];
    // A slot counts as empty when its first text is null; gaps further on are not noticed.
    if (table == nullptr || table[0] == nullptr) return nullptr;
    return table;
}

// The index is process-wide, so it changes even when `table` is not currentStringTable.
void setUiLanguage(StringTable& table, int32_t index) {
    if (!LanguageSetting::setIndex(static_cast<uint32_t>(index))) return;
    // productIdentity must be filled before this call; with its initial values, Korean and
    // Japanese get their first wording.
    StringTable chosen = stringTableForLanguage(index, productIdentity.oemCode, productIdentity.variant);
    if (chosen == nullptr || chosen[0] == nullptr) {
        // The index was already stored above, so it has to be set back, or languageIdForIndex
        // would name a language whose texts are not shown.
        LanguageSetting::setIndex(englishIndex);
        chosen = stringTables[englishIndex];
    }
    table = chosen;
}

void setUiLanguage(int32_t index) {
    setUiLanguage(currentStringTable, index);
}

uint16_t languageIdForIndex(uint32_t index) {
    if (index >= stringTableLanguageCount) return languageIds[englishIndex];
    return languageIds[index];
}

int32_t defaultLanguageForOem(int32_t oemCode) {
    switch (oemCode) {
    case 6: case 46: case 49: case 50:
        return japaneseIndex;
    case 34: case 42: case 48: case 54:
        return koreanIndex;
    default:
        return (oemCode >= 1000 && oemCode <= 1022) ? koreanIndex : englishIndex;
    }
}

void languagesForOem(int32_t oemCode, std::vector<int32_t>& list) {
    switch (oemCode) {
    case 2: case 17:
        return assign(list, languagesFew);
    case 5: case 12:
        return assign(list, languagesCentralEurope);
    case 11:
        return assign(list, languagesNorthEurope);
    case 22: case 36:
        return assign(list, languagesWest);
    case 34: case 42: case 54:
    case 1007: case 1008: case 1009:
        return assign(list, languagesKorean);
    case 41: case 47: case 52: case 55:
        return assign(list, languagesMaker);
    case 43:
        return assign(list, languagesFewAndKorean);
    default:
        // 1010 and 1011 fall outside this range and have no case above, so they get the default
        // list although their default language is Korean.
        if (oemCode >= 1012 && oemCode <= 1022) return assign(list, languagesKorean);
        return assign(list, languagesDefault);
    }
}

int32_t chooseUiLanguage(int32_t oemCode, int32_t storedIndex) {
    std::vector<int32_t> offered;
    languagesForOem(oemCode, offered);
    // -1 is in no list and so leads to the default. OEM 22 offers 0, 2 and 4: a stored 2 is kept,
    // a stored 1 gives 0.
    if (std::find(offered.begin(), offered.end(), storedIndex) != offered.end()) return storedIndex;
    return defaultLanguageForOem(oemCode);
}

int32_t selectUiLanguage(int32_t oemCode, int32_t selector) {
    return chooseUiLanguage(oemCode, readUiLanguageSetting(selector));
}

}  // namespace Morv
