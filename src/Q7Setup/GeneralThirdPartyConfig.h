// Settings the suite keeps for cameras of other makers: motion detection with its windows and
// zone, and the PTZ auto-run settings of Vovirav devices.
#pragma once

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7Mask.h"
#include "Q7Setup/BaseConfig.h"
#include "Q7Setup/RecordRows.h"

namespace Morv {

// A motion detection window. Copies share one mask, freed with its last holder.
class GenericVAWindow : public Q7Object {
public:
    GenericVAWindow() = default;
    GenericVAWindow(const GenericVAWindow&) = default;
    GenericVAWindow& operator=(const GenericVAWindow&) = default;
    ~GenericVAWindow() override = default;

    void archive(Q7Archive& archive) const override;
    // The mask is always replaced by what the item at key 5 holds: none when it is absent or
    // of an unknown kind.
    void unarchive(Q7Archive& archive) override;

    bool Use = false;
    uint16_t Threshold = 0;
    uint16_t Sensitivity = 0;
    std::vector<Q7String> PresetNames;
    std::shared_ptr<Q7Mask> Window;

    static constexpr uint8_t windowKey = 5;

    // In the written order; the mask follows as a hook.
    static constexpr auto fields = std::tuple{
        record::field(&GenericVAWindow::Use, 1, u"Use"),
        record::field(&GenericVAWindow::Threshold, 3, u"Threshold"),
        record::field(&GenericVAWindow::Sensitivity, 2, u"Sensitivity"),
        setup::list(&GenericVAWindow::PresetNames, 4, u"PresetNames"),
    };
};

// The detection zone as rows of zone bytes; the byte count is not checked against the size.
class GenericVAZone : public Q7Object {
public:
    GenericVAZone() = default;
    GenericVAZone(const GenericVAZone&) = default;
    GenericVAZone& operator=(const GenericVAZone&) = default;
    ~GenericVAZone() override = default;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    bool Use = false;
    uint16_t Width = 0;
    uint16_t Height = 0;
    std::vector<uint8_t> Zone;

    static constexpr auto fields = std::tuple{
        record::field(&GenericVAZone::Use, 1, u"Use"),
        record::field(&GenericVAZone::Width, 2, u"Width"),
        record::field(&GenericVAZone::Height, 3, u"Height"),
        setup::emptyInTree(record::row(&GenericVAZone::Zone, 4, u"Zone").keepWhenAbsent()),
    };
};

class VoviravPtzConfig : public Q7Object {
public:
    VoviravPtzConfig() = default;
    VoviravPtzConfig(const VoviravPtzConfig&) = default;
    VoviravPtzConfig& operator=(const VoviravPtzConfig&) = default;
    ~VoviravPtzConfig() override = default;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint8_t PtzAutoRunMode = 0;
    uint8_t PtzAutoRunActivationTime = 0;
    uint8_t PtzAutoRunParameter = 0;

    static constexpr auto fields = std::tuple{
        record::field(&VoviravPtzConfig::PtzAutoRunMode, 1, u"PtzAutoRunMode"),
        record::field(&VoviravPtzConfig::PtzAutoRunActivationTime, 2, u"PtzAutoRunActivationTime"),
        record::field(&VoviravPtzConfig::PtzAutoRunParameter, 3, u"PtzAutoRunParameter"),
    };
};

// The record of category 18. Unlike the other records it has BaseConfig as its first base.
class GeneralThirdPartyConfig : public BaseConfig, public Q7Object {
public:
    class MotionConfig : public Q7Object {
    public:
        class MotionItem : public Q7Object {
        public:
            MotionItem() = default;
            MotionItem(const MotionItem&) = default;
            MotionItem& operator=(const MotionItem&) = default;
            ~MotionItem() override = default;

            void archive(Q7Archive& archive) const override;
            void unarchive(Q7Archive& archive) override;

            uint8_t Type = 0;
            std::vector<GenericVAWindow> Windows;
            GenericVAZone Zone;

            static constexpr auto fields = std::tuple{
                record::field(&MotionItem::Type, 1, u"Type"),
                setup::list(&MotionItem::Windows, 2, u"Windows"),
                record::field(&MotionItem::Zone, 3, u"Zone"),
            };
        };

        MotionConfig() = default;
        MotionConfig(const MotionConfig&) = default;
        MotionConfig& operator=(const MotionConfig&) = default;
        ~MotionConfig() override = default;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        std::vector<MotionItem> MotionItems;

        static constexpr auto fields = std::tuple{
            setup::list(&MotionConfig::MotionItems, 1, u"MotionItems"),
        };
    };

    class PtzConfig : public Q7Object {
    public:
        PtzConfig() = default;
        PtzConfig(const PtzConfig&) = default;
        PtzConfig& operator=(const PtzConfig&) = default;
        ~PtzConfig() override = default;

        void archive(Q7Archive& archive) const override;
        void unarchive(Q7Archive& archive) override;

        VoviravPtzConfig Vovirav;

        static constexpr auto fields = std::tuple{
            record::field(&PtzConfig::Vovirav, 1, u"Vovirav"),
        };
    };

    GeneralThirdPartyConfig() : BaseConfig(0) {}
    GeneralThirdPartyConfig(const GeneralThirdPartyConfig&) = default;
    GeneralThirdPartyConfig& operator=(const GeneralThirdPartyConfig&) = default;
    ~GeneralThirdPartyConfig() override = default;

    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    // Sub-categories 1 and 2.
    MotionConfig Motion;
    PtzConfig Ptz;
};

}  // namespace Morv
