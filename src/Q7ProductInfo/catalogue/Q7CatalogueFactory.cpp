/*
 * Turns a stored product type and a line of model codes into an object of the matching model
 * class. The entry lists of the catalogue files are copied once into one sorted table; findEntry
 * looks up a single type and code in it, and walk tries the codes of a model line against it. The
 * create functions defined here differ in the product type they search under and in whether they
 * have a vendor to pass on. createFromArchive reads a plain identity, lets runFactory pick the
 * create function by type, then reads the same record again into the object it got.
 */
#include "Q7ProductInfo/catalogue/Q7CatalogueFactory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Q7Foundation/Q7Archive.h"

namespace Morv::catalogue {

// The files of the catalogue, one line each: the function that returns the file's entries.
#define Q7_CATALOGUE_FILES(X) \
    X(categoryEntries)       \
    X(serviceEntries)        \
    X(onvifCameraEntries)    \
    X(family461000Entries)   \
    X(parkingSeriesEntries)  \
    X(family2130000Entries)  \
    X(family90000Entries)    \
    X(family250000Entries)   \
    X(otherMakersEntries)    \
    X(family610000Entries)   \
    X(alarmDeviceEntries)    \
    X(programEntries)        \
    X(keyboardEntries)       \
    X(lampEntries)           \
    X(kvxEntries)            \
    X(mobileStreamerEntries) \
    X(switchEntries)         \
    X(analyticsBoxEntries)   \
    X(decoderEntries)        \
    X(family20000Entries)    \
    X(family3070000Entries)  \
    X(family450000Entries)   \
    X(family980000Entries)   \
    X(family110000Entries)   \
    X(family10100Entries)    \
    X(family200000Entries)   \
    X(family60000Entries)    \
    X(family100000Entries)   \
    X(family280000Entries)   \
    X(family2880000Entries)  \
    X(family740000Entries)   \
    X(family370000Entries)   \
    X(family2620000Entries)  \
    X(family320000Entries)   \
    X(family210000Entries)   \
    X(family780000Entries)   \
    X(family550000Entries)   \
    X(family220000Entries)   \
    X(family3080000Entries)  \
    X(family2070000Entries)  \
    X(family2010000Entries)  \
    X(family2320000Entries)  \
    X(family2700000Entries)  \
    X(family2990000Entries)  \
    X(family2290000Entries)  \
    X(family990000Entries)   \
    X(family2460000Entries)  \
    X(family240000Entries)   \
    X(family2250000Entries)  \
    X(family2170000Entries)  \
    X(family530000Entries)   \
    X(family3090000Entries)  \
    X(family2550000Entries)  \
    X(family3040000Entries)  \
    X(family2020000Entries)  \
    X(family2810000Entries)  \
    X(family2350000Entries)  \
    X(family2800000Entries)  \
    X(family2120000Entries)  \
    X(family2030000Entries)  \
    X(family490000Entries)   \
    X(family2300000Entries)  \
    X(family3110000Entries)  \
    X(family230000Entries)   \
    X(family2440000Entries)  \
    X(family180000Entries)   \
    X(family500000Entries)   \
    X(family600000Entries)   \
    X(family690000Entries)   \
    X(family760000Entries)   \
    X(family910000Entries)   \
    X(family681000Entries)   \
    X(family860000Entries)   \
    X(family300000Entries)   \
    X(family392000Entries)   \
    X(family2382000Entries)

// Each name in the list becomes a declaration in this namespace, so a catalogue file must define
// its function in Morv::catalogue with external linkage, or the program does not link.
#define Q7_DECLARE_FILE(function) std::span<const Entry> function();
Q7_CATALOGUE_FILES(Q7_DECLARE_FILE)
#undef Q7_DECLARE_FILE

namespace {

// Copies the entries by value, so a file's span has to stay valid only while it is being appended.
// The order of the list has no effect on the result, because the sort below decides the final
// order.
std::vector<Entry> mergeFiles() {
    std::vector<Entry> all;
// The braces give each expansion its own scope; without them the second file would redeclare the
// variable.
#define Q7_APPEND_FILE(function)                  \
    {                                             \
        const auto file = function();             \
        all.insert(all.end(), file.begin(), file.end()); \
    }
    Q7_CATALOGUE_FILES(Q7_APPEND_FILE)
#undef Q7_APPEND_FILE
    std::sort(all.begin(), all.end(), entryBefore);
    // entryBefore compares type and then code and nothing else, so after the sort two entries with
    // the same pair are neighbours. Codes 20000, 30000, 20000 of one type become 20000, 20000,
    // 30000, and the first two are caught.
    const auto twice = std::adjacent_find(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
        return a.type == b.type && a.code == b.code;
    });
    // A duplicate can't be tolerated: a lookup would reach only one of the two, and std::sort does
    // not keep equal elements in their original order, so which one would be left to chance.
    if (twice != all.end()) {
        std::fprintf(stderr, "catalogue: type %u code %u is listed twice\n", twice->type, twice->code);
        std::abort();
    }
    return all;
}

}  // namespace

