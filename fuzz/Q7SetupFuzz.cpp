// Reads arbitrary bytes as a category table, a setup version, a valid-value tree and the category
// records (the event configuration with all its records), from a binary keyed archive and from
// XML text, and writes what was read into a new archive of the same kind. Every failure must be
// an exception of the Q7Exception family: anything else, a crash, a hang or a large allocation
// is a fault.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <utility>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Exception.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7XmlArchive.h"
#include "Q7Setup/AlarmOutConfig.h"
#include "Q7Setup/AnprConfig.h"
#include "Q7Setup/AudioAlarmConfig.h"
#include "Q7Setup/AudioConfig.h"
#include "Q7Setup/CameraConfig.h"
#include "Q7Setup/ConfigurationCategory.h"
#include "Q7Setup/EventConfig.h"
#include "Q7Setup/DisplayConfig.h"
#include "Q7Setup/GeneralThirdPartyConfig.h"
#include "Q7Setup/NetworkConfig.h"
#include "Q7Setup/OnvifConfig.h"
#include "Q7Setup/OnvifSetup.h"
#include "Q7Setup/Q7SetupValidValue.h"
#include "Q7Setup/RecordingConfig.h"
#include "Q7Setup/RemoteControlConfig.h"
#include "Q7Setup/SetupVersion.h"
#include "Q7Setup/SystemConfig.h"
#include "Q7Setup/UserConfig.h"
#include "Q7Setup/VideoConfig.h"

using namespace Morv;

