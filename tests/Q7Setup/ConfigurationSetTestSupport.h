// A configuration set bound to every category, with values that differ from the defaults, and
// the helpers that compare sets record by record.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ConfigRecordTestSupport.h"
#include "Q7ProductInfo/Q7VideoServer.h"
#include "Q7Setup/ConfigurationSet.h"

namespace Morv::testing {

// The secret the filled set carries in its user and network records.
inline const char16_t* const setPassword = u"Pa55-word-in-setup";

// Every category with a record, each with the sub-categories its probe looks for; the
// third-party category, which has no probe bound, with its two.
inline ConfigurationCategory everyCategory() {
    ConfigurationCategory table;
    for (const ConfigurationSet::CategoryRow& row : ConfigurationSet::categoryTable) {
        std::vector<uint8_t> subs;
        for (uint32_t s = 1; s < row.probeBound; ++s) subs.push_back(static_cast<uint8_t>(s));
        if (row.id == 18) subs = {1, 2};
        ConfigurationCategory::Category entry(row.id);
        for (uint8_t s : subs) entry.subCategories.push_back(std::make_shared<ConfigurationCategory::Category>(s));
        table.categories.push_back(entry);
    }
    return table;
}

// A recorder whose copies keep their class, so that its stored form holds its capabilities.
inline std::unique_ptr<Q7ProductInfo> recorderInfo() {
    auto info = Q7ProductInfo::createVideoServer(5, {1000}, 0, Q7String(u"Recorder"));
    info->swVersion = u"2.4.1";
    info->hwVersion = u"B";
    return info;
}

// Values in several records that differ from a new set's.
inline void fillSet(ConfigurationSet& set) {
    set.systemConfig().General.SiteName = u"North gate";
    set.networkConfig().ddns.Host = u"gate.example";
    set.networkConfig().ddns.Password = setPassword;
    UserConfigUser user;
    user.Name = u"operator";
    user.Password = setPassword;
    user.GroupId = 2;
    set.userConfig().User.push_back(user);
    RecordingConfig& recording = set.recordingConfig();
    recording.General.Recycle = true;
    recording.Schedule.ScheduleOn = true;
    recording.Schedule.AdvancedScheduleItem.resize(2);
    recording.Schedule.AdvancedScheduleItem[1].MotionEventRecord.resize(3);
    recording.Schedule.AdvancedScheduleItem[1].MotionEventRecord[2].Profile = 77;
    set.thirdPartyConfig().Ptz.Vovirav.PtzAutoRunMode = 3;
    set.videoConfig().Camera.setCameraCount(3);
    set.audioAlarmConfig().Use = true;
    auto& channels = set.clientIndependentConfig().Video.ChannelConfigs;
    channels.resize(2);
    channels[1].NightGammaCompensation = 7;
}

// A set of the recorder, bound to every category and filled.
inline std::unique_ptr<ConfigurationSet> filledSet() {
    const auto info = recorderInfo();
    auto set = std::make_unique<ConfigurationSet>(info.get());
    set->setCategory(everyCategory());
    fillSet(*set);
    return set;
}

// The filled set as a binary archive of it gives it back: a list left empty there holds what
// its record reads for an absent list, so that every later round trip keeps it.
inline std::unique_ptr<ConfigurationSet> settledSet() {
    const auto set = filledSet();
    auto settled = std::make_unique<ConfigurationSet>(recorderInfo().get());
    readBinary(binaryOf(*set), *settled);
    return settled;
}

// The record of a row, written bound to the list given: the same content gives the same bytes
// whatever the set's own binding is.
inline Bytes recordBytes(ConfigurationSet& set, const ConfigurationSet::CategoryRow& row,
                         const ConfigurationCategory::SubCategoryList& list) {
    BaseConfig& base = row.base(set);
    const auto* kept = base.subCategories;
    base.subCategories = &list;
    const Bytes bytes = binaryOf(row.record(set));
    base.subCategories = kept;
    return bytes;
}

// Every record of the two sets holds the same content, compared under the entries of table.
// A category may be left out.
inline void expectSameRecords(ConfigurationSet& a, ConfigurationSet& b, const ConfigurationCategory& table,
                              uint8_t except = 0) {
    for (const ConfigurationSet::CategoryRow& row : ConfigurationSet::categoryTable) {
        const ConfigurationCategory::Category* entry = table.find(row.id);
        if (!entry || row.id == except) continue;
        SCOPED_TRACE(::testing::Message() << "category " << int(row.id));
        EXPECT_EQ(recordBytes(a, row, entry->subCategories), recordBytes(b, row, entry->subCategories));
    }
}

}  // namespace Morv::testing
