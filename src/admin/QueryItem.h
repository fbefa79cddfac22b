// Typed items of the suite's request and response exchange. Each item kind has a creator
// registered under its kind number, so that an item of that kind can be made as its own class;
// the value item (kind 14) is registered in both directions before the program starts.
#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "Q7Foundation/Q7ArchiveLists.h"
#include "Q7Foundation/Q7RecordRules.h"
#include "Q7Foundation/Q7VariableType.h"

namespace Morv {

class BaseQueryItem : public Q7Object {
public:
    explicit BaseQueryItem(int32_t kind) : kind(kind) {}
    ~BaseQueryItem() override = 0;

    virtual bool sameKind(const BaseQueryItem& other) const;

    int32_t kind;
};

class RequestQueryItem : public BaseQueryItem {
public:
    using BaseQueryItem::BaseQueryItem;
    ~RequestQueryItem() override = 0;
};

class ResponseQueryItem : public BaseQueryItem {
public:
    using BaseQueryItem::BaseQueryItem;
    ~ResponseQueryItem() override = 0;

    virtual bool responseFlag() const = 0;
};

constexpr int32_t queryValueKind = 14;

// The value item's fields and forms, the same in both directions: the kind at key 1, the rest
// in a group under key 3 (the value list only when it holds something).
template <typename Direction>
class QueryValue : public Direction {
public:
    QueryValue() : Direction(queryValueKind), value(VariableType::nullValue()) {}
    ~QueryValue() override = default;

    void archive(Q7Archive& archive) const override {
        record::archiveFields(archive, *this, topFields);
        archive.createGroup(3);
        archive.pathInto(static_cast<uint8_t>(3));
        record::archiveFields(archive, *this, groupFields);
        // Above 64,770 values the list takes a third level of groups.
        if (!values.empty())
            archive.writeObjects(4, values.begin(), values.end(), static_cast<uint32_t>(values.size()));
        archive.pathOut();
    }
    // A stored item without its group 3 raises the archive's path exception, the kind read.
    // The list is resized to the stored count and read over the values held.
    void unarchive(Q7Archive& archive) override {
        record::unarchiveFields(archive, *this, topFields);
        archive.pathInto(static_cast<uint8_t>(3));
        record::unarchiveFields(archive, *this, groupFields);
        if (archive.itemInfo(4)) {
            (void)record::readListCount(archive, 4);
            archive.readVector(4, values);
        } else {
            values.clear();
        }
        archive.pathOut();
    }
    void write(Q7Stream& stream) const override {
        record::writeFields(stream, *this, topFields);
        record::writeFields(stream, *this, groupFields);
        record::writeScalar<uint32_t>(stream, static_cast<uint32_t>(values.size()));
        for (const VariableType& element : values) element.write(stream);
    }
    void read(Q7Stream& stream) override {
        record::readFields(stream, *this, topFields);
        record::readFields(stream, *this, groupFields);
        values.resize(record::readStreamCount(stream, VariableType::streamSize, u"MemoryStream"));
        for (VariableType& element : values) element.read(stream);
    }

    uint32_t number1 = 0;
    VariableType value;
    uint32_t number3 = 0;
    std::vector<VariableType> values;

    static constexpr auto topFields = std::tuple{record::field(&BaseQueryItem::kind, 1, u"")};
    static constexpr auto groupFields = std::tuple{
        record::field(&QueryValue::number1, 1, u""),
        record::field(&QueryValue::value, 2, u""),
        record::field(&QueryValue::number3, 3, u""),
    };
};

class RequestQueryValue : public QueryValue<RequestQueryItem> {
public:
    ~RequestQueryValue() override;
};

class ResponseQueryValue : public QueryValue<ResponseQueryItem> {
public:
    ~ResponseQueryValue() override;
    bool responseFlag() const override;
};

// A creator returns a new item that the caller owns.
using RequestQueryItemCreator = RequestQueryItem* (*)();
using ResponseQueryItemCreator = ResponseQueryItem* (*)();

// Stores the creator under the kind, replacing one stored before. Registration is meant for
// start-up and is not locked.
void registerRequestQueryItem(int32_t kind, RequestQueryItemCreator creator);
void registerResponseQueryItem(int32_t kind, ResponseQueryItemCreator creator);
// The creator stored under the kind; null when there is none.
RequestQueryItemCreator requestQueryItemCreator(int32_t kind);
ResponseQueryItemCreator responseQueryItemCreator(int32_t kind);

// Registers a default item of its class under kind 14 when constructed.
template <typename Item>
class RequestQueryItemAutoRegister {
public:
    RequestQueryItemAutoRegister() {
        registerRequestQueryItem(queryValueKind, []() -> RequestQueryItem* { return new Item; });
    }
};

template <typename Item>
class ResponseQueryItemAutoRegister {
public:
    ResponseQueryItemAutoRegister() {
        registerResponseQueryItem(queryValueKind, []() -> ResponseQueryItem* { return new Item; });
    }
};

}  // namespace Morv
