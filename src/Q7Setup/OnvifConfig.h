// What an ONVIF device offers and how its media are set up: profiles, video and audio
// capabilities and encoder configurations. All five parts are stored whatever the record's
// bound list says.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

// A picture size a video codec offers.
struct OnvifResolution {
    // Both sides are 16-bit because the stored arrays hold uint16_t elements; a wider type here
    // would be narrowed when the row copies it out.
    uint16_t Width = 0;
    uint16_t Height = 0;
    // Compares width with width and height with height, so 1920x1080 and 1080x1920 are different
    // sizes.
    bool operator==(const OnvifResolution&) const = default;
};

// Resolutions stored as two parallel arrays, the widths and the heights, written only when
// there are any (in a tree archive too); arrays of different lengths leave the list as it is.
template <typename Class>
struct ResolutionsRow {
    // The member pointer names the list inside Class, not inside one object, so a single constexpr
    // row serves each instance of the class.
    std::vector<OnvifResolution> Class::*member;
    // key and name belong to the array of widths, heightKey and heightName to the array of
    // heights. One row therefore uses two keys of its table, and neither may be taken by another
    // row.
    uint8_t key;
    const char16_t* name;
    uint8_t heightKey;
    const char16_t* heightName;
};

// Splits the list into columns before writing: {1920x1080, 1280x720} becomes widths {1920, 1280}
// and heights {1080, 720}, with n = 2 for both. Position is the only link between a width and its
// height, so the two arrays must be filled in the same order.
template <typename O, typename C>
void archiveField(Q7Archive& archive, const O& object, const ResolutionsRow<C>& r) {
    const auto& list = static_cast<const C&>(object).*r.member;
    if (list.empty()) return;
    std::vector<uint16_t> widths;
    std::vector<uint16_t> heights;
    for (const OnvifResolution& resolution : list) {
        widths.push_back(resolution.Width);
        heights.push_back(resolution.Height);
    }
    // One count serves both arrays, since the loop adds one element to each per resolution.
    const auto n = static_cast<uint32_t>(list.size());
    archive.writeArray(r.key, widths.data(), n, r.name);
    archive.writeArray(r.heightKey, heights.data(), n, r.heightName);
}

// Reads both columns into local arrays and joins them by index. It returns true only when the list
// has been replaced; on either false return the object still holds its earlier resolutions.
template <typename O, typename C>
bool unarchiveField(Q7Archive& archive, O& object, const ResolutionsRow<C>& r) {
    // Both arrays have to be there: widths without heights are treated like no resolutions at all.
    if (!archive.itemInfo(r.key) || !archive.itemInfo(r.heightKey)) return false;
    const uint32_t n = archive.readArrayCount(r.key, r.name);
    // The counts are compared before anything is sized or read, so with 3 widths and 2 heights no
    // pair is built and the list is left alone.
    if (archive.readArrayCount(r.heightKey, r.heightName) != n) return false;
    std::vector<uint16_t> widths(n);
    std::vector<uint16_t> heights(n);
    // With both arrays present but empty there is nothing to read; the code goes on with n = 0,
    // and the resize below then empties the list.
    if (n != 0) {
        archive.readArray<uint16_t>(r.key, widths.data(), 0, n, r.name);
        archive.readArray<uint16_t>(r.heightKey, heights.data(), 0, n, r.heightName);
    }
    auto& list = static_cast<C&>(object).*r.member;
    // The list is first touched here, after both reads have finished. Resizing may keep old
    // elements, but the loop overwrites each of the n entries, so no earlier size remains among
    // them.
    list.resize(n);
    for (uint32_t i = 0; i < n; ++i) list[i] = {widths[i], heights[i]};
    return true;
}

// The stored record, made of five sections held by value, each with its own item list. Every level
// has a fields table that fixes its keys, names and order, and archive and unarchive both work
// from it, so a change to a table changes what is written and what is expected on reading alike.
class OnvifConfig : public Q7Object, public BaseConfig {
public:
    // Each section holds one list of its item class under key 1 "Item".
    class Profile : public Q7Object {
    public:
        class ProfileItem : public Q7Object {
        public:
            // Has to be declared because the copy constructor below suppresses the implicit
            // default constructor. The declared copy operations also suppress the implicit moves,
            // so moving an item, or growing a vector of them, copies it. The same holds for the
            // other sections and items.
            ProfileItem() = default;
            ProfileItem(const ProfileItem&) = default;
            ProfileItem& operator=(const ProfileItem&) = default;
            ~ProfileItem() override = default;

            void archive(Q7Archive& archive) const override;
            void unarchive(Q7Archive& archive) override;

            // Stored like the other members, so the flag survives a write and a read. archive is
            // const and does not reset it.
            bool Changed = false;
            Q7String Name;
            Q7String Token;
            // Declared before AudioToken but written after it: the order of the rows decides the
            // stored order, not that of the members. The keys stay with their members, 4 for
            // VideoToken and 5 for AudioToken.
            Q7String VideoToken;
            Q7String AudioToken;
            Q7String AudioOutputToken;
            Q7String AudioDecoderToken;

