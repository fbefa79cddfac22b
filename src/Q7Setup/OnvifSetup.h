// The ONVIF media setup of a device: a general section, two sets of media profiles keyed by
// profile token and two sets of media configurations, each a group of tables from
// configuration token to a value. Tables are stored as parallel key and value items.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>

#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

// Holds its five sections by value, so a copied setup has tables of its own and later edits to one
// do not reach the other. A section is known by its number in the archive, and that number differs
// from its place among the members.
class OnvifSetup : public Q7Object, public BaseConfig {
public:
    // A table keyed by token, in the order of the tokens' UTF-16 code units.
    template <typename Value>
    using Table = std::map<Q7String, Value>;

    class General : public Q7Object {
    public:
        General() = default;
        General(const General&) = default;
        General& operator=(const General&) = default;
        ~General() override = default;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        bool Use = false;
        // Starts at 255, the largest value the type holds, so a fresh record differs from one
        // where 0 was set.
        uint8_t EventType = 255;
        // Two presets, A with 5 and B with 9, become the keys A, B under item 3 and the values 5,
        // 9 under item 4; the position alone ties a key to its value.
        Table<uint32_t> PresetTokens;

        // Has to stay below the members: the initializer of a static member sees only the names
        // declared above it. The entries have different types, hence a tuple and not an array.
        static constexpr auto fields = std::tuple{
            record::field(&General::Use, 1, u"Use"),
            record::field(&General::EventType, 2, u"EventType"),
            setup::table(&General::PresetTokens, 3, u"PresetTokensKeys", 4, u"PresetTokensValues"),
        };
    };

    // One class serves both profile sets, so a change to its fields alters sections 1 and 4
    // together.
    class Profiles : public Q7Object {
    public:
        // The profile's own token is not a field here, only the key in the table that holds it;
        // code that copies an item out must carry the token along. The tokens inside are plain
        // text, and this class does not tie them to entries of a configuration table.
        class ProfileItem : public Q7Object {
        public:
            ProfileItem() = default;
            ProfileItem(const ProfileItem&) = default;
            ProfileItem& operator=(const ProfileItem&) = default;
            ~ProfileItem() override = default;

            void archive(Q7Archive& archive) const override;
            void unarchive(Q7Archive& archive) override;

            Q7String Name;
            Q7String VideoSourceToken;
            Q7String AudioSourceToken;
            Q7String VideoEncoderToken;
            Q7String AudioEncoderToken;
            Q7String MetadataToken;
            // This token and the next have keys 10 and 11 but are listed between 6 and 7: the list
            // runs 1 to 6, 10, 11, 7 to 9, then 12 to 15. A new field needs a key above 15.
            Q7String PTZToken;
            Q7String VideoAnalyticsToken;
            bool IsDefault = false;
            // Starts at 0 while the three ids below start at -1, so a fresh profile already holds
            // an ordinary index here. The ids are signed to make room for -1.
            int16_t VideoSourceId = 0;
            int16_t VideoId = -1;
            int16_t AudioId = -1;
            int16_t AudioOutId = -1;
            Q7String AudioOutputToken;
            Q7String AudioDeCoderToken;

            // In the written order.
            static constexpr auto fields = std::tuple{
                record::field(&ProfileItem::Name, 1, u"Name"),
                record::field(&ProfileItem::VideoSourceToken, 2, u"VideoSourceToken"),
                record::field(&ProfileItem::AudioSourceToken, 3, u"AudioSourceToken"),
                record::field(&ProfileItem::VideoEncoderToken, 4, u"VideoEncoderToken"),
                record::field(&ProfileItem::AudioEncoderToken, 5, u"AudioEncoderToken"),
                record::field(&ProfileItem::MetadataToken, 6, u"MetadataToken"),
                record::field(&ProfileItem::PTZToken, 10, u"PTZToken"),
                record::field(&ProfileItem::VideoAnalyticsToken, 11, u"VideoAnalyticsToken"),
                record::field(&ProfileItem::IsDefault, 7, u"IsDefault"),
                record::field(&ProfileItem::VideoId, 8, u"VideoId"),
                record::field(&ProfileItem::AudioId, 9, u"AudioId"),
                record::field(&ProfileItem::VideoSourceId, 12, u"VideoSourceId"),
                record::field(&ProfileItem::AudioOutId, 13, u"AudioOutId"),
                record::field(&ProfileItem::AudioOutputToken, 14, u"AudioOutputToken"),
                record::field(&ProfileItem::AudioDeCoderToken, 15, u"AudioDeCoderToken"),
            };
        };

        Profiles() = default;
        Profiles(const Profiles&) = default;
        Profiles& operator=(const Profiles&) = default;
        ~Profiles() override = default;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        // Profile token to profile.
        Table<ProfileItem> Items;

        static constexpr auto fields = std::tuple{
            setup::table(&Profiles::Items, 1, u"Token", 2, u"Profile"),
        };
    };

