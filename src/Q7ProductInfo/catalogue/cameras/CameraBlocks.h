// Small helpers that keep a multi-field profile row one statement, and the load rules that the
// camera and encoder families of these files share.
#pragma once

#include <tuple>
#include <type_traits>

#include "Q7ProductInfo/catalogue/cameras/CameraProfiles.h"

// Inside a family class: both readers run Base's, then the family's member routine.
#define Q7_CAPS_FIXUP_MEMBER(Base, Member) Q7_CAPS_FIXUP(Base, [](auto& self) { self.Member(); })

namespace Morv::catalogue {

// A row that names several fields and then their values in the same order:
//     assign(access.encryptPassword, access.supportSSL)(1, 1);
// A value list of another length does not compile.
template <typename... Field>
class FieldRow {
public:
    explicit FieldRow(Field&... f) : m_fields(f...) {}

    template <typename... Value>
        requires(sizeof...(Value) == sizeof...(Field))
    void operator()(Value... values) && {
        assignAll(std::index_sequence_for<Field...>{}, values...);
    }

private:
    template <size_t... I, typename... Value>
    void assignAll(std::index_sequence<I...>, Value... values) {
        ((std::get<I>(m_fields) = static_cast<Field>(values)), ...);
    }

    std::tuple<Field&...> m_fields;
};

template <typename... Field>
FieldRow<Field...> assign(Field&... f) {
    return FieldRow<Field...>(f...);
}

// The nine clip-copy values every searching model sets: version, savePassword,
// encryptPassword, availableChannels, includeTextIn, excludePlayer, existPlayer, partialClip,
// assignOffset.
inline auto clipCopyFields(Q7ProductInfoCaps::RemoteClipCopyCaps& c) {
    return assign(c.version, c.savePassword, c.encryptPassword, c.availableChannels, c.includeTextIn,
                  c.excludePlayer, c.existPlayer, c.partialClip, c.assignOffset);
}

// The eight search values in the order most tables give them: version, tickType, recInfoType,
// archiveFandor, virtualChannelMap, q7searchVersion, externalFandor, audioPlay.
inline auto searchFields(Q7ProductInfoCaps::RemoteSearchCaps& s) {
    return assign(s.version, s.tickType, s.recInfoType, s.archiveFandor, s.virtualChannelMap, s.q7searchVersion,
                  s.externalFandor, s.audioPlay);
}

// The remote-access rows of most single-sensor families (all but supportSearch): encrypted,
// SSL, RTP and RTSP access, port type 1, encryption type 3, no audio, ONVIF, no push.
inline void setAccessRows(Q7ProductInfoCaps::RemoteAccessableCaps& a) {
    assign(a.encryptPassword, a.supportSSL, a.supportRtp, a.supportRtsp)(1, 1, 1, 1);
    assign(a.portType, a.saveEncryptionType)(1, 3);
    assign(a.supportAdmin, a.supportWatch, a.supportAudio, a.supportRecord)(1, 1, 0, 1);
    assign(a.supportPelvane, a.supportNamvo, a.supportDdns, a.supportOnvif, a.supportVnc)(1, 1, 0, 1, 0);
    assign(a.supportPush, a.supportNemlo)(0, 1);
}

// The remote-admin rows those families share: remotePanicRecording, upgradeType, debugLog,
// setupWithExclusion, setupWithExcludeVersion, then partialSetup, partialSetupVersion, logType,
// logSearchFilter.
inline void setAdminRows(Q7ProductInfoCaps::RemoteAdminCaps& admin) {
    assign(admin.remotePanicRecording, admin.upgradeType, admin.debugLog, admin.setupWithExclusion,
           admin.setupWithExcludeVersion)(0, 2, 1, 1, 2);
    assign(admin.partialSetup, admin.partialSetupVersion, admin.logType, admin.logSearchFilter)(1, 1, 1, 0);
}

// Remote recording version 3 with time sync, retransfer and the network-failure schedule.
inline void setRecordRows(Q7ProductInfoCaps::RemoteRecordCaps& r) {
    assign(r.timeSync, r.retransfer, r.adaptiveRecording, r.remoteRecordVersion)(1, 1, 0, 3);
    r.supportTypes.insert({0, 1, 2, 3, 7});
    r.supportNetworkFailRecordingSchedule = 1;
}

inline void clearTextInSearch(Q7ProductInfoCaps::TextInSearchCaps& t) {
    assign(t.version, t.matchWholeWord, t.transactionWise)(0, 0, 0);
}

// Password-reissue rule: a record read without any reissue method gets method.
inline void addReissueMethodWhenNone(Q7ProductInfoCaps::RemoteAdminCaps& admin, uint8_t method) {
    if (admin.passwordReissueMethods.empty()) admin.passwordReissueMethods.insert(method);
}

// Watch-codec rule: a camera that streams any codec also streams codec 4.
inline void addWatchCodec4WhenAny(Q7ProductInfo_IpCamera& c) {
    if (!c.remoteWatchCaps.codecs.empty()) c.remoteWatchCaps.codecs.insert(4);
}

// The last code of the model line, 0 for an empty line (a stored line may be empty).
inline uint32_t modelCodeOf(const Q7ProductInfo& p) { return p.modelLine.empty() ? 0 : p.modelLine.back(); }

// The keyed encoder record of key 0, created empty when the map has none.
inline Q7ProductInfoCaps::EncodingPerformanceCaps& entry0(Q7ProductInfo_IpCamera& c) {
    return c.encodingPerformanceCapsMap[0];
}

// The resolutions of a de-warping camera: a copy of a given list, else its own list for
// descriptor kind 8 or for the other kinds.
inline void setDewarpingResolutions(Q7ProductInfoCaps::EncodingPerformanceCaps& encoder, const Q7ResolutionSet& given,
                                    const CameraDescriptor& descriptor, std::initializer_list<Resolution> kind8,
                                    std::initializer_list<Resolution> otherKinds) {
    if (!given.empty()) encoder.resolutionInfo = given;
    else if (Q7ProductInfo_IpCamera::descriptorKind(descriptor) == 8) encoder.resolutionInfo.insert(kind8);
    else encoder.resolutionInfo.insert(otherKinds);
}

// On-board analytics of a de-warping camera: one device of engine 2, unless descriptor kind 1.
inline void applyOnboardAnalytics(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    if (Q7ProductInfo_IpCamera::descriptorKind(descriptor) == 1) return;
    c.vaAnalyzeCaps.deviceCount = 1;
    c.vaAnalyzeCaps.analyzeTypes.insert(0);
    c.vaAnalyzeCaps.cameraShareVersion = 0;
    c.vaAnalyzeCaps.vaEngineType = 2;
}

// Installer mode from descriptor kind 1, as several constructors set it.
inline void setInstallerModeOfKind1(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    if (Q7ProductInfo_IpCamera::descriptorKind(descriptor) == 1) c.ipModeCaps.installerMode = 1;
}

inline void copyDescriptorIpMode(Q7ProductInfo_IpCamera& c, const CameraDescriptor& descriptor) {
    const uint8_t ipMode = Q7ProductInfo_IpCamera::descriptorIpMode(descriptor);
    c.cameraCaps.ipMode = ipMode;
    c.ipModeCaps.ipMode = ipMode;
}

}  // namespace Morv::catalogue
