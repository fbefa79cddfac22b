// Rows and load rules that several recorder family files share: event ranges, the two event
// sets changed together, the variant block of the network-alarm models, the audio-codec and
// version tests of the post-load fix-ups.
#pragma once

#include "Q7ProductInfo/catalogue/Q7CatalogueModel.h"

namespace Morv::catalogue {

// Every value from first to last, both included.
void addRange(std::set<int32_t>& set, int32_t first, int32_t last);

// deviceCaps: cameraCount, audioInCount, audioOutCount, alarmInCount, alarmOutCount, textInCount.
void setCounts(Q7ProductInfo_VideoServer& d, uint8_t cameras, uint8_t audioIns, uint8_t audioOuts, uint8_t alarmIns,
               uint8_t alarmOuts, uint8_t textIns);

// The same values added to (removed from) remoteSearchCaps.events and eventCaps.events.
void addBothEvents(Q7ProductInfo_VideoServer& d, std::initializer_list<int32_t> events);
void removeBothEvents(Q7ProductInfo_VideoServer& d, std::initializer_list<int32_t> events);

// The variant block of the models with network alarm inputs (variant flag and OEM 410): 16
// network alarm inputs, their events, device control 11; withSensors adds 16 numeric sensors
// and the recorder-common entry 1.
void applyVariantBlock(Q7ProductInfo_VideoServer& d, bool withSensors);

// The last code of the model line; 0 for an empty line.
uint32_t lastCode(const Q7ProductInfo& product);

// Whether the audio codec set is not empty and its first (smallest) codec is one of from.
bool firstAudioCodecIsOneOf(const Q7ProductInfo_VideoServer& d, std::initializer_list<int32_t> from);
// When the first audio codec is one of from, the set becomes {7}.
void replaceFirstAudioCodecBy7(Q7ProductInfo_VideoServer& d, std::initializer_list<int32_t> from);

// Whether a stored version or build text sorts above reference: 16-bit characters compared
// one by one, a text that is a prefix of the other sorting first. An empty text is below every
// reference; no text is parsed as numbers ("4.10.0" sorts below "4.2.0").
bool textAbove(const Q7String& text, const char16_t* reference);

// The usual repairs of an older stored recorder: remotePanicRecording false becomes true,
// upgradeType 0 becomes 2, eventLog false becomes true.
void repairAdminDefaults(Q7ProductInfo_VideoServer& d);
// textInSearchCaps.version 0 becomes 2 when the recorder has text inputs.
void repairTextInVersion(Q7ProductInfo_VideoServer& d);

}  // namespace Morv::catalogue
