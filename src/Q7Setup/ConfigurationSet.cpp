/*
 * Reads and writes a product's whole setup, with a category table choosing which configuration
 * records take part. A static table of rows maps category ids to record slots, and records are
 * created when first asked for. A bound record points into its table entry's sub-category list, so
 * changed entries call for bindCategories or refreshBindings before records are read or written.
 * Reading goes from the category table through the header items and the bindings to the records,
 * and ends by filling client-independent picture settings from the cameras where needed.
 */
#include "Q7Setup/ConfigurationSet.h"

#include <algorithm>

#include "Q7Foundation/Q7TreedArchive.h"
#include "Q7Foundation/Q7XmlArchive.h"
#include "Q7ProductInfo/Q7VideoServer.h"
#include "Q7Setup/RecordStorage.h"
#include "Q7Setup/SetupReadingContext.h"

namespace Morv {

namespace {

// Probing keys 3 to 24 stays clear of the set's header items, whose keys are 2 and 197 upward.
constexpr uint8_t onvifConfigId = 15;
constexpr uint8_t firstProbedId = 3;
constexpr uint8_t lastProbedId = 24;

}  // namespace

// The slot is a template argument, so the lambdas capture nothing and convert to the plain
// function pointers of CategoryRow. The first two create the record and give two base-class views
// of the same object; the third only looks, and an empty slot comes out as null.
template <auto Slot>
ConfigurationSet::CategoryRow ConfigurationSet::row(uint8_t id, const char16_t* keyName,
                                                    uint32_t SetupVersion::*version, uint8_t probeBound) {
    return CategoryRow{id,
                       keyName,
                       [](ConfigurationSet& set) -> Q7Object& { return set.ensure(set.*Slot); },
                       [](ConfigurationSet& set) -> BaseConfig& { return set.ensure(set.*Slot); },
                       [](ConfigurationSet& set) -> BaseConfig* { return (set.*Slot).get(); },
                       version,
                       probeBound};
}

using S = ConfigurationSet;
using V = SetupVersion;

// The array size has to match the rows: too many do not compile, while too few would leave zeroed
// rows with id 0 and null function pointers.
const std::array<ConfigurationSet::CategoryRow, 19> ConfigurationSet::categoryTable{{
    row<&S::m_system>(3, u"SystemConfig", &V::SystemConfigVersion, 5),
    row<&S::m_camera>(4, u"CameraConfig", &V::CameraConfigVersion, 5),
    row<&S::m_network>(5, u"NetworkConfig", &V::NetworkConfigVersion, 27),
    row<&S::m_user>(6, u"UserConfig", &V::UserConfigVersion, 4),
    row<&S::m_audio>(8, u"AudioConfig", &V::AudioConfigVersion, 5),
    row<&S::m_alarmOut>(9, u"AlarmOutConfig", &V::AlarmOutConfigVersion, 4),
    row<&S::m_remoteControl>(11, u"RemoteControlConfig", &V::RemoteControlConfigVersion, 0),
    row<&S::m_recording>(12, u"RecordingConfig", &V::RecordingConfigVersion, 5),
    // The version never stores this counter: it stays this program's value.
    row<&S::m_event>(13, u"EventConfig", &V::EventConfigVersion, 21),
    row<&S::m_video>(14, u"VideoConfig", &V::VideoConfigVersion, 21),
    // The version never stores this counter either.
    row<&S::m_onvifConfig>(15, u"OnvifConfig", &V::OnvifConfigVersion, 6),
    row<&S::m_audioAlarm>(16, u"AudioAlarmConfig", &V::AudioAlarmConfigVersion, 0),
    row<&S::m_onvifSetup>(17, u"OnvifSetup", &V::OnvifSetupVersion, 6),
    row<&S::m_thirdParty>(18, u"ThirdPartyConfig", &V::ThirdPartyConfigVersion, 0),
    row<&S::m_va>(19, u"VAConfig", &V::VAConfigVersion, 14),
    row<&S::m_externalDevice>(20, u"ExternalDeviceConfig", &V::ExternalDeviceConfigVersion, 2),
    row<&S::m_clientIndependent>(21, u"ClientIndependentConfig", &V::ClientIndependentConfigVersion, 2),
    row<&S::m_display>(22, u"DisplayConfig", &V::DisplayConfigVersion, 0),
    row<&S::m_anpr>(23, u"AnprConfig", &V::AnprConfigVersion, 7),
}};

const ConfigurationSet::CategoryRow* ConfigurationSet::rowOf(uint8_t id) {
    const auto found = std::find_if(categoryTable.begin(), categoryTable.end(),
                                    [id](const CategoryRow& row) { return row.id == id; });
    return found == categoryTable.end() ? nullptr : &*found;
}

// A filled slot is never replaced, so references handed out by the accessors hold as long as the
// set.
template <typename T>
T& ConfigurationSet::ensure(std::shared_ptr<T>& slot) {
    if (!slot) slot = setup::createRecord<T>();
    return *slot;
}

ConfigurationSet::ConfigurationSet(const Q7ProductInfo* productInfo, bool defaultSetup) : DefaultSetup(defaultSetup) {
    capabilityScript.init(10240, true, 0, false, 0);
    setProductInfo(productInfo);
    if (!productInfo) return;
    // These values are taken here only: a later setProductInfo changes the product information but
    // not Product or the version strings.
    Product = productInfo->modelLine.empty() ? 0 : productInfo->modelLine.back();
    SwVersion = productInfo->swVersion;
    HwVersion = productInfo->hwVersion;
    SwBuild = productInfo->swBuild;
}

ConfigurationSet::~ConfigurationSet() = default;

void ConfigurationSet::setProductInfo(const Q7ProductInfo* productInfo) {
    if (!productInfo) return;
    // The clone is held as a plain object until the cast has succeeded. Should the cast fail, copy
    // frees the clone and the earlier product information stays.
    std::unique_ptr<Q7Object> copy(productInfo->clone());
    if (auto* info = dynamic_cast<Q7ProductInfo*>(copy.get())) {
        copy.release();
        m_productInfo.reset(info);
    }
    const auto* server = dynamic_cast<const Q7ProductInfo_VideoServer*>(productInfo);
    if (!server) return;
    const size_t cameras = server->deviceCaps.cameraCount;
    // Creates the video record if needed, so a video server's set has one even when no table lists
    // it.
    VideoConfig& video = videoConfig();
    video.Streaming.CameraStream.resize(cameras);
    video.Camera.setCameraCount(cameras);
}

void ConfigurationSet::setCategory(const ConfigurationCategory& table) {
    categories.DefaultSetup = table.DefaultSetup;
    if (&table != &categories) categories.categories = table.categories;
    categories.extraInfo = table.extraInfo;
    bindCategories();
}

// Stores the address of the entry's list, not a copy. Sub-categories added to the entry later show
// up at once, but adding, dropping or replacing entries of the table can leave the address stale
// until the bindings are renewed.
void ConfigurationSet::bindRecord(const CategoryRow& row, const ConfigurationCategory::Category& entry) {
    BaseConfig& base = row.base(*this);
    base.categoryType = entry.type;
    base.subCategories = &entry.subCategories;
}

void ConfigurationSet::bindCategories() {
    for (const ConfigurationCategory::Category& entry : categories.categories)
        if (const CategoryRow* row = rowOf(entry.type)) bindRecord(*row, entry);
}

// Records without a list are passed over. The old list pointer is only tested for null and never
// followed, since the list may be gone. A record whose entry has vanished becomes unbound, and
// needs bindCategories if the table lists it again later.
void ConfigurationSet::refreshBindings() {
    for (const CategoryRow& row : categoryTable) {
        BaseConfig* base = row.existing(*this);
        if (!base || !base->subCategories) continue;
        // The entry bindCategories would bind: the last one with the id.
        const ConfigurationCategory::Category* entry = nullptr;
        for (const auto& candidate : categories.categories)
            if (candidate.type == row.id) entry = &candidate;
        base->subCategories = entry ? &entry->subCategories : nullptr;
    }
}

// Asking for a record creates it but does not connect it to a table entry; that is left to
// bindRecord.
SystemConfig& ConfigurationSet::systemConfig() { return ensure(m_system); }
CameraConfig& ConfigurationSet::cameraConfig() { return ensure(m_camera); }
NetworkConfig& ConfigurationSet::networkConfig() { return ensure(m_network); }
UserConfig& ConfigurationSet::userConfig() { return ensure(m_user); }
AudioConfig& ConfigurationSet::audioConfig() { return ensure(m_audio); }
AlarmOutConfig& ConfigurationSet::alarmOutConfig() { return ensure(m_alarmOut); }
RemoteControlConfig& ConfigurationSet::remoteControlConfig() { return ensure(m_remoteControl); }
RecordingConfig& ConfigurationSet::recordingConfig() { return ensure(m_recording); }
EventConfig& ConfigurationSet::eventConfig() { return ensure(m_event); }
VideoConfig& ConfigurationSet::videoConfig() { return ensure(m_video); }
OnvifConfig& ConfigurationSet::onvifConfig() { return ensure(m_onvifConfig); }
AudioAlarmConfig& ConfigurationSet::audioAlarmConfig() { return ensure(m_audioAlarm); }
OnvifSetup& ConfigurationSet::onvifSetup() { return ensure(m_onvifSetup); }
GeneralThirdPartyConfig& ConfigurationSet::thirdPartyConfig() { return ensure(m_thirdParty); }
VAConfig& ConfigurationSet::vaConfig() { return ensure(m_va); }
ExternalDeviceConfig& ConfigurationSet::externalDeviceConfig() { return ensure(m_externalDevice); }
ClientIndependentConfig& ConfigurationSet::clientIndependentConfig() { return ensure(m_clientIndependent); }
DisplayConfig& ConfigurationSet::displayConfig() { return ensure(m_display); }
AnprConfig& ConfigurationSet::anprConfig() { return ensure(m_anpr); }

void ConfigurationSet::nameDocumentElement(Q7Archive& archive) const {
    auto element = std::make_shared<Q7TreedArchiveElement>();
    element->setKey(1);
    element->setType(Q7Archive::Type::PATH);
    element->setName(Q7String(u"ConfigurationSet"));
    if (auto* xml = dynamic_cast<Q7XmlArchive*>(&archive)) xml->setRootElement(element);
}

// The given table picks the records, while the sub-category lists bound to them still come from
// the set's own table. Listed records that do not exist yet are created on the way.
void ConfigurationSet::writeRecords(Q7Archive& archive, const ConfigurationCategory& table, bool setupFile) {
    for (const ConfigurationCategory::Category& entry : table.categories) {
        const CategoryRow* row = rowOf(entry.type);
        if (!row || (setupFile && row->id == onvifConfigId)) continue;
        archive.writeObject(row->id, row->record(*this), row->keyName);
    }
}

void ConfigurationSet::archive(Q7Archive& archive) const {
    // Writing completes the table and the tree and creates the listed records.
    auto& self = const_cast<ConfigurationSet&>(*this);
    // A table filled directly through categories needs bindCategories before writing, because
    // refreshing skips records without a list.
    self.refreshBindings();
    archive.writeObject(CategoryTableKey, categories, u"ConfigurationCategory");
    // The table may have gained sub-categories, never entries; the bindings still hold.
    archive.writeObject(VersionKey, version, u"Version");
    archive.write<bool>(DefaultSetupKey, DefaultSetup, u"DefaultSetup");
    archive.write<uint32_t>(ProductKey, Product, u"Product");
    // The model line written is the product information's, not the modelLine member that reading
    // fills.
    if (m_productInfo && !m_productInfo->modelLine.empty())
        archive.writeArray<uint32_t>(ModelLineKey, m_productInfo->modelLine.data(),
                                     static_cast<uint32_t>(m_productInfo->modelLine.size()), u"ModelLine");
    archive.writeObject(SwVersionKey, SwVersion, u"SwVersion");
    archive.writeObject(HwVersionKey, HwVersion, u"HwVersion");
    archive.writeObject(SwBuildKey, SwBuild, u"SwBuild");
    // Runs after the table is written, so the conversion works with the completed video pairs.
    self.validValues.convertVideoValidValues(categories, true);
    archive.writeObject(ValidValuesKey, validValues, u"ValidValues");
    if (!archive.isTreeArchive()) archive.writeObject(CapabilityScriptKey, capabilityScript, u"CapabilityScript");
    self.writeRecords(archive, categories, false);
    nameDocumentElement(archive);
}

// Writes no category table, so reading this form back relies on rebuildCategoriesFromTree.
void ConfigurationSet::saveToSetupFile(Q7Archive& archive, const ConfigurationCategory& table) {
    refreshBindings();
    if (m_productInfo && !m_productInfo->modelLine.empty())
        archive.writeArray<uint32_t>(ModelLineKey, m_productInfo->modelLine.data(),
                                     static_cast<uint32_t>(m_productInfo->modelLine.size()), u"ModelLine");
    writeRecords(archive, table, true);
    nameDocumentElement(archive);
}

void ConfigurationSet::unarchive(Q7Archive& archive) {
    // Reading the table replaces its entries, also when it fails halfway: the records bound
    // to the old entries follow the new ones whichever way this ends.
    struct Rebind {
        ConfigurationSet& set;
        ~Rebind() { set.refreshBindings(); }
    } rebind{*this};
    if (!archive.readObject(CategoryTableKey, categories, u"ConfigurationCategory")) rebuildCategoriesFromTree(archive);
    refreshBindings();
    archive.readObject(VersionKey, version, u"Version");
    archive.read<bool>(DefaultSetupKey, DefaultSetup, u"DefaultSetup");
    archive.readObject(ValidValuesKey, validValues, u"ValidValues");
    if (!archive.isTreeArchive()) archive.readObject(CapabilityScriptKey, capabilityScript, u"CapabilityScript");
    archive.read<uint32_t>(ProductKey, Product, u"Product");
    // Cleared first, so an archive without a model line leaves it empty. The count then sizes the
    // buffer before the array is read into it.
    modelLine.clear();
    if (archive.itemInfo(ModelLineKey)) {
        modelLine.resize(archive.readArrayCount(ModelLineKey, u"ModelLine"));
        if (!modelLine.empty()) archive.readArray<uint32_t>(ModelLineKey, modelLine.data(), u"ModelLine");
    }
    archive.readObject(SwVersionKey, SwVersion, u"SwVersion");
    archive.readObject(HwVersionKey, HwVersion, u"HwVersion");
    archive.readObject(SwBuildKey, SwBuild, u"SwBuild");
    // Creates the listed records and binds them before they are read, because a selective record
    // goes by its bound list.
    bindCategories();
    validValues.convertVideoValidValues(categories, false);
    for (const ConfigurationCategory::Category& entry : categories.categories) {
        const CategoryRow* row = rowOf(entry.type);
        if (!row) continue;
        archive.readObject(row->id, row->record(*this), row->keyName);
        // Set only after the record is read, so during its own reading the record still holds its
        // former version.
        row->base(*this).version = version.*row->version;
    }
    migrateClientIndependentVideo(archive, categories);
}

void ConfigurationSet::rebuildCategoriesFromTree(Q7Archive& archive) {
    auto* tree = dynamic_cast<Q7TreedArchive*>(&archive);
    if (!tree) {
        probeCategories(archive, categories);
        return;
    }
    categories.categories.clear();
    // The XML text's document element is the tree's root, and so the element this set is read
    // from: its children are the categories and theirs the sub-categories.
    for (const auto& child : tree->current().children()) {
        // Each child becomes an entry, whatever its key. One without a row, such as the model
        // line's 202, stays in the table and is passed over when records are read. Elements deeper
        // than the sub-categories are not taken.
        ConfigurationCategory::Category entry(child->key());
        for (const auto& sub : child->children())
            entry.subCategories.push_back(std::make_shared<ConfigurationCategory::Category>(sub->key()));
        categories.categories.push_back(std::move(entry));
    }
}

void ConfigurationSet::probeCategories(Q7Archive& archive, ConfigurationCategory& table) {
    for (uint32_t id = firstProbedId; id <= lastProbedId; ++id) {
        const auto key = static_cast<uint8_t>(id);
        if (!archive.itemInfo(key)) continue;
        ConfigurationCategory::Category entry(key);
        const CategoryRow* row = rowOf(key);
        // Ids 7, 10 and 24 have no row and get an entry without sub-categories. For video, the
        // bound 21 means that keys 1 to 20 are tried.
        const uint8_t bound = row ? row->probeBound : 0;
        {
            // The block ends the scoped path before the next turn, whose itemInfo must look at the
            // set's own level again.
            Q7Archive::ScopedPath inside(archive, key, false);
            for (uint32_t sub = 1; sub < bound; ++sub)
                if (archive.itemInfo(static_cast<uint8_t>(sub)))
                    entry.subCategories.push_back(
                        std::make_shared<ConfigurationCategory::Category>(static_cast<uint8_t>(sub)));
        }
        table.categories.push_back(std::move(entry));
    }
}

void ConfigurationSet::migrateClientIndependentVideo(Q7Archive&, const ConfigurationCategory& table) {
    constexpr uint8_t videoId = 14;
    constexpr uint8_t cameraSub = 8;
    constexpr uint8_t clientIndependentId = 21;
    constexpr uint8_t videoSub = 1;
    // Copying needs camera sub-category 8 of video in this table, a reading context with a
    // reference set, sub-category 1 of category 21 in that set, and no video settings read from
    // the archive. The first three are tested before clientIndependentConfig(), which would
    // otherwise create the record for nothing.
    if (!table.contains(videoId, {cameraSub})) return;
    const SetupReadingContext* context = setup::readingContext();
    if (!context || !context->referenceSet) return;
    if (!context->referenceSet->categories.contains(clientIndependentId, {videoSub})) return;
    ClientIndependentConfig& independent = clientIndependentConfig();
    if (independent.videoRead) return;
    auto& channels = independent.Video.ChannelConfigs;
    const auto& cameras = videoConfig().Camera.CameraInfo;
    // The shorter list sets the limit: with 4 channels and 2 cameras, channels 0 and 1 are filled
    // and the other two keep their values.
    for (size_t i = 0; i < std::min(channels.size(), cameras.size()); ++i) channels[i].assignPicture(cameras[i]);
}

}  // namespace Morv
