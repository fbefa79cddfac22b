// The audio-alarm category of a configuration set: whether audio alarms sound, and their sound
// files. Every item is always stored, whatever sub-category list is bound.
#pragma once

#include <tuple>
#include <vector>

#include "Q7Foundation/Q7Record.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

class AudioAlarmConfigAudioFile : public Q7Object {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    // The sound-file names.
    std::vector<Q7String> Name;

    static constexpr auto fields = std::tuple{
        setup::list(&AudioAlarmConfigAudioFile::Name, 1, u"Name"),
    };
};

class AudioAlarmConfig : public Q7Object, public BaseConfig {
public:
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    bool Use = false;
    AudioAlarmConfigAudioFile AudioFile;

    // "Use" comes first, although its key is the higher one.
    static constexpr auto fields = std::tuple{
        record::field(&AudioAlarmConfig::Use, 2, u"Use"),
        record::field(&AudioAlarmConfig::AudioFile, 1, u"AudioFile"),
    };
};

}  // namespace Morv
