// Helpers for the tests of the device categories: the expected stored forms of a product
// information laid out from a list of its records (key, name, record, enclosing group), the
// identity written by the plain product information, and equality over every record table.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ItemTable.h"
#include "Q7Foundation/Q7XmlArchive.h"
#include "Q7ProductInfo/Q7IpCamera.h"

namespace Morv::testing {

// One stored record of a product information; group is the key of the unnamed group that
// holds it, 0 for the product's own group.
struct CapsItem {
    uint8_t group;
    uint8_t key;
    const char16_t* name;
    const Q7Object* record;
};

// The archive a product information writes: the identity items, then every record as an
// object item in the listed order, each group created where its first record goes.
// What follows the records: items that are not single records, and their stream bytes.
struct LayoutTail {
    std::function<void(Q7Archive&)> archive = [](Q7Archive&) {};
    Bytes stream = {};
};

inline void archiveLayout(Q7Archive& a, const Q7ProductInfo& info, const std::vector<CapsItem>& items,
                          const LayoutTail& tail = {}) {
    Q7ProductInfo identity(info);
    identity.Q7ProductInfo::archive(a);
    uint8_t current = 0;
    for (const auto& item : items) {
        if (item.group != current) {
            if (current != 0) a.pathOut();
            if (item.group != 0) {
                a.createGroup(item.group);
                a.pathInto(item.group);
            }
            current = item.group;
        }
        a.writeObject(item.key, *item.record, item.name);
    }
    if (current != 0) a.pathOut();
    tail.archive(a);
}

// The stream: the identity, then each record's stream form in the listed order.
inline Bytes streamLayout(const Q7ProductInfo& info, const std::vector<CapsItem>& items, const LayoutTail& tail = {}) {
    Q7ProductInfo identity(info);
    Bytes out = streamBytes(identity);
    for (const auto& item : items) {
        Q7MemoryStream s;
        initGrowable(s);
        item.record->write(s);
        const Bytes b = bytesOf(s);
        out.insert(out.end(), b.begin(), b.end());
    }
    out.insert(out.end(), tail.stream.begin(), tail.stream.end());
    return out;
}

// The product's three forms equal the layouts, and each read back into make() equals loaded
// (the product itself unless a rule after loading changes it) by same. One body for every
// class: the per-class templates below only adapt the types, which keeps the tests quick to
// compile.
void expectProductFormsOf(const Q7ProductInfo& info, const std::vector<CapsItem>& items,
                          const std::function<std::unique_ptr<Q7ProductInfo>()>& make,
                          const std::function<bool(const Q7ProductInfo&, const Q7ProductInfo&)>& same,
                          const Q7ProductInfo* loaded, const LayoutTail& tail);

template <typename T>
void expectProductForms(const T& info, const std::vector<CapsItem>& items, const std::function<T()>& make,
                        const std::function<bool(const T&, const T&)>& same, const T* loaded = nullptr,
                        const LayoutTail& tail = {}) {
    expectProductFormsOf(
        info, items, [&] { return std::unique_ptr<Q7ProductInfo>(new T(make())); },
        [&](const Q7ProductInfo& a, const Q7ProductInfo& b) {
            return same(static_cast<const T&>(a), static_cast<const T&>(b));
        },
        loaded, tail);
}

// The remote-accessable records (items 40 to 45).
std::vector<CapsItem> remoteItems(const Q7ProductInfo_RemoteAccessable& r);

// The video server's records and a video server with values in several of them (defined with
// the video-server tests).
std::vector<CapsItem> serverItems(const Q7ProductInfo_VideoServer& s);
void fillServer(Q7ProductInfo_VideoServer& s);

// The IP camera's records after the video server's, and the keyed encoder map that follows
// them (defined with the IP camera tests).
std::vector<CapsItem> cameraItems(const Q7ProductInfo_IpCamera& c);
LayoutTail mapTail(const std::map<int32_t, Q7ProductInfoCaps::EncodingPerformanceCaps>& map);

// What loading a fresh video server changes: the watch caps' own stream count gets a map entry.
template <typename T>
T loadedFresh(const T& fresh) {
    T loaded = fresh;
    loaded.remoteWatchCaps.setStreamCount(loaded.remoteWatchCaps.streamCount, 0);
    return loaded;
}

// Two products are the same when both their stored forms are.
bool sameProducts(const Q7ProductInfo& a, const Q7ProductInfo& b);

template <typename T>
bool sameProduct(const T& a, const T& b) {
    return sameProducts(a, b);
}

}  // namespace Morv::testing
