/*
 * Small helpers for building recorder profiles and for repairing recorders after a load. They
 * change the product passed in and keep nothing between calls. The repair functions replace only
 * values that look unset, so running them again changes nothing more.
 */
#include "Q7ProductInfo/catalogue/recorders/RecorderRules.h"

namespace Morv::catalogue {

void addRange(std::set<int32_t>& set, int32_t first, int32_t last) {
    // Inserts nothing when first is above last; values already present stay single.
    for (int32_t v = first; v <= last; ++v) set.insert(v);
}

void setCounts(Q7ProductInfo_VideoServer& d, uint8_t cameras, uint8_t audioIns, uint8_t audioOuts, uint8_t alarmIns,
               uint8_t alarmOuts, uint8_t textIns) {
    auto& device = d.deviceCaps;
    device.cameraCount = cameras;
    device.audioInCount = audioIns;
    device.audioOutCount = audioOuts;
    device.alarmInCount = alarmIns;
    device.alarmOutCount = alarmOuts;
    device.textInCount = textIns;
}

void addBothEvents(Q7ProductInfo_VideoServer& d, std::initializer_list<int32_t> events) {
    add(d.remoteSearchCaps.events, events);
    add(d.eventCaps.events, events);
}

void removeBothEvents(Q7ProductInfo_VideoServer& d, std::initializer_list<int32_t> events) {
    remove(d.remoteSearchCaps.events, events);
    remove(d.eventCaps.events, events);
}

void applyVariantBlock(Q7ProductInfo_VideoServer& d, bool withSensors) {
    // Separate from deviceCaps.alarmInCount, which setCounts writes, so the order of the two calls
    // does not matter.
    d.deviceCaps.networkDeviceInfo.alarmInCount = 16;
    if (withSensors) d.deviceCaps.numericSensorCount = 16;
    if (withSensors) add(d.commonServerInfo.dvrCommonInfo, {1});
    addBothEvents(d, {1000000, 1000001, 1260000000, 1260000001});
    add(d.eventCaps.networkEventSupportType, {3});
    replace(d.remoteAdminCaps.deviceControlTypes, {11});
    d.remoteAdminCaps.selfGuardCommandProtocolType = 2;
    d.remoteAdminCaps.deviceControlVersion = 2;
}

uint32_t lastCode(const Q7ProductInfo& product) {
    return product.modelLine.empty() ? 0 : product.modelLine.back();
}

bool firstAudioCodecIsOneOf(const Q7ProductInfo_VideoServer& d, std::initializer_list<int32_t> from) {
    const auto& codecs = d.audioCodecInfo.codecs;
    // The emptiness test must come first, because begin() of an empty set cannot be dereferenced.
    return !codecs.empty() && std::find(from.begin(), from.end(), codecs.begin()->codec) != from.end();
}

void replaceFirstAudioCodecBy7(Q7ProductInfo_VideoServer& d, std::initializer_list<int32_t> from) {
    if (!firstAudioCodecIsOneOf(d, from)) return;
    // Drops every codec, not just the first: with from = {4}, the set {4, 7} becomes {7}.
    d.audioCodecInfo.codecs.clear();
    addAudioCodecs(d.audioCodecInfo, {7});
}

// Strict: equal texts give false.
bool textAbove(const Q7String& text, const char16_t* reference) { return Q7String(reference) < text; }

void repairAdminDefaults(Q7ProductInfo_VideoServer& d) {
    auto& admin = d.remoteAdminCaps;
    if (!admin.remotePanicRecording) admin.remotePanicRecording = true;
    if (admin.upgradeType == 0) admin.upgradeType = 2;
    if (!admin.eventLog) admin.eventLog = true;
}

void repairTextInVersion(Q7ProductInfo_VideoServer& d) {
    // Reads textInCount, so the counts must be in place before this call.
    if (d.textInSearchCaps.version == 0 && d.deviceCaps.textInCount > 0) d.textInSearchCaps.version = 2;
}

}  // namespace Morv::catalogue
