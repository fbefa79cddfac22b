// The tree of valid values a configuration set carries: per key a type code, limits, a step,
// a description, the allowed values, nested nodes for records and arrays, and values that
// depend on another key. The system stores, copies and converts the tree; it never checks a
// configuration value against it.
#pragma once

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7String.h"

namespace Morv {

class ConfigurationCategory;

class Q7SetupValidValue : public Q7Object {
public:
    // One value: a type code and the value's bytes, whose layout the type code names.
    class Value : public Q7Object {
    public:
        Value();
        Value(const Value& source);
        Value& operator=(const Value& source);

        // The bytes are written only when the value holds some.
        void archive(Q7Archive& archive) const override;
        // Stored bytes are appended to the ones held.
        void unarchive(Q7Archive& archive) override;

        bool empty = true;
        uint8_t ValueType = 0;
        Q7MemoryStream value;
        Q7String ValueName;
    };

    using Node = std::shared_ptr<Q7SetupValidValue>;
    using ValueList = std::vector<std::shared_ptr<Value>>;
    using NodeList = std::vector<Node>;

    // The type codes the system itself interprets.
    static constexpr uint8_t arrayType = 4;
    static constexpr uint8_t referenceType = 7;

    Q7SetupValidValue() = default;
    // The lists are copied as lists of shared pointers: the nodes and values below are
    // shared with the source.
    Q7SetupValidValue(const Q7SetupValidValue& source);
    // With move set, the three values exchange their contents with the source's.
    Q7SetupValidValue(Q7SetupValidValue& source, bool move);

    // Append a copy of node (made as the constructor above) and return it.
    Node addArrayValue(Q7SetupValidValue& node, bool move = false);
    Node addSubNode(Q7SetupValidValue& node, bool move = false);

    Node subNode(uint8_t key) const;
    bool hasSubNode(uint8_t key) const { return subNode(key) != nullptr; }
    // The array element at index; a reference element stands for the element its
    // ReferenceIndex names. Null beyond the list, and for a reference outside it.
    Node arrayValue(uint32_t index) const;

    // Converts the video category's part of the tree between the legacy and the current
    // layout of its sub-categories, as the table and the direction ask.
    void convertVideoValidValues(const ConfigurationCategory& table, bool writing);

    // A tree archive gets nothing: the tree lives in binary archives only.
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;

    uint8_t Key = 0;
    uint8_t ValidType = 0;
    Value MinValue;
    Value MaxValue;
    Value Increase;
    Q7String Description;
    uint32_t MaxSize = 0;
    uint32_t ArrayMinCount = 0;
    uint32_t ArrayMaxCount = 0;
    ValueList ValidValue;
    NodeList ArrayValue;
    int32_t ReferenceIndex = -1;
    uint8_t DependentKey = 0;
    // Parallel lists: entry i of DependentValidValue applies when the key DependentKey names
    // has the value of entry i of DependentValue.
    ValueList DependentValue;
    NodeList DependentValidValue;
    NodeList SubNode;

    // The scalar and object items; the lists lie between keys 7 and 11 and after key 21.
    static constexpr auto fields = std::tuple{
        record::field(&Q7SetupValidValue::Key, 1, u"Key"),
        record::field(&Q7SetupValidValue::ValidType, 2, u"ValidType"),
        record::field(&Q7SetupValidValue::MinValue, 3, u"MinValue"),
        record::field(&Q7SetupValidValue::MaxValue, 4, u"MaxValue"),
        record::field(&Q7SetupValidValue::Increase, 5, u"Increase"),
        record::field(&Q7SetupValidValue::Description, 6, u"Description"),
        record::field(&Q7SetupValidValue::MaxSize, 7, u"MaxSize"),
        record::field(&Q7SetupValidValue::ArrayMinCount, 11, u"ArrayMinCount"),
        record::field(&Q7SetupValidValue::ArrayMaxCount, 12, u"ArrayMaxCount"),
        record::row(&Q7SetupValidValue::ReferenceIndex, 13, u"ReferenceIndex").absentAs(-1),
        record::row(&Q7SetupValidValue::DependentKey, 21, u"DependentKey").absentAs(0),
    };
};

}  // namespace Morv
