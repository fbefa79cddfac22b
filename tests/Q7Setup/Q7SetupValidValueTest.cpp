/*
 * Checks how a tree of valid-value nodes is stored in an archive, read back, copied, and converted
 * between two layouts of its video branch. Plain spec structs describe a tree once; one set of
 * helpers turns a spec into archive items written by hand, another into live node objects, and the
 * tests compare the two results. Most reading tests run the same items through a binary and an xml
 * archive. The later tests call the conversion directly on trees built in memory, with a table
 * that lists the keys to convert.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Q7Setup/ConfigurationCategory.h"
#include "Q7Setup/Q7SetupValidValue.h"
#include "SetupTestSupport.h"

// The cases name only the members they need; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace Morv::testing {
namespace {

using Node = Q7SetupValidValue::Node;
using Value = Q7SetupValidValue::Value;

// Describes one value. Tests fill it by position, as in {3, u"min", {1, 2}}, so the member order
// matters. Empty bytes mean that no value is stored at all, not a value of length zero.
struct ValueSpec {
    uint8_t type = 0;
    std::u16string name;
    Bytes bytes;
};

// Describes one node and, through nested vectors held by value, the whole tree below it.
// Designated initializers such as {.key = 8, .subNodes = ...} must follow the declaration order,
// so moving a member breaks the tests that use them.
struct NodeSpec {
    uint8_t key = 0;
    uint8_t validType = 0;
    ValueSpec min;
    std::u16string description;
    uint32_t maxSize = 0;
    std::vector<ValueSpec> validValues;
    std::vector<NodeSpec> subNodes;
    std::vector<NodeSpec> arrayValues;
    uint32_t arrayMin = 0;
    uint32_t arrayMax = 0;
    // Matches what a node reports after reading items without a reference; 0 would be a real
    // index, that of the first element.
    int32_t reference = -1;
    uint8_t dependentKey = 0;
    // Goes with dependentNodes: nodeItems writes the two lists when their sizes are equal and
    // otherwise leaves out both.
    std::vector<ValueSpec> dependentValues;
    std::vector<NodeSpec> dependentNodes;
};

// The items of a value and of a node as the item tables give them.
Fill valueItems(const ValueSpec& v) {
    // Captures a copy of the spec, so the filler stays usable after a temporary such as the one in
    // valueItems({}) is gone.
    return [=](Q7Archive& a) {
        a.write<uint8_t>(1, v.type, u"ValueType");
        a.writeObject(2, Q7String(v.name.c_str()), u"ValueName");
        // Item 3 is left out for empty bytes, which corresponds to a Value whose empty flag is
        // still true.
        if (!v.bytes.empty()) a.writeBinary(3, v.bytes.data(), static_cast<uint32_t>(v.bytes.size()), u"Value");
    };
}

Fill nodeItems(const NodeSpec& n) {
    return [=](Q7Archive& a) {
        // Turns a list of value specs into one filler per entry, in the same order, ready for
        // list().
        const auto values = [](const std::vector<ValueSpec>& specs) {
            std::vector<Fill> fills;
            for (const ValueSpec& spec : specs) fills.push_back(valueItems(spec));
            return fills;
        };
        // Recurses through nodeItems, so a subtree is captured whole before anything is written; a
        // leaf with empty lists ends the recursion.
        const auto nodes = [](const std::vector<NodeSpec>& specs) {
            std::vector<Fill> fills;
            for (const NodeSpec& spec : specs) fills.push_back(nodeItems(spec));
            return fills;
        };
        a.write<uint8_t>(1, n.key, u"Key");
        a.write<uint8_t>(2, n.validType, u"ValidType");
        a.writeObject(3, Items(valueItems(n.min)), u"MinValue");
        // MaxValue and Increase have no counterpart in NodeSpec, so both are written as default
        // values, as buildNode leaves them.
        a.writeObject(4, Items(valueItems({})), u"MaxValue");
        a.writeObject(5, Items(valueItems({})), u"Increase");
        a.writeObject(6, Q7String(n.description.c_str()), u"Description");
        a.write<uint32_t>(7, n.maxSize, u"MaxSize");
        // An empty list gives no item at all rather than an item with zero entries. The binary
        // comparison depends on this matching what the node itself writes.
        if (!n.validValues.empty()) list(a, 8, u"ValidValue", values(n.validValues));
        if (!n.subNodes.empty()) list(a, 9, u"SubNode", nodes(n.subNodes));
        if (!n.arrayValues.empty()) list(a, 10, u"ArrayValue", nodes(n.arrayValues));
        a.write<uint32_t>(11, n.arrayMin, u"ArrayMinCount");
        a.write<uint32_t>(12, n.arrayMax, u"ArrayMaxCount");
        a.write<int32_t>(13, n.reference, u"ReferenceIndex");
        a.write<uint8_t>(21, n.dependentKey, u"DependentKey");
        // With 1 value and 1 node both items are written; with 2 and 1 neither is. Two empty lists
        // pass the outer check but are stopped by the inner ones.
        if (n.dependentValues.size() == n.dependentNodes.size()) {
            if (!n.dependentValues.empty()) list(a, 22, u"DependentValue", values(n.dependentValues));
            if (!n.dependentNodes.empty()) list(a, 23, u"DependentValidValue", nodes(n.dependentNodes));
        }
    };
}

// Builds the live counterpart of valueItems: the same spec must lead to the same stored bytes by
// either way.
std::shared_ptr<Value> buildValue(const ValueSpec& spec) {
    auto value = std::make_shared<Value>();
    value->ValueType = spec.type;
    value->ValueName = Q7String(spec.name.c_str());
    if (!spec.bytes.empty()) {
        value->value.writeBytes(spec.bytes.data(), static_cast<uint32_t>(spec.bytes.size()));
        // The flag is a member separate from the byte stream, so it is cleared here along with
        // writing the bytes.
        value->empty = false;
    }
    return value;
}

// Builds the live counterpart of nodeItems, creating new objects for all children. Two calls with
// the same spec therefore share no nodes, and pointer comparisons in the tests speak about one
// tree only.
Node buildNode(const NodeSpec& spec) {
    auto node = std::make_shared<Q7SetupValidValue>();
    node->Key = spec.key;
    node->ValidType = spec.validType;
    // MinValue is held by value, hence the dereference, while the entries of ValidValue are shared
    // pointers.
    node->MinValue = *buildValue(spec.min);
    node->Description = Q7String(spec.description.c_str());
    node->MaxSize = spec.maxSize;
    for (const ValueSpec& v : spec.validValues) node->ValidValue.push_back(buildValue(v));
    for (const NodeSpec& s : spec.subNodes) node->SubNode.push_back(buildNode(s));
    for (const NodeSpec& s : spec.arrayValues) node->ArrayValue.push_back(buildNode(s));
    node->ArrayMinCount = spec.arrayMin;
    node->ArrayMaxCount = spec.arrayMax;
    node->ReferenceIndex = spec.reference;
    node->DependentKey = spec.dependentKey;
    for (const ValueSpec& v : spec.dependentValues) node->DependentValue.push_back(buildValue(v));
    for (const NodeSpec& s : spec.dependentNodes) node->DependentValidValue.push_back(buildNode(s));
    return node;
}

// Copies the stored bytes out so that they can be compared with a literal byte list.
Bytes bytesOfValue(const Value& value) {
    return Bytes(value.value.data(), value.value.data() + value.value.length());
}

// Three levels: the root, the video node with values and a dependent list, and an array node
// whose second element refers to the first.
NodeSpec sampleTree() {
    NodeSpec element;
    element.key = 1;
    element.description = u"E0";
    NodeSpec reference;
    reference.key = 2;
    // Type 7 marks an element that stands for another one in the same list. Being at index 1 with
    // reference 0, it makes arrayValue(1) return the element described as E0.
    reference.validType = 7;
    reference.reference = 0;
    NodeSpec array;
    array.key = 7;
    array.validType = 4;
    array.arrayValues = {element, reference};
    array.arrayMin = 1;
    array.arrayMax = 2;
    NodeSpec dependent;
    dependent.key = 5;
    NodeSpec video;
    video.key = 14;
    video.validType = 1;
    video.min = {3, u"min", {1, 2}};
    video.description = u"Video";
    video.maxSize = 8;
    video.validValues = {{3, u"", {5}}, {3, u"six", {6, 6}}};
    video.subNodes = {array};
    video.dependentKey = 3;
    // One value against one node keeps the two dependent lists equal in size, so they are written
    // and survive reading.
    video.dependentValues = {{2, u"", {9}}};
    video.dependentNodes = {dependent};
    NodeSpec root;
    root.subNodes = {video};
    return root;
}

// Returns void because the ASSERT macros inside it leave the function with a plain return.
void expectSampleTree(const Q7SetupValidValue& read);

TEST(Q7SetupValidValueTest, BinaryFormMatchesTheItemTablesAndReadsBackFromBothKinds) {
    const Node root = buildNode(sampleTree());
    // The expected bytes come from the hand-written items, not from the node's own writer. A
    // changed item number or order would show here even if the node could still read what it
    // wrote.
    const Bytes expected = binaryOf(nodeItems(sampleTree()));
    EXPECT_EQ(binaryOf(*root), expected);

    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xml" : "binary");
        Q7SetupValidValue read;
        readFrom(xml, nodeItems(sampleTree()), read);
        // The result is compared in binary form for the xml round too, since a node writes nothing
        // into an xml archive.
        EXPECT_EQ(binaryOf(read), expected);
        expectSampleTree(read);
    }
}

void expectSampleTree(const Q7SetupValidValue& read) {
    const Node video = read.subNode(14);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->Description.str(), u"Video");
    // The min value was given the bytes {1, 2}, whereas MaxValue was stored without a value item
    // and has to stay empty.
    EXPECT_FALSE(video->MinValue.empty);
    EXPECT_EQ(bytesOfValue(video->MinValue), (Bytes{1, 2}));
    EXPECT_EQ(video->MinValue.ValueName.str(), u"min");
    EXPECT_TRUE(video->MaxValue.empty);
    ASSERT_EQ(video->ValidValue.size(), 2u);
    EXPECT_EQ(bytesOfValue(*video->ValidValue[1]), (Bytes{6, 6}));
    ASSERT_EQ(video->DependentValidValue.size(), 1u);
    EXPECT_EQ(video->DependentValidValue[0]->Key, 5);
    const Node array = video->subNode(7);
    ASSERT_TRUE(array);
    EXPECT_EQ(array->ArrayMaxCount, 2u);
    // Compares pointers: the lookup must return the very node at index 0, not an equal copy of it.
    EXPECT_EQ(array->arrayValue(1), array->ArrayValue[0]);
    EXPECT_EQ(array->arrayValue(1)->Description.str(), u"E0");
}

// A filled node must leave the xml text exactly as a filler that writes nothing does, both at the
// top level and inside a named group. Reading that group back gives a node equal to a default one.
TEST(Q7SetupValidValueTest, ATreeArchiveGetsNothingAndReadingItBackKeepsTheRoot) {
    const Node root = buildNode(sampleTree());
    const std::string text = xmlOf(*root);
    EXPECT_EQ(text, xmlOf([](Q7Archive&) {}));
    // Inside a set: the key stays an empty group.
    const std::string inSet = xmlOf([&](Q7Archive& a) { a.writeObject(253, *root, u"ValidValues"); });
    EXPECT_EQ(inSet, xmlOf([](Q7Archive& a) { a.writeObject(253, Items([](Q7Archive&) {}), u"ValidValues"); }));
    Q7SetupValidValue read;
    readXml(inSet, read);
    EXPECT_EQ(binaryOf(read), binaryOf(Q7SetupValidValue()));
}

// The maximum count of 5 is written although the node has no array, but reading ignores it when
// the array item is absent, so the count comes back as 0.
TEST(Q7SetupValidValueTest, ArrayCountsAreReadOnlyWithAnArray) {
    Q7SetupValidValue node;
    node.ArrayMaxCount = 5;
    const Bytes bytes = binaryOf(node);
    NodeSpec spec;
    spec.arrayMax = 5;
    EXPECT_EQ(bytes, binaryOf(nodeItems(spec)));
    for (bool xml : {false, true}) {
        Q7SetupValidValue read;
        readFrom(xml, nodeItems(spec), read);
        EXPECT_EQ(read.ArrayMaxCount, 0u);
    }
}

TEST(Q7SetupValidValueTest, UnequalDependentListsAreNeitherWrittenNorKept) {
    Q7SetupValidValue node;
    node.DependentValue = {std::make_shared<Value>(), std::make_shared<Value>()};
    node.DependentValidValue = {std::make_shared<Q7SetupValidValue>()};
    Q7MemoryStream stream;
    const Bytes bytes = binaryOf(node);
    load(stream, bytes);
    Q7Archive archive;
    archive.open(stream, false);
    // Looks the items up in the archive itself, which shows that they were not written, rather
    // than written and later dropped by a reader.
    EXPECT_FALSE(archive.itemInfo(22));
    EXPECT_FALSE(archive.itemInfo(23));

    // Calls list() directly because nodeItems would leave out lists of unequal size, and the
    // reader would then never see the mismatch of 2 against 1.
    const Fill unequal = [](Q7Archive& a) {
        list(a, 22, u"DependentValue", {valueItems({}), valueItems({})});
        list(a, 23, u"DependentValidValue", {nodeItems({})});
    };
    for (bool xml : {false, true}) {
        Q7SetupValidValue read;
        // Both lists start with an entry, so finding them empty afterwards proves that reading
        // cleared them.
        read.DependentValue = {std::make_shared<Value>()};
        read.DependentValidValue = {std::make_shared<Q7SetupValidValue>()};
        readFrom(xml, unequal, read);
        EXPECT_TRUE(read.DependentValue.empty());
        EXPECT_TRUE(read.DependentValidValue.empty());
    }
}

TEST(Q7SetupValidValueTest, AnArrayNodeTakesItsSubNodesAsElements) {
    NodeSpec spec;
    spec.validType = 4;
    spec.subNodes = {NodeSpec{.key = 1}, NodeSpec{.key = 2}, NodeSpec{.key = 3}};
    for (bool xml : {false, true}) {
        Q7SetupValidValue read;
        readFrom(xml, nodeItems(spec), read);
        ASSERT_EQ(read.SubNode.size(), 3u);
        // The vectors hold shared pointers, so equality means that the elements are the same node
        // objects as the sub-nodes.
        EXPECT_EQ(read.ArrayValue, read.SubNode);
    }
    // Not for another type.
    spec.validType = 3;
    // The same three sub-nodes under type 3 must not be taken over as array elements.
    Q7SetupValidValue other;
    readBinary(binaryOf(nodeItems(spec)), other);
    EXPECT_TRUE(other.ArrayValue.empty());
}

// Reading from an archive without items treats members differently: Key, MaxSize and the sub-nodes
// keep what they had, while ReferenceIndex falls back to -1 and DependentKey to 0. The members are
// preset to other values so that either outcome can be told apart.
TEST(Q7SetupValidValueTest, MissingItemsAndTheirValues) {
    Q7SetupValidValue read;
    read.Key = 4;
    read.MaxSize = 6;
    read.ReferenceIndex = 3;
    read.DependentKey = 8;
    const Node kept = std::make_shared<Q7SetupValidValue>();
    read.SubNode = {kept};
    readBinary(binaryOf([](Q7Archive&) {}), read);
    EXPECT_EQ(read.Key, 4);
    EXPECT_EQ(read.MaxSize, 6u);
    EXPECT_EQ(read.ReferenceIndex, -1);
    EXPECT_EQ(read.DependentKey, 0);
    ASSERT_EQ(read.SubNode.size(), 1u);
    EXPECT_EQ(read.SubNode[0], kept);
}

// One lookup in a list of three elements, where element 1 is the one that refers to another.
struct ArrayValueCase {
    const char* what;
    uint32_t index;
    int32_t reference;  // ReferenceIndex of element 1, which has type 7
    int expected;       // index of the element returned, -1 for none
};

TEST(Q7SetupValidValueTest, ArrayValueFollowsReferencesInsideTheList) {
    // Valid indexes are 0 to 2, so a reference of 3 is the first one past the end. In the rows
    // that ask for index 0 or 5 the reference plays no part.
    const ArrayValueCase cases[] = {
        {"plain element", 0, 0, 0},   {"reference to 0", 1, 0, 0},   {"reference to 2", 1, 2, 2},
        {"beyond the list", 5, 0, -1}, {"reference beyond", 1, 3, -1}, {"negative reference", 1, -1, -1},
    };
    for (const ArrayValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        Q7SetupValidValue node;
        // Three separate objects, so comparing pointers tells which element was returned.
        for (int i = 0; i < 3; ++i) node.ArrayValue.push_back(std::make_shared<Q7SetupValidValue>());
        node.ArrayValue[1]->ValidType = 7;
        node.ArrayValue[1]->ReferenceIndex = c.reference;
        const Node got = node.arrayValue(c.index);
        // The -1 marker is handled first, because cast to size_t it would become a huge index.
        if (c.expected < 0) EXPECT_EQ(got, nullptr);
        else EXPECT_EQ(got, node.ArrayValue[static_cast<size_t>(c.expected)]);
    }
}

// The second constructor argument chooses between copying (false) and moving (true). The order
// matters: the copy is checked while the source still has its min value, as the move afterwards
// takes it away.
TEST(Q7SetupValidValueTest, CopiesShareTheNodesAndMoveExchangesTheValues) {
    const Node source = buildNode(sampleTree().subNodes[0]);
    Q7SetupValidValue copy(*source, false);
    // Equal pointers show that the copy is shallow for child nodes: a change made to a child
    // through one owner is visible through the other.
    EXPECT_EQ(copy.SubNode, source->SubNode);
    EXPECT_EQ(copy.ValidValue, source->ValidValue);
    EXPECT_EQ(copy.DependentValidValue, source->DependentValidValue);
    EXPECT_EQ(bytesOfValue(copy.MinValue), (Bytes{1, 2}));
    EXPECT_EQ(bytesOfValue(source->MinValue), (Bytes{1, 2}));
    EXPECT_EQ(copy.Description, source->Description);
    EXPECT_EQ(copy.MaxSize, 8u);

    Q7SetupValidValue moved(*source, true);
    EXPECT_EQ(bytesOfValue(moved.MinValue), (Bytes{1, 2}));
    EXPECT_EQ(moved.MinValue.ValueName.str(), u"min");
    // The new object started with an empty min value, and that is the state the source is left in.
    EXPECT_TRUE(source->MinValue.empty);
    EXPECT_EQ(source->MinValue.value.length(), 0u);

    Q7SetupValidValue holder;
    // The returned pointer is the node now held in the list, so callers can go on changing the
    // stored node through it. The key 14 came along from the source, which is why the lookup by 14
    // finds it.
    const Node added = holder.addSubNode(moved);
    EXPECT_EQ(holder.subNode(14), added);
    EXPECT_TRUE(holder.hasSubNode(14));
    EXPECT_FALSE(holder.hasSubNode(15));
    const Node element = holder.addArrayValue(moved);
    ASSERT_EQ(holder.ArrayValue.size(), 1u);
    EXPECT_EQ(holder.ArrayValue[0], element);
    EXPECT_EQ(element->SubNode, moved.SubNode);
}

// Reading does not replace bytes already present: 7 is there first, the item brings 8 and 9, and
// the result is 7, 8, 9. The type, in contrast, is overwritten. A reader that needs just the
// stored bytes has to start with a fresh Value.
TEST(Q7SetupValidValueTest, StoredValueBytesAreAppended) {
    Value value;
    value.value.writeBytes("\x07", 1);
    value.empty = false;
    readBinary(binaryOf(valueItems({2, u"n", {8, 9}})), value);
    EXPECT_EQ(bytesOfValue(value), (Bytes{7, 8, 9}));
    EXPECT_EQ(value.ValueType, 2);
    Value zero;
    // An item that is present but has length zero leaves the value marked as empty, just as a
    // missing item would.
    readBinary(binaryOf([](Q7Archive& a) { a.writeBinary(3, "", 0, u"Value"); }), zero);
    EXPECT_TRUE(zero.empty);
}

// ---- The video conversion ----

// root -> 14 -> 7 -> 1 (cameras) -> element 0 -> 12 (streams) with two stream elements, and
// 14 -> 8 -> 1 -> element 0.
Node videoTree() {
    NodeSpec stream0{.key = 1}, stream1{.key = 2};
    NodeSpec streams{.key = 12, .arrayValues = {stream0, stream1}};
    NodeSpec camera0{.key = 1, .subNodes = {streams}};
    NodeSpec cameras{.key = 1, .validType = 4, .arrayValues = {camera0}};
    NodeSpec streaming{.key = 7, .subNodes = {cameras}};
    NodeSpec settings{.key = 1, .description = u"settings"};
    NodeSpec cameraArray{.key = 1, .validType = 4, .arrayValues = {settings}};
    NodeSpec camera{.key = 8, .subNodes = {cameraArray}};
    // Has neither key 2 nor key 1, the two legacy nodes, so a conversion for writing has something
    // to add.
    NodeSpec video{.key = 14, .subNodes = {streaming, camera}};
    return buildNode(NodeSpec{.subNodes = {video}});
}

// Lists key 14 and the given sub-keys below it. The tests pass the keys of the nodes to convert
// from: 7 and 8 when writing, 2 and 1 when reading.
ConfigurationCategory videoTable(std::vector<uint8_t> subs) {
    ConfigurationCategory table;
    table.add(14);
    for (uint8_t sub : subs) table.add(14, {sub});
    return table;
}

TEST(Q7SetupValidValueTest, WritingBuildsTheLegacyNodes) {
    const Node root = videoTree();
    // With true, the streams node found at 7, 1, element 0, 12 is placed under a new node 2, and
    // element 0 of 8, 1 becomes the new node 1.
    root->convertVideoValidValues(videoTable({7, 8}), true);
    const Node video = root->subNode(14);
    const Node streaming = video->subNode(2);
    ASSERT_TRUE(streaming);
    EXPECT_EQ(streaming->Description.str(), u"Streaming");
    ASSERT_EQ(streaming->SubNode.size(), 1u);
    const Node streams = video->subNode(7)->subNode(1)->arrayValue(0)->subNode(12);
    EXPECT_EQ(streaming->SubNode[0]->Key, 12);
    // The stream elements are the same objects in both layouts, not copies.
    EXPECT_EQ(streaming->SubNode[0]->ArrayValue, streams->ArrayValue);
    const Node camera = video->subNode(1);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->Description.str(), u"settings");
    // Written once: both legacy nodes now exist, so a second run adds nothing.
    root->convertVideoValidValues(videoTable({7, 8}), true);
    // The four are the original 7 and 8 plus the added 2 and 1.
    EXPECT_EQ(video->SubNode.size(), 4u);
}

// The table decides what is converted: node 8 exists in the tree, yet without its key in the table
// no node 1 is made.
TEST(Q7SetupValidValueTest, OnlyTheStreamingNodeWhenTheTableListsOnlyStreaming) {
    const Node root = videoTree();
    root->convertVideoValidValues(videoTable({7}), true);
    EXPECT_TRUE(root->subNode(14)->hasSubNode(2));
    EXPECT_FALSE(root->subNode(14)->hasSubNode(1));
}

// The opposite direction: the flatter legacy nodes 2 and 1 are wrapped into the nested nodes 7 and
// 8, including the array level for cameras that the legacy layout lacks.
TEST(Q7SetupValidValueTest, ReadingBuildsTheCurrentNodes) {
    NodeSpec streamA{.key = 1}, streamB{.key = 2};
    NodeSpec streams{.key = 12, .arrayValues = {streamA, streamB}};
    NodeSpec legacyStreaming{.key = 2, .subNodes = {streams}};
    NodeSpec legacyCamera{.key = 1, .description = u"cam"};
    const Node root = buildNode(NodeSpec{.subNodes = {NodeSpec{.key = 14, .subNodes = {legacyStreaming, legacyCamera}}}});
    root->convertVideoValidValues(videoTable({2, 1}), false);
    const Node video = root->subNode(14);

    const Node streaming = video->subNode(7);
    ASSERT_TRUE(streaming);
    EXPECT_EQ(streaming->Description.str(), u"Streaming");
    const Node cameras = streaming->subNode(1);
    ASSERT_TRUE(cameras);
    EXPECT_EQ(cameras->Description.str(), u"Cameras");
    EXPECT_EQ(cameras->ValidType, 4);
    const Node camera0 = cameras->arrayValue(0);
    ASSERT_TRUE(camera0);
    EXPECT_EQ(camera0->Key, 1);
    // The number in the text is the index counted from 0, not the key, which is 1 for this
    // element. The stream texts below follow the same rule.
    EXPECT_EQ(camera0->Description.str(), u"Camera 0");
    // The streams node is shared with the legacy node, which shows the new texts too.
    const Node legacyStreams = video->subNode(2)->subNode(12);
    EXPECT_EQ(camera0->subNode(12), legacyStreams);
    EXPECT_EQ(legacyStreams->Description.str(), u"Streams");
    EXPECT_EQ(legacyStreams->arrayValue(0)->Description.str(), u"Stream 0");
    EXPECT_EQ(legacyStreams->arrayValue(1)->Description.str(), u"Stream 1");

    const Node current = video->subNode(8);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->Description.str(), u"Camera");
    const Node cameraArray = current->subNode(1);
    ASSERT_TRUE(cameraArray);
    EXPECT_EQ(cameraArray->ValidType, 4);
    EXPECT_EQ(cameraArray->Description.str(), u"Camera");
    ASSERT_EQ(cameraArray->ArrayValue.size(), 1u);
    EXPECT_EQ(cameraArray->ArrayValue[0]->Key, 1);
    EXPECT_EQ(cameraArray->ArrayValue[0]->Description.str(), u"Camera");
    // The legacy camera keeps its own text while the new element reads "Camera", so this node was
    // copied, unlike the shared streams node.
    EXPECT_EQ(video->subNode(1)->Description.str(), u"cam");
}

// Covers both early ways out: without node 14 none is created, and with an empty table the video
// node keeps its two sub-nodes.
TEST(Q7SetupValidValueTest, ATreeWithoutTheVideoNodeOrATableWithoutVideoIsLeftAlone) {
    Q7SetupValidValue empty;
    empty.convertVideoValidValues(videoTable({7}), true);
    EXPECT_TRUE(empty.SubNode.empty());
    const Node root = videoTree();
    root->convertVideoValidValues(ConfigurationCategory(), true);
    EXPECT_EQ(root->subNode(14)->SubNode.size(), 2u);
}

// A missing node on the way to the copied one skips that conversion.
TEST(Q7SetupValidValueTest, AnIncompletePathSkipsTheConversion) {
    struct Case {
        const char* what;
        NodeSpec streaming;
        NodeSpec camera;
    };
    // Each row breaks both paths one step later than the row before. In the last one the streaming
    // element exists but has no node 12, and the camera element is a reference to index 4 in a
    // list of one, so looking it up gives no node.
    const Case cases[] = {
        {"no sub-node 1", NodeSpec{.key = 7}, NodeSpec{.key = 8}},
        {"no array element", NodeSpec{.key = 7, .subNodes = {NodeSpec{.key = 1}}},
         NodeSpec{.key = 8, .subNodes = {NodeSpec{.key = 1}}}},
        {"no streams node", NodeSpec{.key = 7, .subNodes = {NodeSpec{.key = 1, .arrayValues = {NodeSpec{}}}}},
         NodeSpec{.key = 8, .subNodes = {NodeSpec{.key = 1, .arrayValues = {NodeSpec{.validType = 7, .reference = 4}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Node root = buildNode(NodeSpec{.subNodes = {NodeSpec{.key = 14, .subNodes = {c.streaming, c.camera}}}});
        // The table lists both keys, so a skipped conversion can be due to the broken path alone.
        root->convertVideoValidValues(videoTable({7, 8}), true);
        // Still two sub-nodes means that no partly built legacy node was left behind.
        EXPECT_EQ(root->subNode(14)->SubNode.size(), 2u);
    }
}

}  // namespace
}  // namespace Morv::testing
