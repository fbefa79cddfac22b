// The multi-language string table and the choice of the user-interface language.
//
// Every user-visible text is read as currentStringTable[id]. The variable is read at each use
// and never cached, so a language switch reaches every later read. It is written only on the
// user-interface thread during start-up, before any worker thread exists; there is no lock.
#pragma once

#include <cstdint>
#include <vector>

namespace Morv {

constexpr uint32_t stringTableLanguageCount = 29;
constexpr uint32_t stringTableTextCount = 7386;

// One language slot: stringTableTextCount text pointers in text-id order.
using StringTable = const char16_t* const*;

// The slots by language index. Slot 17 is the English array itself.
extern const StringTable stringTables[stringTableLanguageCount];

// The slot in use; the English slot until a language is chosen.
extern StringTable currentStringTable;

// The language index in use, always 0 to 28.
class LanguageSetting {
public:
    // Stores the index when it is 28 or less; a negative index, as unsigned, is refused.
    static bool setIndex(uint32_t index);
    static uint32_t index() { return s_index; }

private:
    static uint32_t s_index;
};

// The slot of a language for the OEM and the wording variant: Korean becomes its second
// wording for OEM 1016, Japanese its second wording for variant 20. Null for an index outside
// 0 to 28 or a slot without texts.
StringTable stringTableForLanguage(int32_t index, int32_t oemCode, int32_t variant);

// Switches `table` to the language for the product identity. An index the setting refuses
// changes nothing; a language without texts falls back to English with the setting at 0.
void setUiLanguage(StringTable& table, int32_t index);
// The same for currentStringTable.
void setUiLanguage(int32_t index);

// The Windows primary language identifier of a slot; 0x09 (English) above 28.
uint16_t languageIdForIndex(uint32_t index);

// The language an OEM starts with when the user chose none it offers.
int32_t defaultLanguageForOem(int32_t oemCode);

// Empties the list and appends the languages the OEM offers, in its order.
void languagesForOem(int32_t oemCode, std::vector<int32_t>& list);

// The user's stored language index (HKCU for selector 0, HKLM for 1), -1 when there is none
// or it is not a 32-bit number.
int32_t readUiLanguageSetting(int32_t selector);

// The user's stored language when the OEM offers it, else the OEM's default.
int32_t selectUiLanguage(int32_t oemCode, int32_t selector);
// The same choice for a stored index already read (-1 for none).
int32_t chooseUiLanguage(int32_t oemCode, int32_t storedIndex);

}  // namespace Morv