// The local static is initialised once, on the first call, even when several threads arrive
// together. The vector is const afterwards, so spans and entry pointers taken from it stay valid
// until static objects are destroyed at exit.
std::span<const Entry> entries() {
    static const std::vector<Entry> table = mergeFiles();
    return table;
}

const Entry* findEntry(uint32_t type, uint32_t code) {
    const auto table = entries();
    // Only type and code matter in the key; the other fields just complete the aggregate, and the
    // null builder is not called.
    const Entry key{type, code, Shape::Written, {}, 0, nullptr};
    // lower_bound relies on the table being sorted by the same entryBefore that it is given here.
    const auto it = std::lower_bound(table.begin(), table.end(), key, entryBefore);
    // The search stops at the first entry not before the key, which may be the end, another type
    // or a higher code. With 20000 and 20002 in the table, a search for 20001 lands on 20002, so
    // both fields are compared before the entry is returned.
    return it != table.end() && it->type == type && it->code == code ? &*it : nullptr;
}

// For a line of 90000, 90001 the code 90001 is tried first, and 90000 only if the type has no
// entry for it. The builder receives the entry that matched, so a shape that passes on the entry's
// code passes the matched one, not necessarily the last of the line. An empty line gives null.
std::unique_ptr<Q7ProductInfo> walk(uint32_t type, const std::vector<uint32_t>& modelLine, const Input& input) {
    for (auto code = modelLine.rbegin(); code != modelLine.rend(); ++code)
        if (const Entry* entry = findEntry(type, *code)) return std::unique_ptr<Q7ProductInfo>(entry->build(*entry, input));
    return nullptr;
}

}  // namespace Morv::catalogue

