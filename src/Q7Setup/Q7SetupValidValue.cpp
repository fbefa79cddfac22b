/*
 * Keeps a tree of nodes that describe the values a setting may take, stores it in an archive and
 * reads it back, and converts the video part between a legacy and a current layout. A node holds
 * its limits as typed byte values and its children in lists of shared pointers, so copying a node
 * copies the limits but shares the children. Writing and reading go through the same item keys,
 * with the lists handled apart from the plain fields. The conversion works on the tree in memory
 * through the lookup and add methods, and puts the absent layout beside the present one without
 * removing anything.
 */
#include "Q7Setup/Q7SetupValidValue.h"

#include <vector>

#include "Q7Setup/ConfigurationCategory.h"
#include "Q7Setup/RecordStorage.h"

namespace Morv {

namespace {

// These keys are stored in the archive and used for both writing and reading, so changing one
// would leave that list unfound in existing files.
constexpr uint8_t validValueKey = 8;
constexpr uint8_t subNodeKey = 9;
constexpr uint8_t arrayValueKey = 10;
constexpr uint8_t dependentValueKey = 22;
constexpr uint8_t dependentValidValueKey = 23;

// The three filters split the field table by key around the lists: key 7 passes the first, 11 the
// second and 13 the third, while 8 to 10 pass none because those lists are written on their own.
constexpr auto headKeys = [](uint8_t key) { return key <= 7; };
constexpr auto arrayCountKeys = [](uint8_t key) { return key == 11 || key == 12; };
constexpr auto tailKeys = [](uint8_t key) { return key > 12; };

void copyBytes(Q7MemoryStream& to, const Q7MemoryStream& from) {
    // The target is set up afresh before the write, so an empty source leaves it empty instead of
    // keeping its earlier bytes.
    to.init(64, true, 0, false, 0);
    if (from.length() != 0) to.writeBytes(from.data(), from.length());
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Value

Q7SetupValidValue::Value::Value() {
    value.init(64, true, 0, false, 0);
}

Q7SetupValidValue::Value::Value(const Value& source)
    : Q7Object(source), empty(source.empty), ValueType(source.ValueType), ValueName(source.ValueName) {
    copyBytes(value, source.value);
}

Q7SetupValidValue::Value& Q7SetupValidValue::Value::operator=(const Value& source) {
    // Without this test, self-assignment would reset the stream in copyBytes before its bytes were
    // read.
    if (this == &source) return *this;
    empty = source.empty;
    ValueType = source.ValueType;
    copyBytes(value, source.value);
    ValueName = source.ValueName;
    return *this;
}

void Q7SetupValidValue::Value::archive(Q7Archive& archive) const {
    archive.write<uint8_t>(1, ValueType, u"ValueType");
    archive.writeObject(2, ValueName, u"ValueName");
    // An empty value is stored by leaving item 3 out, which unarchive recognises by the item's
    // absence.
    if (!empty) archive.writeBinary(3, value.data(), value.length(), u"Value");
}

void Q7SetupValidValue::Value::unarchive(Q7Archive& archive) {
    archive.read<uint8_t>(1, ValueType, u"ValueType");
    archive.readObject(2, ValueName, u"ValueName");
    if (!archive.itemInfo(3)) return;
    // The stored size is checked against the archive by the reader before it is used.
    const uint32_t size = archive.readDataSize(3, u"Value");
    // A stored size of zero leaves the empty flag as it was, just like an absent item.
    if (size == 0) return;
    std::vector<uint8_t> bytes(size);
    archive.readBinary(3, bytes.data(), size, u"Value");
    value.seek(value.length());
    value.writeBytes(bytes.data(), size);
    empty = false;
}

// ---------------------------------------------------------------------------------------
// Node

Q7SetupValidValue::Q7SetupValidValue(const Q7SetupValidValue& source)
    : Q7Object(source),
      Key(source.Key),
      ValidType(source.ValidType),
      MinValue(source.MinValue),
      MaxValue(source.MaxValue),
      Increase(source.Increase),
      Description(source.Description),
      MaxSize(source.MaxSize),
      ArrayMinCount(source.ArrayMinCount),
      ArrayMaxCount(source.ArrayMaxCount),
      ValidValue(source.ValidValue),
      ArrayValue(source.ArrayValue),
      ReferenceIndex(source.ReferenceIndex),
      DependentKey(source.DependentKey),
      DependentValue(source.DependentValue),
      DependentValidValue(source.DependentValidValue),
      SubNode(source.SubNode) {}

// Copies the whole source first, then, for a move, resets only its three limit values. The child
// lists are not taken away: both nodes go on pointing to the same children.
Q7SetupValidValue::Q7SetupValidValue(Q7SetupValidValue& source, bool move)
    : Q7SetupValidValue(static_cast<const Q7SetupValidValue&>(source)) {
    if (!move) return;
    // This node now holds the source's values; the source keeps empty ones in exchange.
    source.MinValue = Value();
    source.MaxValue = Value();
    source.Increase = Value();
}

// Appends a new node made from the given one and returns the stored element, so a caller can
// change its key or description afterwards without touching the source. Changes to the children
// reach both, since they are shared.
Q7SetupValidValue::Node Q7SetupValidValue::addArrayValue(Q7SetupValidValue& node, bool move) {
    ArrayValue.push_back(std::make_shared<Q7SetupValidValue>(node, move));
    return ArrayValue.back();
}

Q7SetupValidValue::Node Q7SetupValidValue::addSubNode(Q7SetupValidValue& node, bool move) {
    SubNode.push_back(std::make_shared<Q7SetupValidValue>(node, move));
    return SubNode.back();
}

// Searches in list order, so with duplicate keys the first node wins; null when no node has the
// key.
Q7SetupValidValue::Node Q7SetupValidValue::subNode(uint8_t key) const {
    for (const Node& node : SubNode)
        if (node->Key == key) return node;
    return nullptr;
}

// Follows one reference only: with three elements, a reference to index 0 gives element 0, while
// index 3 or -1 gives null. The target is returned as it is, even if it is a reference itself.
Q7SetupValidValue::Node Q7SetupValidValue::arrayValue(uint32_t index) const {
    if (index >= ArrayValue.size()) return nullptr;
    const Node& element = ArrayValue[index];
    if (element->ValidType != referenceType) return element;
    // A reference that points outside the list stands for nothing.
    const int32_t target = element->ReferenceIndex;
    if (target < 0 || static_cast<uint32_t>(target) >= ArrayValue.size()) return nullptr;
    return ArrayValue[static_cast<uint32_t>(target)];
}

void Q7SetupValidValue::archive(Q7Archive& archive) const {
    // A tree archive gets nothing from this node, neither fields nor children.
    if (archive.isTreeArchive()) return;
    record::archiveFieldsWhere(archive, *this, fields, headKeys);
    setup::archiveListIfAny(archive, validValueKey, ValidValue, u"ValidValue");
    setup::archiveListIfAny(archive, subNodeKey, SubNode, u"SubNode");
    setup::archiveListIfAny(archive, arrayValueKey, ArrayValue, u"ArrayValue");
    record::archiveFieldsWhere(archive, *this, fields, arrayCountKeys);
    record::archiveFieldsWhere(archive, *this, fields, tailKeys);
    // The two dependent lists belong together, so with unequal lengths neither is written;
    // unarchive applies the same rule to what it reads.
    if (DependentValue.size() != DependentValidValue.size()) return;
    setup::archiveListIfAny(archive, dependentValueKey, DependentValue, u"DependentValue");
    setup::archiveListIfAny(archive, dependentValidValueKey, DependentValidValue, u"DependentValidValue");
}

void Q7SetupValidValue::unarchive(Q7Archive& archive) {
    record::unarchiveFieldsWhere(archive, *this, fields, headKeys);
    setup::unarchiveFreshList(archive, validValueKey, ValidValue, u"ValidValue");
    setup::unarchiveFreshList(archive, subNodeKey, SubNode, u"SubNode");
    // The two count fields are read only when a list with at least one element came in; otherwise
    // they keep their present values.
    if (setup::unarchiveFreshList(archive, arrayValueKey, ArrayValue, u"ArrayValue") && !ArrayValue.empty())
        record::unarchiveFieldsWhere(archive, *this, fields, arrayCountKeys);
    record::unarchiveFieldsWhere(archive, *this, fields, tailKeys);
    setup::unarchiveFreshList(archive, dependentValueKey, DependentValue, u"DependentValue");
    setup::unarchiveFreshList(archive, dependentValidValueKey, DependentValidValue, u"DependentValidValue");
    // Three entries against two, for example, empties both lists, so later code can rely on equal
    // lengths.
    if (DependentValue.size() != DependentValidValue.size()) {
        DependentValue.clear();
        DependentValidValue.clear();
    }
    // An array node stored with its elements as sub-nodes only gets them as array elements too.
    // Both lists then share the same nodes, and a later archive call writes both. The counts were
    // not read for such a node, because ArrayValue was still empty at that point.
    if (ValidType == arrayType && !SubNode.empty() && ArrayValue.empty()) ArrayValue = SubNode;
}

// ---------------------------------------------------------------------------------------
// Conversion of the video category's part

namespace {

// Within node 14, key 1 pairs with 8 for the camera and 2 with 7 for streaming. The streams sit
// under key 12 in both layouts.
constexpr uint8_t videoConfig = 14;
constexpr uint8_t legacyCamera = 1;
constexpr uint8_t legacyStreaming = 2;
constexpr uint8_t currentStreaming = 7;
constexpr uint8_t currentCamera = 8;
constexpr uint8_t streamsKey = 12;

// Follows the path of sub-nodes and array elements from node; null when any step is missing.
Q7SetupValidValue::Node cameraElement(const Q7SetupValidValue& video, uint8_t category) {
    const auto top = video.subNode(category);
    if (!top) return nullptr;
    const auto cameras = top->subNode(1);
    if (!cameras) return nullptr;
    // The first element may be a reference, in which case this gives the element it points to.
    return cameras->arrayValue(0);
}

// Legacy camera node: the first camera of the current node, as sub-node 1.
void buildLegacyCamera(Q7SetupValidValue& video) {
    const auto camera = cameraElement(video, currentCamera);
    if (!camera) return;
    // The key is set on the newly stored node, so the current camera keeps its own.
    video.addSubNode(*camera)->Key = legacyCamera;
}

// Current camera node: the legacy node as the one element of a camera array.
void buildCurrentCamera(Q7SetupValidValue& video) {
    // The result is sub-node 8, holding array node 1, whose single element is made from the legacy
    // node and gets key 1. This is the path cameraElement follows.
    const auto legacy = video.subNode(legacyCamera);
    if (!legacy) return;
    Q7SetupValidValue cameras;
    cameras.Key = 1;
    cameras.Description = u"Camera";
    cameras.ValidType = Q7SetupValidValue::arrayType;
    const auto element = cameras.addArrayValue(*legacy);
    element->Key = 1;
    element->Description = u"Camera";
    Q7SetupValidValue current;
    current.Key = currentCamera;
    current.Description = u"Camera";
    // addSubNode stores a new node made from its argument, so cameras must have its key, type and
    // elements by now; later changes to the local object's own fields would not reach the tree.
    current.addSubNode(cameras);
    video.addSubNode(current);
}

// Legacy streaming node: the streams of the first camera of the current node.
void buildLegacyStreaming(Q7SetupValidValue& video) {
    const auto camera = cameraElement(video, currentStreaming);
    if (!camera) return;
    const auto streams = camera->subNode(streamsKey);
    if (!streams) return;
    Q7SetupValidValue legacy;
    legacy.Key = legacyStreaming;
    legacy.Description = u"Streaming";
    // Only the streams are carried over, still under key 12; the camera's other fields and
    // sub-nodes do not enter the legacy node.
    legacy.addSubNode(*streams);
    video.addSubNode(legacy);
}

// Current streaming node: the legacy node as camera 0 of a camera array. The copy shares its
// sub-nodes with the legacy node, which therefore shows the new descriptions too.
void buildCurrentStreaming(Q7SetupValidValue& video) {
    const auto legacy = video.subNode(legacyStreaming);
    if (!legacy) return;
    // Passing false leaves the legacy node its limit values, and the new key and description below
    // affect the copy alone.
    Q7SetupValidValue camera(*legacy, false);
    camera.Key = 1;
    camera.Description = u"Camera 0";
    if (const auto streams = camera.subNode(streamsKey)) {
        streams->Description = u"Streams";
        // A reference outside the list gives null and is passed over, but still uses up its
        // number.
        for (uint32_t i = 0; i < streams->ArrayValue.size(); ++i)
            if (const auto stream = streams->arrayValue(i)) stream->Description.format(u"Stream %d", i);
    }
    Q7SetupValidValue cameras;
    cameras.Key = 1;
    cameras.Description = u"Cameras";
    cameras.ValidType = Q7SetupValidValue::arrayType;
    cameras.addArrayValue(camera);
    Q7SetupValidValue current;
    current.Key = currentStreaming;
    current.Description = u"Streaming";
    current.addSubNode(cameras);
    video.addSubNode(current);
}

}  // namespace

// Writing adds the legacy nodes built from the current ones, and reading adds the current nodes
// built from the legacy ones. Each is built only when its source is present and its counterpart is
// not: writing with sub-node 7 but no 2 adds 2, while with both present nothing changes. Calling
// it again therefore adds no duplicates.
void Q7SetupValidValue::convertVideoValidValues(const ConfigurationCategory& table, bool writing) {
    const Node video = subNode(videoConfig);
    if (!video) return;
    // Either key in the table is enough, so a table that knows just one of the two layouts still
    // enables the conversion.
    const bool streaming =
        table.contains(videoConfig, {currentStreaming}) || table.contains(videoConfig, {legacyStreaming});
    const bool camera = table.contains(videoConfig, {currentCamera}) || table.contains(videoConfig, {legacyCamera});
    if (writing) {
        if (streaming && video->hasSubNode(currentStreaming) && !video->hasSubNode(legacyStreaming))
            buildLegacyStreaming(*video);
        if (camera && video->hasSubNode(currentCamera) && !video->hasSubNode(legacyCamera)) buildLegacyCamera(*video);
    } else {
        if (streaming && video->hasSubNode(legacyStreaming) && !video->hasSubNode(currentStreaming))
            buildCurrentStreaming(*video);
        if (camera && video->hasSubNode(legacyCamera) && !video->hasSubNode(currentCamera))
            buildCurrentCamera(*video);
    }
}

}  // namespace Morv