    // Declared ahead of Configurations, which keeps these records by value in one of its tables.
    class MulticastConfig : public Q7Object {
    public:
        MulticastConfig() = default;
        MulticastConfig(const MulticastConfig&) = default;
        MulticastConfig& operator=(const MulticastConfig&) = default;
        ~MulticastConfig() override = default;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        Q7String Address;
        // The type holds more than the 0 to 65535 of a UDP port, and the record sets no limit, so
        // check the range before narrowing to 16 bits.
        int32_t Port = 0;
        // With a time to live of 1, multicast packets stay on the local network, since routers do
        // not forward them.
        int32_t TTL = 1;
        bool Broadcasting = false;

        static constexpr auto fields = std::tuple{
            record::field(&MulticastConfig::Address, 1, u"Address"),
            record::field(&MulticastConfig::Port, 2, u"Port"),
            record::field(&MulticastConfig::TTL, 3, u"TTL"),
            record::field(&MulticastConfig::Broadcasting, 4, u"Broadcasting"),
        };
    };

    // Each table takes an odd key for its tokens and the next even one for its values. The third,
    // AudioSource, has 5 and 6, and the tenth, FramerateLimits, has 19 and 20. The last two sit
    // after the gap, so the eleventh starts at 23, not 21. Sections 2 and 5 share this layout.
    class Configurations : public Q7Object {
    public:
        Configurations() = default;
        Configurations(const Configurations&) = default;
        Configurations& operator=(const Configurations&) = default;
        ~Configurations() override = default;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        // The values of the text tables are kept as strings; this class does not parse them.
        Table<Q7String> VideoSource;
        Table<Q7String> VideoEncoder;
        Table<Q7String> AudioSource;
        Table<Q7String> AudioEncoder;
        Table<Q7String> Metadata;
        Table<Q7String> PtzConfig;
        Table<Q7String> AnalyticsConfig;
        Table<Q7String> MaskConfig;
        // The member hides its value class inside this class; the class stays reachable as
        // OnvifSetup::MulticastConfig.
        Table<OnvifSetup::MulticastConfig> MulticastConfig;
        // A limit fits in 0 to 255; a larger number converted to this type wraps, so 256 would
        // become 0.
        Table<uint8_t> FramerateLimits;
        Table<Q7String> AudioOutput;
        Table<Q7String> AudioDecoder;

        // Keys 21 and 22 are not used.
        static constexpr auto fields = std::tuple{
            setup::table(&Configurations::VideoSource, 1, u"VideoSourceKeys", 2, u"VideoSourceValues"),
            setup::table(&Configurations::VideoEncoder, 3, u"VideoEncoderKeys", 4, u"VideoEncoderValues"),
            setup::table(&Configurations::AudioSource, 5, u"AudioSourceKeys", 6, u"AudioSourceValues"),
            setup::table(&Configurations::AudioEncoder, 7, u"AudioEncoderKeys", 8, u"AudioEncoderValues"),
            setup::table(&Configurations::Metadata, 9, u"MetadataKeys", 10, u"MetadataValues"),
            setup::table(&Configurations::PtzConfig, 11, u"PtzConfigKeys", 12, u"PtzConfigValues"),
            setup::table(&Configurations::AnalyticsConfig, 13, u"AnalyticsConfigKeys", 14, u"AnalyticsConfigValues"),
            setup::table(&Configurations::MaskConfig, 15, u"MaskConfigKeys", 16, u"MaskConfigValues"),
            setup::table(&Configurations::MulticastConfig, 17, u"MulticastConfigKeys", 18, u"MulticastConfigValues"),
            setup::table(&Configurations::FramerateLimits, 19, u"FramerateLimitsKeys", 20, u"FramerateLimitsValues"),
            setup::table(&Configurations::AudioOutput, 23, u"AudioOutputKeys", 24, u"AudioOutputValues"),
            setup::table(&Configurations::AudioDecoder, 25, u"AudioDecoderKeys", 26, u"AudioDecoderValues"),
        };
    };

    // Only the base needs an argument; the sections start from their own member defaults, with
    // empty tables.
    OnvifSetup() : BaseConfig(1) {}
    // Declaring the copies and the destructor suppresses the implicit moves, here and in the
    // nested records, so std::move on a setup still copies its tables.
    OnvifSetup(const OnvifSetup&) = default;
    OnvifSetup& operator=(const OnvifSetup&) = default;
    ~OnvifSetup() override = default;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    // Sub-categories 3, 1, 4, 2 and 5. The members hide their classes, which stay reachable
    // in a nested name (OnvifSetup::Profiles::ProfileItem) and through the names below.
    class OnvifSetup::General General;
    class OnvifSetup::Profiles Profiles;
    // The class keyword is needed: once the member above is declared, the plain name finds that
    // member, while the keyword makes the lookup skip anything that is not a type.
    class OnvifSetup::Profiles Profiles2;
    class OnvifSetup::Configurations Configurations;
    class OnvifSetup::Configurations Configurations2;
};

using OnvifSetupGeneral = class OnvifSetup::General;
using OnvifSetupProfiles = class OnvifSetup::Profiles;
using OnvifSetupConfigurations = class OnvifSetup::Configurations;

}  // namespace Morv