            // In the written order: the audio token before the video token.
            static constexpr auto fields = std::tuple{
                record::field(&ProfileItem::Changed, 1, u"Changed"),
                record::field(&ProfileItem::Name, 2, u"Name"),
                record::field(&ProfileItem::Token, 3, u"Token"),
                record::field(&ProfileItem::AudioToken, 5, u"AudioToken"),
                record::field(&ProfileItem::VideoToken, 4, u"VideoToken"),
                record::field(&ProfileItem::AudioOutputToken, 6, u"AudioOutputToken"),
                record::field(&ProfileItem::AudioDecoderToken, 7, u"AudioDecoderToken"),
            };
        };

        Profile() = default;
        Profile(const Profile&) = default;
        Profile& operator=(const Profile&) = default;
        ~Profile() override = default;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        std::vector<ProfileItem> Item;

        // The table must follow the members it points to, because the initializer of a static
        // member sees only what the class has declared so far. A setup::list row keeps the present
        // items when the archive has no list, so reading into a used object can leave its old
        // ones.
        static constexpr auto fields = std::tuple{
            setup::list(&Profile::Item, 1, u"Item"),
        };
    };

    class VideoCapability : public Q7Object {
    public:
        class VideoCapabilityItem : public Q7Object {
        public:
            VideoCapabilityItem() = default;
            VideoCapabilityItem(const VideoCapabilityItem&) = default;
            VideoCapabilityItem& operator=(const VideoCapabilityItem&) = default;
            ~VideoCapabilityItem() override = default;

            void archive(Q7Archive& archive) const override;
            void unarchive(Q7Archive& archive) override;

            uint8_t Codec = 0;
            // Held as one list of pairs but stored as two arrays, so each size stays whole in
            // memory and is taken apart only by its row.
            std::vector<OnvifResolution> Resolutions;
            uint8_t QualityMin = 0;
            uint8_t QualityMax = 0;
            uint8_t IpsMin = 0;
            uint8_t IpsMax = 0;

            // Six rows use seven keys, because Resolutions takes 2 for the widths and 3 for the
            // heights; QualityMin therefore continues at 4.
            static constexpr auto fields = std::tuple{
                record::field(&VideoCapabilityItem::Codec, 1, u"Codec"),
                ResolutionsRow<VideoCapabilityItem>{&VideoCapabilityItem::Resolutions, 2, u"Width", 3, u"Height"},
                record::field(&VideoCapabilityItem::QualityMin, 4, u"QualityMin"),
                record::field(&VideoCapabilityItem::QualityMax, 5, u"QualityMax"),
                record::field(&VideoCapabilityItem::IpsMin, 6, u"IpsMin"),
                record::field(&VideoCapabilityItem::IpsMax, 7, u"IpsMax"),
            };
        };

        VideoCapability() = default;
        VideoCapability(const VideoCapability&) = default;
        VideoCapability& operator=(const VideoCapability&) = default;
        ~VideoCapability() override = default;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        std::vector<VideoCapabilityItem> Item;

        static constexpr auto fields = std::tuple{
            setup::list(&VideoCapability::Item, 1, u"Item"),
        };
    };

    class AudioCapability : public Q7Object {
    public:
        class AudioCapabilityItem : public Q7Object {
        public:
            AudioCapabilityItem() = default;
            AudioCapabilityItem(const AudioCapabilityItem&) = default;
            AudioCapabilityItem& operator=(const AudioCapabilityItem&) = default;
            ~AudioCapabilityItem() override = default;

            void archive(Q7Archive& archive) const override;
            void unarchive(Q7Archive& archive) override;

            uint8_t Codec = 0;
            // Two independent lists with a row each. Unlike the widths and heights of a
            // resolution, SampleRate[i] is not paired with BitRate[i], and the lengths may differ.
            std::vector<uint16_t> SampleRate;
            std::vector<uint16_t> BitRate;

            // keepWhenAbsent is set on both rate rows, so an object that already has rates keeps
            // them when the archive lacks the array.
            static constexpr auto fields = std::tuple{
                record::field(&AudioCapabilityItem::Codec, 1, u"Codec"),
                setup::emptyInTree(record::row(&AudioCapabilityItem::SampleRate, 2, u"SampleRate").keepWhenAbsent()),
                setup::emptyInTree(record::row(&AudioCapabilityItem::BitRate, 3, u"BitRate").keepWhenAbsent()),
            };
        };

        AudioCapability() = default;
        AudioCapability(const AudioCapability&) = default;
        AudioCapability& operator=(const AudioCapability&) = default;
        ~AudioCapability() override = default;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        std::vector<AudioCapabilityItem> Item;

        static constexpr auto fields = std::tuple{
            setup::list(&AudioCapability::Item, 1, u"Item"),
        };
    };

