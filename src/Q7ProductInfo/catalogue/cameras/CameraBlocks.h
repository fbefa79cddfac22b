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

}  // namespace Morv::catalogue