namespace Morv {

using catalogue::Input;
using catalogue::walk;

// The type constant confines the search to entries of that type, so the same code listed under
// another type is not found. Input keeps a reference to name, which is enough because the builder
// runs before this statement ends.
std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createVideoServer(uint32_t vendor, const std::vector<uint32_t>& modelLine,
                                                                uint32_t oem, const Q7String& name) {
    return walk(TYPE_VIDEO_SERVER, modelLine, Input{vendor, oem, name});
}

std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createVideoDecoder(uint32_t vendor, const std::vector<uint32_t>& modelLine,
                                                                 uint32_t oem, const Q7String& name) {
    return walk(TYPE_VIDEO_DECODER, modelLine, Input{vendor, oem, name});
}

// There is no vendor parameter, so a builder that reads the vendor sees 0.
std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createKeyboard(const std::vector<uint32_t>& modelLine, uint32_t oem,
                                                             const Q7String& name) {
    return walk(TYPE_KEYBOARD, modelLine, Input{0, oem, name});
}

std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createKvx(uint32_t vendor, const std::vector<uint32_t>& modelLine,
                                                        uint32_t oem, const Q7String& name) {
    return walk(TYPE_KVX, modelLine, Input{vendor, oem, name});
}

std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createAccessControl(uint32_t vendor,
                                                                  const std::vector<uint32_t>& modelLine, uint32_t oem,
                                                                  const Q7String& name) {
    return walk(TYPE_ACCESS_CONTROL, modelLine, Input{vendor, oem, name});
}

std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createSwitch(uint32_t vendor, const std::vector<uint32_t>& modelLine,
                                                           uint32_t oem, const Q7String& name) {
    return walk(TYPE_SWITCH, modelLine, Input{vendor, oem, name});
}

std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createMobileStreamer(uint32_t vendor,
                                                                   const std::vector<uint32_t>& modelLine,
                                                                   uint32_t oem, const Q7String& name) {
    return walk(TYPE_MOBILE_STREAMER, modelLine, Input{vendor, oem, name});
}

std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createVaDevice(uint32_t vendor, const std::vector<uint32_t>& modelLine,
                                                             uint32_t oem, const Q7String& name) {
    return walk(TYPE_VA_DEVICE, modelLine, Input{vendor, oem, name});
}

std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createAlarmDevice(uint32_t vendor, const std::vector<uint32_t>& modelLine,
                                                                uint32_t oem, const Q7String& name) {
    return walk(TYPE_ALARM_DEVICE, modelLine, Input{vendor, oem, name});
}

std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createLampDevice(uint32_t vendor, const std::vector<uint32_t>& modelLine,
                                                               uint32_t oem, const Q7String& name) {
    return walk(TYPE_LAMP_DEVICE, modelLine, Input{vendor, oem, name});
}

// As with keyboards, the vendor handed to the builder is 0.
std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createService(const std::vector<uint32_t>& modelLine, uint32_t oem,
                                                            const Q7String& name) {
    return walk(TYPE_SERVICE, modelLine, Input{0, oem, name});
}

std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createProgram(const std::vector<uint32_t>& modelLine, uint32_t oem,
                                                            const Q7String& name) {
    return walk(TYPE_PC_PROGRAM, modelLine, Input{0, oem, name});
}

namespace {

// Walked means a table search was run, which may still have left no object; Component means a
// factory that takes only the model line; None means no factory was called.
enum class Factory { Walked, Component, None };

// The object the stored type's factory makes for the plain identity.
Factory runFactory(const Q7ProductInfo& plain, std::unique_ptr<Q7ProductInfo>& made) {
    const auto& p = plain;
    // A product type without a case here falls to the default, and its archived records then come
    // back as plain Q7ProductInfo identities even if the table has entries for it.
    switch (p.type) {
    case Q7ProductInfo::TYPE_VIDEO_SERVER: made = Q7ProductInfo::createVideoServer(p.vendor, p.modelLine, p.oem, p.name); break;
    case Q7ProductInfo::TYPE_VIDEO_DECODER: made = Q7ProductInfo::createVideoDecoder(p.vendor, p.modelLine, p.oem, p.name); break;
    case Q7ProductInfo::TYPE_KEYBOARD: made = Q7ProductInfo::createKeyboard(p.modelLine, p.oem, p.name); break;
    case Q7ProductInfo::TYPE_KVX: made = Q7ProductInfo::createKvx(p.vendor, p.modelLine, p.oem, p.name); break;
    case Q7ProductInfo::TYPE_ACCESS_CONTROL: made = Q7ProductInfo::createAccessControl(p.vendor, p.modelLine, p.oem, p.name); break;
    case Q7ProductInfo::TYPE_SWITCH: made = Q7ProductInfo::createSwitch(p.vendor, p.modelLine, p.oem, p.name); break;
    case Q7ProductInfo::TYPE_MOBILE_STREAMER: made = Q7ProductInfo::createMobileStreamer(p.vendor, p.modelLine, p.oem, p.name); break;
    case Q7ProductInfo::TYPE_VA_DEVICE: made = Q7ProductInfo::createVaDevice(p.vendor, p.modelLine, p.oem, p.name); break;
    case Q7ProductInfo::TYPE_ALARM_DEVICE: made = Q7ProductInfo::createAlarmDevice(p.vendor, p.modelLine, p.oem, p.name); break;
    case Q7ProductInfo::TYPE_LAMP_DEVICE: made = Q7ProductInfo::createLampDevice(p.vendor, p.modelLine, p.oem, p.name); break;
    case Q7ProductInfo::TYPE_SERVICE: made = Q7ProductInfo::createService(p.modelLine, p.oem, p.name); break;
    case Q7ProductInfo::TYPE_PC_PROGRAM: made = Q7ProductInfo::createProgram(p.modelLine, p.oem, p.name); break;
    // The component factories get neither vendor, OEM nor name; those stored values reach the
    // object through the second read in createFromArchive.
    case Q7ProductInfo::TYPE_CAMERA: made = Q7ProductInfo::createCamera(p.modelLine); return Factory::Component;
    case Q7ProductInfo::TYPE_AUDIO_IN: made = Q7ProductInfo::createAudioIn(p.modelLine); return Factory::Component;
    case Q7ProductInfo::TYPE_AUDIO_OUT: made = Q7ProductInfo::createAudioOut(p.modelLine); return Factory::Component;
    case Q7ProductInfo::TYPE_ALARM_IN: made = Q7ProductInfo::createAlarmIn(p.modelLine); return Factory::Component;
    case Q7ProductInfo::TYPE_ALARM_OUT: made = Q7ProductInfo::createAlarmOut(p.modelLine); return Factory::Component;
    case Q7ProductInfo::TYPE_TEXT_IN: made = Q7ProductInfo::createTextIn(p.modelLine); return Factory::Component;
    // made is left untouched, so it is still null for the caller.
    default: return Factory::None;
    }
    return Factory::Walked;
}

// The caller owns the copy. The cast is not checked at run time, so clone must return an object
// that really is a Q7ProductInfo.
std::unique_ptr<Q7ProductInfo> cloneOf(const Q7ProductInfo& info) {
    return std::unique_ptr<Q7ProductInfo>(static_cast<Q7ProductInfo*>(info.clone()));
}

}  // namespace

// The class to build depends on values inside the record, so the record is first read into a plain
// object and then, under the same key, into the final one. Null is returned only when the first
// read fails.
std::unique_ptr<Q7ProductInfo> Q7ProductInfo::createFromArchive(Q7Archive& archive, uint8_t key) {
    // The generic type and zeros are placeholders that the read below fills in.
    Q7ProductInfo plain(TYPE_GENERIC, 0, 0, 0, Q7String());
    if (!archive.readObject(key, plain)) return nullptr;
    std::unique_ptr<Q7ProductInfo> made;
    // None has to be tested before the null check, since made is null in that case too and the
    // record would otherwise not be read a second time.
    if (runFactory(plain, made) == Factory::None) {
        // No factory for the type: the plain identity, read a second time.
        made = cloneOf(plain);
    } else if (!made) {
        // The factory knows no code of the line: the plain identity as read once.
        return cloneOf(plain);
    }
    // The stored identity and records replace what the constructor set.
    archive.readObject(key, *made);
    return made;
}

}  // namespace Morv
