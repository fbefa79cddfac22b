/*
 * Tests the elements that archive trees are built from, each with a key, a type number, a name, a
 * typed value, flags and children. The tests go from single values through tag text to copying,
 * assigning, clearing and removal in small trees. The type number and the stored value can be set
 * apart from each other, and several tests depend on that. The last test applies a table of
 * changes to groups of several sizes and compares each look-up by key with a plain walk over the
 * children.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Q7ArchiveTestSupport.h"
#include "Q7Foundation/Q7TreedArchiveElement.h"

namespace Morv {
namespace {

using testing::expectFailure;
using Element = Q7TreedArchiveElement;

// The int32_t parameter selects the setValue overload, so a leaf made here converts back through
// toInt32. The caller owns the result until appendChild takes it.
std::unique_ptr<Element> leaf(uint8_t key, int32_t value, const char16_t* name) {
    auto element = std::make_unique<Element>();
    element->setValue(key, value, Q7String(name));
    return element;
}

// Type number 0 is also the one for groups, yet the value behind it is a bool holding false. That
// is why toBool succeeds here while toInt32 and toString throw with code 0.
TEST(Q7TreedArchiveElementTest, NewElementHoldsFalseAndMatchesNoOtherAlternative) {
    const Element element;
    EXPECT_FALSE(element.toBool());
    EXPECT_EQ(element.type(), 0);
    EXPECT_EQ(element.key(), 0);
    EXPECT_EQ(element.dataSize(), 0u);
    EXPECT_EQ(element.parent(), nullptr);
    expectFailure([&] { element.toInt32(); }, 0, u"Q7TreedArchiveElement::toInt32");
    expectFailure([&] { element.toString(); }, 0, u"Q7TreedArchiveElement::toString");
}

TEST(Q7TreedArchiveElementTest, ConversionsNeedTheExactAlternative) {
    Element element;
    // The refusal depends on the stored type, not on the range: toInt32 throws although 200 would
    // fit.
    element.setValue(7, uint8_t{200}, Q7String(u"Level"));
    EXPECT_EQ(element.toUint8(), 200);
    EXPECT_EQ(element.type(), 3);
    EXPECT_EQ(element.dataSize(), 1u);
    EXPECT_EQ(element.name(), Q7String(u"Level"));
    expectFailure([&] { element.toInt8(); }, 0, u"Q7TreedArchiveElement::toInt8");
    expectFailure([&] { element.toInt32(); }, 0, u"Q7TreedArchiveElement::toInt32");
    EXPECT_THROW(element.toInt32(), Q7BadCastException);

    // Even a widening conversion is refused: 5 is stored as uint32, so toUint64 throws as toInt32
    // does.
    element.setValue(7, uint32_t{5}, Q7String(u"Level"));
    expectFailure([&] { element.toInt32(); }, 0, u"Q7TreedArchiveElement::toInt32");
    expectFailure([&] { element.toUint64(); }, 0, u"Q7TreedArchiveElement::toUint64");
}

TEST(Q7TreedArchiveElementTest, ScalarWritesClearTheFlagsAndSetTheWidth) {
    Element element;
    // Both flags are raised first, so the checks below show that the scalar write itself lowers
    // them.
    element.setArray(true);
    element.setString(true);
    element.setValue(1, int64_t{-3}, Q7String(u"Big"));
    EXPECT_FALSE(element.isArray());
    EXPECT_FALSE(element.isString());
    EXPECT_EQ(element.dataSize(), 8u);
    EXPECT_EQ(element.toInt64(), -3);

    // The text form leaves isArray as it was.
    element.setArray(true);
    // The arguments after the text are the type number, the string flag and the data size. Text
    // has type 0, the same as a group, and only the flag tells them apart.
    element.setValue(2, Q7String(u"abc"), 0, true, 3, Q7String(u"Text"));
    EXPECT_TRUE(element.isArray());
    EXPECT_TRUE(element.isString());
    EXPECT_EQ(element.toString(), Q7String(u"abc"));
}

// The tag shows "array" or "string" where typeName would say "object", because both kinds have
// type 0 and differ only by flag.
TEST(Q7TreedArchiveElementTest, TypeNameIgnoresTheFlagsButTheTagShowsThem) {
    Element group;
    group.setArray(true);
    group.setName(Q7String(u"ListArray"));
    group.setKey(4);
    EXPECT_EQ(group.typeName(), Q7String(u"object"));
    EXPECT_EQ(group.tagText(true), Q7String(u"<ListArray type=\"array\" key=\"4\">"));
    EXPECT_EQ(group.tagText(false), Q7String(u"</ListArray>"));

    Element text;
    text.setValue(9, Q7String(u"x"), 0, true, 1, Q7String(u"Label"));
    EXPECT_EQ(text.tagText(true), Q7String(u"<Label type=\"string\" key=\"9\">"));

    Element binary;
    // The data size is that of the decoded bytes: four Base64 characters without padding hold 3
    // bytes. Of the three tags checked here, only the binary one carries it.
    binary.setValue(200, Q7String(u"AAEC"), 12, false, 3, Q7String(u"Blob"));
    EXPECT_EQ(binary.typeName(), Q7String(u"binary"));
    EXPECT_EQ(binary.tagText(true), Q7String(u"<Blob type=\"binary\" key=\"200\" datasize=\"3\">"));

    // The position in this table is the type number, so int32 must stay at 6 and binary at 12.
    const char16_t* names[] = {u"object", u"bool",   u"int8",  u"uint8",   u"int16",   u"uint16", u"int32",
                               u"uint32", u"int64", u"uint64", u"float32", u"float64", u"binary"};
    for (uint8_t type = 0; type < 13; ++type) EXPECT_EQ(Element::typeName(type), Q7String(names[type]));
}

TEST(Q7TreedArchiveElementTest, CloneCopiesTheWholeTreeWithNewParents) {
    Element group;
    group.setKey(3);
    group.setName(Q7String(u"Group"));
    group.setArray(true);
    // The count is set by hand and is separate from the number of children, so clone has to copy
    // it as well.
    group.setCount(2);
    group.appendChild(leaf(2, 10, u"A"));
    group.appendChild(leaf(3, -20, u"B"));

    // clone returns a raw pointer that the caller must free, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<Element> copy(static_cast<Element*>(group.clone()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->key(), 3);
    EXPECT_EQ(copy->name(), Q7String(u"Group"));
    EXPECT_TRUE(copy->isArray());
    EXPECT_EQ(copy->count(), 2u);
    ASSERT_EQ(copy->children().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Element& original = *group.children()[i];
        const Element& cloned = *copy->children()[i];
        EXPECT_NE(&original, &cloned);
        // A child still pointing at the old group would dangle once that group is destroyed.
        EXPECT_EQ(cloned.parent(), copy.get());
        EXPECT_EQ(cloned.key(), original.key());
        EXPECT_EQ(cloned.name(), original.name());
        EXPECT_EQ(cloned.toInt32(), original.toInt32());
    }
}

TEST(Q7TreedArchiveElementTest, AssignFollowsTheTypeOfTheSource) {
    Element text;
    text.setValue(1, Q7String(u"hello"), 0, true, 5, Q7String(u"T"));
    Element target;
    target.assign(text);
    EXPECT_TRUE(target.isString());
    EXPECT_EQ(target.toString(), Q7String(u"hello"));

    // A group keeps its own value.
    Element group;
    // setType changes only the number, so the int16 value 5 stays behind type 0. The source is a
    // group too, so assign copies its name and leaves that 5 alone.
    group.setValue(1, int16_t{5}, Q7String(u"Old"));
    group.setType(0);
    Element source;
    source.setName(Q7String(u"G"));
    group.assign(source);
    EXPECT_EQ(group.toInt16(), 5);
    EXPECT_EQ(group.name(), Q7String(u"G"));

    // A source whose value does not match its type cannot be copied.
    Element broken;
    // Type 6 makes assign call toInt32 on the source, but the value there is still the initial
    // bool, so the conversion throws.
    broken.setType(6);
    expectFailure([&] { target.assign(broken); }, 0, u"Q7TreedArchiveElement::toInt32");
}

TEST(Q7TreedArchiveElementTest, ClearKeepsNameValueAndCount) {
    Element group;
    group.setValue(9, Q7String(u"text"), 0, true, 4, Q7String(u"Named"));
    // Every property gets a value other than its default, so what clear resets can be told from
    // what it keeps. The text stays readable through toString even though the string flag is gone.
    group.setArray(true);
    group.setCount(7);
    group.setDataSize(4);
    group.appendChild(leaf(1, 1, u"A"))->appendChild(leaf(1, 2, u"B"));
    group.clear();
    EXPECT_TRUE(group.children().empty());
    EXPECT_EQ(group.key(), 0);
    EXPECT_EQ(group.type(), 0);
    EXPECT_FALSE(group.isArray());
    EXPECT_FALSE(group.isString());
    EXPECT_EQ(group.dataSize(), 0u);
    EXPECT_EQ(group.name(), Q7String(u"Named"));
    EXPECT_EQ(group.toString(), Q7String(u"text"));
    EXPECT_EQ(group.count(), 7u);
}

TEST(Q7TreedArchiveElementTest, RemoveChildTakesOnlyTheFirstMatch) {
    Element group;
    group.appendChild(leaf(5, 1, u"First"));
    group.appendChild(leaf(6, 2, u"Other"));
    group.appendChild(leaf(5, 3, u"Second"));
    EXPECT_TRUE(group.removeChild(5));
    ASSERT_EQ(group.children().size(), 2u);
    // The keys were 5, 6, 5. With the first one gone, key 5 must now lead to the element holding
    // 3.
    EXPECT_EQ(group.firstChild(uint8_t{5})->toInt32(), 3);
    EXPECT_FALSE(group.removeChild(9));
}

// The first child of each key, found by walking the children in order.
const Element* firstInOrder(const Element& group, uint8_t key, bool groupsOnly) {
    // Deliberately a plain scan, so the expected answer depends on nothing but the order, keys and
    // types of the children.
    for (const auto& child : group.children())
        if (child->key() == key && (!groupsOnly || child->type() == Q7Archive::Type::PATH)) return child.get();
    return nullptr;
}

// Look-ups by key answer with the first child of the key after every kind of change, in
// groups of few children and of many, with keys repeated and with groups among the values.
TEST(Q7TreedArchiveElementTest, LookUpsByKeyFindTheFirstChildAfterEveryChange) {
    struct Change {
        const char* what;
        std::function<void(Element&)> apply;
    };
    // Several entries change a key through the child alone, without a call on the group, and the
    // group's answers must still follow. With 15 children, key 2 belongs to children 1 and 12;
    // when child 1 moves to key 250, child 12 becomes the first.
    const std::vector<Change> changes = {
        {"none", [](Element&) {}},
        {"a later child takes an earlier key", [](Element& g) { g.children().back()->setKey(1); }},
        {"the first of a key leaves it", [](Element& g) { g.firstChild(uint8_t{2})->setKey(250); }},
        {"a value write moves a key", [](Element& g) { g.children()[1]->setValue(7, int32_t{9}, Q7String(u"X")); }},
        {"a text write moves a key",
         [](Element& g) { g.children().back()->setValue(3, Q7String(u"t"), 0, true, 1, Q7String(u"T")); }},
        {"assign copies a key",
         [](Element& g) { g.children().back()->assign(*g.children().front()); }},
        {"a cleared child has key zero", [](Element& g) { g.children()[2]->clear(); }},
        {"a child is removed", [](Element& g) { g.removeChild(2); }},
        {"children are taken, re-keyed and put back",
         [](Element& g) {
             auto taken = g.takeChildren();
             // Keys 5 and 10 become 0, and 1, 6 and 11 all become 1, so the returning children
             // collide in new ways.
             for (auto& child : taken) child->setKey(static_cast<uint8_t>(child->key() % 5));
             for (auto& child : taken) g.appendChild(std::move(child));
         }},
        {"children are removed and others added",
         [](Element& g) {
             g.removeAllChildren();
             for (uint8_t key : {4, 4, 9}) g.appendChild(leaf(key, key, u"New"));
         }},
        {"children taken from a group now gone change keys and join",
         [](Element& g) {
             // Declared outside the inner block so that the children outlive their former parent.
             // Changing their keys afterwards must not reach back to that destroyed element.
             Element::Children taken;
             {
                 Element other;
                 for (uint8_t key = 1; key <= 20; ++key) other.appendChild(leaf(key, key, u"Moved"));
                 taken = other.takeChildren();
             }
             for (auto& child : taken) child->setKey(6);
             for (auto& child : taken) g.appendChild(std::move(child));
         }},
    };
    // With 4 children no key repeats, while from 15 on some do.
    for (const size_t count : {4u, 15u, 16u, 17u, 40u, 300u}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.what) + ", " + std::to_string(count) + " children");
            Element group;
            for (size_t i = 0; i < count; ++i) {
                // Keys repeat every 11 children; every third child is a group.
                auto child = std::make_unique<Element>();
                child->setKey(static_cast<uint8_t>(i % 11 + 1));
                // Values and groups share keys: for key 2 the first child is number 1, a value,
                // but the first group is number 12. firstChild and firstGroup must therefore
                // differ.
                if (i % 3 != 0) child->setValue(child->key(), static_cast<int32_t>(i), Q7String(u"V"));
                group.appendChild(std::move(child));
            }
            change.apply(group);
            // The counter is an int because a uint8_t would wrap to 0 and never reach 256. Keys
            // without a child are tried too, and must give null.
            for (int key = 0; key < 256; ++key) {
                const auto k = static_cast<uint8_t>(key);
                EXPECT_EQ(group.firstChild(k), firstInOrder(group, k, false)) << "key " << key;
                EXPECT_EQ(group.firstGroup(k), firstInOrder(group, k, true)) << "key " << key;
            }
        }
    }
}

}  // namespace
}  // namespace Morv