namespace {

// Makes a new Category object for each id, in the order given. Nothing here drops a repeated id,
// so a duplicate would become a second entry.
ConfigurationCategory::SubCategoryList subCategories(std::initializer_list<uint8_t> ids) {
    ConfigurationCategory::SubCategoryList list;
    for (uint8_t id : ids) list.push_back(std::make_shared<ConfigurationCategory::Category>(id));
    return list;
}

// The records at the keys a configuration set gives them; the selective ones bound to every
// sub-category they know.
struct Setup {
    ConfigurationCategory table;
    SetupVersion version;
    Q7SetupValidValue tree;
    // The lists are declared ahead of the records that point at them. Members are built in
    // declaration order and destroyed in reverse, so each list exists before its record and
    // outlives it; keep new lists above the records.
    const ConfigurationCategory::SubCategoryList systemList = subCategories({1, 2, 3, 4});
    const ConfigurationCategory::SubCategoryList audioList = subCategories({4});
    // The ids run from 1 to 26 without 11, which makes 25 entries.
    const ConfigurationCategory::SubCategoryList networkList = subCategories(
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26});
    const ConfigurationCategory::SubCategoryList recordingList = subCategories({1, 2, 3, 4});
    const ConfigurationCategory::SubCategoryList onvifList = subCategories({1, 2, 3, 4, 5});
    const ConfigurationCategory::SubCategoryList thirdPartyList = subCategories({1, 2});
    const ConfigurationCategory::SubCategoryList eventList =
        subCategories({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    const ConfigurationCategory::SubCategoryList cameraList = subCategories({2, 3, 4});
    const ConfigurationCategory::SubCategoryList anprList = subCategories({1, 3, 5, 6});
    const ConfigurationCategory::SubCategoryList videoList = subCategories({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    SystemConfig system;
    AudioConfig audio;
    AlarmOutConfig alarmOut;
    RemoteControlConfig remoteControl;
    AudioAlarmConfig audioAlarm;
    EventConfig events;
    NetworkConfig network;
    RecordingConfig recording;
    UserConfig user;
    OnvifSetup onvifSetup;
    OnvifConfig onvifConfig;
    GeneralThirdPartyConfig thirdParty;
    CameraConfig camera;
    DisplayConfig display;
    AnprConfig anpr;
    VideoConfig video;

    // Each selective record gets the address of a list inside this same object, so a Setup has to
    // stay where it was built. Ten of the sixteen records are bound here; alarmOut, remoteControl,
    // user, onvifSetup's companion onvifConfig, audioAlarm and display get no list.
    Setup() {
        system.subCategories = &systemList;
        audio.subCategories = &audioList;
        network.subCategories = &networkList;
        recording.subCategories = &recordingList;
        onvifSetup.subCategories = &onvifList;
        thirdParty.subCategories = &thirdPartyList;
        events.subCategories = &eventList;
        camera.subCategories = &cameraList;
        anpr.subCategories = &anprList;
        video.subCategories = &videoList;
    }

    // Category number and record.
    std::array<std::pair<uint8_t, Q7Object*>, 16> records() {
        // The array size has to match the number of pairs: with fewer, the remaining entries would
        // hold null pointers, which read() and write() dereference. The keys must also stay clear
        // of 1, 2 and 253, which those two methods use for the table, the version and the tree.
        return {{{3, &system}, {4, &camera}, {5, &network}, {6, &recording}, {8, &audio}, {9, &alarmOut},
                 {11, &remoteControl}, {12, &user}, {13, &events}, {14, &video}, {15, &onvifSetup},
                 {16, &audioAlarm}, {17, &onvifConfig}, {18, &thirdParty}, {22, &display}, {23, &anpr}}};
    }

    void read(Q7Archive& archive) {
        archive.readObject(1, table);
        archive.readObject(2, version);
        archive.readObject(253, tree);
        for (const auto& [key, record] : records()) archive.readObject(key, *record);
        // Runs once the table and the tree have both been read, with each value of the flag. An
        // exception thrown here ends the input just as a failed read does.
        tree.convertVideoValidValues(table, false);
        tree.convertVideoValidValues(table, true);
        // The result is dropped; the call is there to run the comparison on a version taken from
        // the input.
        version.isOlderThan(SetupVersion());
    }

    // Uses the same keys as read(), with the record keys coming from records() in both, so a
    // record added there is read and stored alike.
    void write(Q7Archive& archive) {
        archive.writeObject(1, table);
        archive.writeObject(2, version);
        archive.writeObject(253, tree);
        for (const auto& [key, record] : records()) archive.writeObject(key, *record);
    }
};

template <typename Archive>
void readAndRewrite(const uint8_t* data, size_t size) {
    Q7MemoryStream input;
    // The cast only satisfies the parameter type: the bytes belong to the fuzzer and must not be
    // changed, so this stream is used for reading alone. The size can be 0, when the input held
    // nothing but its selector byte.
    input.initWithBuffer(const_cast<uint8_t*>(data), static_cast<uint32_t>(size), static_cast<uint32_t>(size));
    Setup setup;
    try {
        Archive archive;
        archive.open(input, false);
        setup.read(archive);
        // Closing inside the try makes a Q7Exception from close() count as a refused input too.
        archive.close();
    } catch (const Q7Exception&) {
        // A refused input is a normal outcome, and the partly filled Setup is dropped instead of
        // being stored.
        return;
    }
    Q7MemoryStream output;
    output.init(256, true, 0, false, 0);
    Archive archive;
    archive.openWithOptions(output, Q7Archive::defaultOptions());
    // Storing happens outside the try, so an exception from here on leaves the fuzz entry point
    // and is reported as a crash.
    setup.write(archive);
    archive.close();
}

}  // namespace

// Only the lowest bit of the first byte counts: 2 selects the binary archive, 3 the XML one. That
// byte is not passed on as archive data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An empty input has no selector byte to read. The upper limit of 1048576 bytes also keeps the
    // later casts of the size to 32 bits lossless.
    if (size == 0 || size > (1u << 20)) return 0;
    // The first byte chooses the archive kind.
    if (data[0] & 1) readAndRewrite<Q7XmlArchive>(data + 1, size - 1);
    else readAndRewrite<Q7Archive>(data + 1, size - 1);
    return 0;
}