    class VideoEncoder : public Q7Object {
    public:
        class VideoEncoderItem : public Q7Object {
        public:
            VideoEncoderItem() = default;
            VideoEncoderItem(const VideoEncoderItem&) = default;
            VideoEncoderItem& operator=(const VideoEncoderItem&) = default;
            ~VideoEncoderItem() override = default;

            void archive(Q7Archive& archive) const override;
            void unarchive(Q7Archive& archive) override;

            bool Changed = false;
            Q7String Token;
            // A single size, stored as two plain numbers under keys 3 and 4 instead of through a
            // ResolutionsRow. Zero is written as a number here, whereas an empty resolution list
            // writes nothing.
            uint16_t Width = 0;
            uint16_t Height = 0;
            uint8_t Codec = 0;
            uint8_t Quality = 0;
            uint8_t Ips = 0;

            static constexpr auto fields = std::tuple{
                record::field(&VideoEncoderItem::Changed, 1, u"Changed"),
                record::field(&VideoEncoderItem::Token, 2, u"Token"),
                record::field(&VideoEncoderItem::Width, 3, u"Width"),
                record::field(&VideoEncoderItem::Height, 4, u"Height"),
                record::field(&VideoEncoderItem::Codec, 5, u"Codec"),
                record::field(&VideoEncoderItem::Quality, 6, u"Quality"),
                record::field(&VideoEncoderItem::Ips, 7, u"Ips"),
            };
        };

        VideoEncoder() = default;
        VideoEncoder(const VideoEncoder&) = default;
        VideoEncoder& operator=(const VideoEncoder&) = default;
        ~VideoEncoder() override = default;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        std::vector<VideoEncoderItem> Item;

        static constexpr auto fields = std::tuple{
            setup::list(&VideoEncoder::Item, 1, u"Item"),
        };
    };

    class AudioEncoder : public Q7Object {
    public:
        class AudioEncoderItem : public Q7Object {
        public:
            AudioEncoderItem() = default;
            AudioEncoderItem(const AudioEncoderItem&) = default;
            AudioEncoderItem& operator=(const AudioEncoderItem&) = default;
            ~AudioEncoderItem() override = default;

            void archive(Q7Archive& archive) const override;
            void unarchive(Q7Archive& archive) override;

            bool Changed = false;
            Q7String Token;
            uint8_t Codec = 0;
            // One value each, where AudioCapabilityItem has lists. The type holds at most 65535:
            // 48000 fits, but 96000 would wrap to 30464.
            uint16_t SampleRate = 0;
            uint16_t BitRate = 0;

            static constexpr auto fields = std::tuple{
                record::field(&AudioEncoderItem::Changed, 1, u"Changed"),
                record::field(&AudioEncoderItem::Token, 2, u"Token"),
                record::field(&AudioEncoderItem::Codec, 3, u"Codec"),
                record::field(&AudioEncoderItem::SampleRate, 4, u"SampleRate"),
                record::field(&AudioEncoderItem::BitRate, 5, u"BitRate"),
            };
        };

        AudioEncoder() = default;
        AudioEncoder(const AudioEncoder&) = default;
        AudioEncoder& operator=(const AudioEncoder&) = default;
        ~AudioEncoder() override = default;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        std::vector<AudioEncoderItem> Item;

        static constexpr auto fields = std::tuple{
            setup::list(&AudioEncoder::Item, 1, u"Item"),
        };
    };

    // The sections are default-constructed, so a new record starts with five empty item lists.
    OnvifConfig() : BaseConfig(1) {}
    // The sections are values, so a copied record has item lists of its own and changing one
    // leaves the other as it was.
    OnvifConfig(const OnvifConfig&) = default;
    OnvifConfig& operator=(const OnvifConfig&) = default;
    ~OnvifConfig() override = default;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    // The members hide their classes, which stay reachable in a nested name
    // (OnvifConfig::Profile::ProfileItem) and in an elaborated one (class OnvifConfig::Profile).
    class OnvifConfig::Profile Profile;
    // The elaborated form matters: a plain "VideoCapability VideoCapability;" would change what
    // the name means within the class, which GCC rejects. A further section needs the same
    // spelling.
    class OnvifConfig::VideoCapability VideoCapability;
    class OnvifConfig::AudioCapability AudioCapability;
    class OnvifConfig::VideoEncoder VideoEncoder;
    class OnvifConfig::AudioEncoder AudioEncoder;

    // Here &OnvifConfig::Profile is a pointer to the data member, because the member hides the
    // class of the same name. That works only below the member declarations. The table lists all
    // five sections without any condition, so no setting of the record leaves one out.
    static constexpr auto fields = std::tuple{
        record::field(&OnvifConfig::Profile, 1, u"Profile"),
        record::field(&OnvifConfig::VideoCapability, 2, u"VideoCapability"),
        record::field(&OnvifConfig::AudioCapability, 3, u"AudioCapability"),
        record::field(&OnvifConfig::VideoEncoder, 4, u"VideoEncoder"),
        record::field(&OnvifConfig::AudioEncoder, 5, u"AudioEncoder"),
    };
};

}  // namespace Morv
