// An ordered map archived as two parallel sequences: the keys at item 1 and the values at item
// 2, position by position. Records that own a map build one of these before writing and
// rebuild the map from it after reading.
#pragma once

#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

#include "Q7Foundation/Q7ArchiveLists.h"
#include "Q7Foundation/Q7RecordMoreRules.h"
#include "Q7Foundation/Q7VariableType.h"

namespace Morv::gr1::mpl::container_ar {

template <typename K, typename V>
class pair_vector : public Q7Object, public std::pair<std::vector<K>, std::vector<V>> {
public:
    using Pair = std::pair<std::vector<K>, std::vector<V>>;
    // Values that are objects go in the list form; number values in an array.
    static constexpr bool objectValues = std::is_base_of_v<Q7Object, V>;

    pair_vector() = default;
    pair_vector(const pair_vector& other) = default;
    pair_vector& operator=(const pair_vector& other) = default;
    ~pair_vector() override = default;

    // The same referenced objects, not copies of them.
    Q7Object* clone() const override { return new pair_vector(*this); }

    // Nothing for an empty sequence.
    void archive(Q7Archive& archive) const override {
        if (!this->first.empty())
            archive.writeArray(1, this->first.data(), static_cast<uint32_t>(this->first.size()));
        if constexpr (objectValues) {
            // Above 64,770 elements the list takes a third level of groups.
            if (!valueRefs.empty())
                archive.writeObjects(2, valueRefs.begin(), valueRefs.end(), static_cast<uint32_t>(valueRefs.size()));
            else if (!this->second.empty())
                archive.writeObjects(2, this->second.begin(), this->second.end(),
                                     static_cast<uint32_t>(this->second.size()));
        } else if (!this->second.empty()) {
            archive.writeArray(2, this->second.data(), static_cast<uint32_t>(this->second.size()));
        }
    }

    // An absent sequence is emptied. Object values are read in place over the ones held.
    void unarchive(Q7Archive& archive) override {
        if (archive.itemInfo(1)) record::unarchiveList<K>(archive, 1, this->first, {});
        else this->first.clear();
        if constexpr (objectValues) {
            if (!archive.itemInfo(2)) {
                this->second.clear();
                return;
            }
            // Refuses a count the archive cannot hold before anything is allocated.
            record::readListCount(archive, 2);
            archive.readVector(2, this->second);
        } else {
            if (archive.itemInfo(2)) record::unarchiveList<V>(archive, 2, this->second, {});
            else this->second.clear();
        }
    }

    void write(Q7Stream& stream) const override {
        record::writeList<K>(stream, this->first);
        if constexpr (objectValues) {
            if (!valueRefs.empty()) {
                record::writeScalar<uint32_t>(stream, static_cast<uint32_t>(valueRefs.size()));
                for (const V* value : valueRefs) value->write(stream);
            } else {
                record::writeScalar<uint32_t>(stream, static_cast<uint32_t>(this->second.size()));
                for (const V& value : this->second) value.write(stream);
            }
        } else {
            record::writeList<V>(stream, this->second);
        }
    }

    // Counts larger than what is left of the stream are refused before anything is allocated.
    void read(Q7Stream& stream) override {
        record::readList<K>(stream, this->first);
        if constexpr (objectValues) {
            const uint32_t count = record::readStreamCount(stream, V::streamSize, u"MemoryStream");
            this->second.resize(count);
            for (V& value : this->second) value.read(stream);
        } else {
            record::readList<V>(stream, this->second);
        }
    }

    // The map's keys in its order; number values copied, object values referred to (the map
    // must outlive the writing).
    void assignFrom(const std::map<K, V>& map) {
        this->first.clear();
        this->second.clear();
        valueRefs.clear();
        for (const auto& entry : map) {
            this->first.push_back(entry.first);
            if constexpr (objectValues) valueRefs.push_back(&entry.second);
            else this->second.push_back(entry.second);
        }
    }

    // Replaces the map: a later duplicate key wins, and keys without a value are dropped.
    void assignTo(std::map<K, V>& map) const {
        std::map<K, V> rebuilt;
        record::fillMap(rebuilt, this->first, this->second);
        map.swap(rebuilt);
    }

    // Values held elsewhere, written in place of the owned values when there are any.
    std::vector<const V*> valueRefs;
};

// The instances of the settings records.
using NumberPairs = pair_vector<uint32_t, uint32_t>;
using ObjectPairs = pair_vector<uint32_t, VariableType>;
using SmallKeyObjectPairs = pair_vector<uint8_t, VariableType>;

}  // namespace Morv::gr1::mpl::container_ar
