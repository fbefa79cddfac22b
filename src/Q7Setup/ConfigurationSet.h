// The complete setup of one product: its category table, setup version, valid-value tree,
// capability script, product information and one configuration record per category, created
// on first use. It is stored in its own archive form (header items, then the records) or in
// the setup-file form (the model line, then the records).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7String.h"
#include "Q7ProductInfo/Q7ProductInfo.h"
#include "Q7Setup/AlarmOutConfig.h"
#include "Q7Setup/AnprConfig.h"
#include "Q7Setup/AudioAlarmConfig.h"
#include "Q7Setup/AudioConfig.h"
#include "Q7Setup/CameraConfig.h"
#include "Q7Setup/ClientIndependentConfig.h"
#include "Q7Setup/ConfigurationCategory.h"
#include "Q7Setup/DisplayConfig.h"
#include "Q7Setup/EventConfig.h"
#include "Q7Setup/ExternalDeviceConfig.h"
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
#include "Q7Setup/VAConfig.h"
#include "Q7Setup/VideoConfig.h"

namespace Morv {

class ConfigurationSet : public Q7Object {
public:
    // One configuration category: its id, which is also the key of its record, the record's
    // item name, how the set reaches the record, the counter of the setup version that becomes
    // the record's version after reading, and how many sub-category keys a probe looks for.
    struct CategoryRow {
        uint8_t id;
        const char16_t* keyName;
        // The record, created on first use.
        Q7Object& (*record)(ConfigurationSet&);
        BaseConfig& (*base)(ConfigurationSet&);
        // The record when it exists, else null; creates nothing.
        BaseConfig* (*existing)(ConfigurationSet&);
        uint32_t SetupVersion::*version;
        // Sub-categories 1 to probeBound - 1 are probed.
        uint8_t probeBound;
    };

    // The categories that have a record, in this order; ids 7, 10 and 24 have none.
    static const std::array<CategoryRow, 19> categoryTable;
    // The row of a category id; null when the id has no record.
    static const CategoryRow* rowOf(uint8_t id);

    // Keys of the header items.
    enum Key : uint8_t {
        VersionKey = 2,
        ProductKey = 201,
        ModelLineKey = 202,
        CapabilityScriptKey = 203,
        SwVersionKey = 199,
        HwVersionKey = 198,
        SwBuildKey = 197,
        DefaultSetupKey = 252,
        ValidValuesKey = 253,
        CategoryTableKey = 255,
    };

    // Takes a clone of the product information, when one is given. Product is the last code of
    // its model line, 0 without one or for an empty model line.
    explicit ConfigurationSet(const Q7ProductInfo* productInfo = nullptr, bool defaultSetup = false);
    ~ConfigurationSet() override;
    // The records are bound to this set's own table.
    ConfigurationSet(const ConfigurationSet&) = delete;
    ConfigurationSet& operator=(const ConfigurationSet&) = delete;

    // Null does nothing. Otherwise keeps a clone; a video server's camera count sizes the live
    // camera streams and the camera lists of the video record.
    void setProductInfo(const Q7ProductInfo* productInfo);
    const std::shared_ptr<Q7ProductInfo>& productInfo() const { return m_productInfo; }

    // Takes the flag, the entries (unless the table is this set's own) and the extra
    // information of the table, then binds the records.
    void setCategory(const ConfigurationCategory& table);
    // Every record the table lists is created and bound to its entry.
    void bindCategories();

    SystemConfig& systemConfig();
    CameraConfig& cameraConfig();
    NetworkConfig& networkConfig();
    UserConfig& userConfig();
    AudioConfig& audioConfig();
    AlarmOutConfig& alarmOutConfig();
    RemoteControlConfig& remoteControlConfig();
    RecordingConfig& recordingConfig();
    EventConfig& eventConfig();
    VideoConfig& videoConfig();
    OnvifConfig& onvifConfig();
    AudioAlarmConfig& audioAlarmConfig();
    OnvifSetup& onvifSetup();
    GeneralThirdPartyConfig& thirdPartyConfig();
    VAConfig& vaConfig();
    ExternalDeviceConfig& externalDeviceConfig();
    ClientIndependentConfig& clientIndependentConfig();
    DisplayConfig& displayConfig();
    AnprConfig& anprConfig();

    // The archive form. Writing completes the table's video pairs, converts the valid-value
    // tree for older readers and creates every listed record that does not exist yet.
    void archive(Q7Archive& archive) const override;
    // A missing table is rebuilt from the items present; each record's version becomes the
    // stored counter of its category.
    void unarchive(Q7Archive& archive) override;

    // The setup-file form for the entries of the given table: the model line and the records,
    // never the ONVIF configuration.
    void saveToSetupFile(Q7Archive& archive, const ConfigurationCategory& table);

    // For an archive without a table: from the elements of a tree archive, or by probing the
    // keys of a binary one.
    void rebuildCategoriesFromTree(Q7Archive& archive);
    // Appends an entry for each category key 3 to 24 present, with the sub-category keys
    // below its bound that are present inside it.
    static void probeCategories(Q7Archive& archive, ConfigurationCategory& table);
    // Copies the cameras' day and night picture settings into the client-independent channel
    // records read without them, when the reading host's reference setup has such records.
    void migrateClientIndependentVideo(Q7Archive& archive, const ConfigurationCategory& table);

    ConfigurationCategory categories;
    SetupVersion version;
    Q7SetupValidValue validValues;
    bool DefaultSetup;
    Q7MemoryStream capabilityScript;
    uint32_t Product = 0;
    std::vector<uint32_t> modelLine;
    Q7String SwVersion;
    Q7String HwVersion;
    Q7String SwBuild;

private:
    template <auto Slot>
    static CategoryRow row(uint8_t id, const char16_t* keyName, uint32_t SetupVersion::*version, uint8_t probeBound);
    template <typename T>
    T& ensure(std::shared_ptr<T>& slot);

    // The records bound earlier follow the entries of the table as it is now, so that no
    // record keeps a list of an entry the table has since dropped or moved.
    void refreshBindings();
    void bindRecord(const CategoryRow& row, const ConfigurationCategory::Category& entry);
    // The document element of the XML form.
    void nameDocumentElement(Q7Archive& archive) const;
    void writeRecords(Q7Archive& archive, const ConfigurationCategory& table, bool setupFile);

    std::shared_ptr<SystemConfig> m_system;
    std::shared_ptr<CameraConfig> m_camera;
    std::shared_ptr<NetworkConfig> m_network;
    std::shared_ptr<UserConfig> m_user;
    std::shared_ptr<AudioConfig> m_audio;
    std::shared_ptr<AlarmOutConfig> m_alarmOut;
    std::shared_ptr<RemoteControlConfig> m_remoteControl;
    std::shared_ptr<RecordingConfig> m_recording;
    std::shared_ptr<EventConfig> m_event;
    std::shared_ptr<VideoConfig> m_video;
    std::shared_ptr<OnvifConfig> m_onvifConfig;
    std::shared_ptr<AudioAlarmConfig> m_audioAlarm;
    std::shared_ptr<OnvifSetup> m_onvifSetup;
    std::shared_ptr<GeneralThirdPartyConfig> m_thirdParty;
    std::shared_ptr<VAConfig> m_va;
    std::shared_ptr<ExternalDeviceConfig> m_externalDevice;
    std::shared_ptr<ClientIndependentConfig> m_clientIndependent;
    std::shared_ptr<DisplayConfig> m_display;
    std::shared_ptr<AnprConfig> m_anpr;
    std::shared_ptr<Q7ProductInfo> m_productInfo;
};

}  // namespace Morv
