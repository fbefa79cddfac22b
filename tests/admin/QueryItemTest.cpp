/*
 * Checks the query value items, which carry a kind, two numbers, a value and a list of values, and
 * the two registries that hand out a creator for a kind. The item tests write an item and compare
 * the bytes with ones built by hand, or read it back from a binary archive, an XML archive and a
 * stream. The typed tests run the same body for the request and the response class, whose stored
 * forms are the same. The registry tests share process-wide state with the rest of the program, so
 * a test that replaces a creator has to put the old one back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "Q7Foundation/Q7Exception.h"
#include "RecordTestSupport.h"
#include "admin/QueryItem.h"

using namespace Morv;
using namespace Morv::testing;

namespace {

// Uses EXPECT throughout, so one call reports all differing fields at once.
template <typename Item>
void expectSameFields(const Item& a, const Item& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.number1, b.number1);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.number3, b.number3);
    EXPECT_EQ(a.values, b.values);
}

// The kind differs from the 14 of a new item, so a field that was not read shows up. 0xFFFFFFF0
// does not fit a signed 32-bit number, and the empty second list element must keep its place
// between the two texts.
template <typename Item>
Item filled() {
    Item item;
    item.kind = 21;
    item.number1 = 5;
    item.value = VariableType(Q7String(u"value"));
    item.number3 = 0xFFFFFFF0u;
    item.values = {VariableType(Q7String(u"first")), VariableType(), VariableType(Q7String(u"third"))};
    return item;
}

TEST(QueryValueItems, ANewItemArchivesItsKindAndGroupWithoutTheList) {
    // The empty value still writes its group 2, with nothing in it, while the empty list leaves
    // out its group 4 altogether.
    const Bytes expected = handArchive({scalarItem<int32_t>(1, 14),
                                        groupItem(3, {scalarItem<uint32_t>(1, 0), groupItem(2, {}),
                                                      scalarItem<uint32_t>(3, 0)})});
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { RequestQueryValue().archive(a); }), expected);
    EXPECT_EQ(archiveBytes([](Q7Archive& a) { ResponseQueryValue().archive(a); }), expected);
    // Stream: kind, number1, the empty value's count, number3 and the list's count.
    const Bytes stream = {14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(streamBytes(RequestQueryValue()), stream);
}

template <typename T>
class QueryValueForms : public ::testing::Test {};
using ValueKinds = ::testing::Types<RequestQueryValue, ResponseQueryValue>;
TYPED_TEST_SUITE(QueryValueForms, ValueKinds);

TYPED_TEST(QueryValueForms, EveryFieldReadsBackFromBothArchivesAndTheStream) {
    const TypeParam in = filled<TypeParam>();
    {
        TypeParam out;
        roundTripBinary(in, out);
        expectSameFields(out, in);
    }
    {
        TypeParam out;
        roundTripXml(in, out);
        expectSameFields(out, in);
    }
    {
        TypeParam out;
        readStream(streamBytes(in), out);
        expectSameFields(out, in);
    }
    // The list is read over what the item held; an absent list empties it.
    TypeParam out = filled<TypeParam>();
    // Seven elements are there beforehand. The plain item writes no list group, so an empty list
    // afterwards shows that reading cleared them and did not merely add nothing.
    out.values.resize(7);
    TypeParam plain;
    roundTripBinary(plain, out);
    EXPECT_TRUE(out.values.empty());
    EXPECT_EQ(out.kind, 14);
}

TYPED_TEST(QueryValueForms, WithoutGroupThreeTheKindIsReadAndThePathExceptionRaised) {
    TypeParam item;
    // Key 2 is a plain number and there is no group 3. The kind under key 1 is read before the
    // group is looked for, so 99 stays in the item although the read ends in an exception.
    const Bytes bytes = handArchive({scalarItem<int32_t>(1, 99), scalarItem<uint32_t>(2, 1)});
    try {
        readArchive(bytes, [&](Q7Archive& a) { item.unarchive(a); });
        FAIL() << "no exception";
    } catch (const Q7Exception& e) {
        EXPECT_EQ(e.code(), 4);
    }
    EXPECT_EQ(item.kind, 99);
}

TYPED_TEST(QueryValueForms, AbsentGroupItemsLeaveTheirFields) {
    TypeParam item = filled<TypeParam>();
    // Group 3 is there but holds number3 alone. Kind, number1 and value keep what filled() gave
    // them, whereas the missing list counts as an empty one.
    readArchive(handArchive({groupItem(3, {scalarItem<uint32_t>(3, 8)})}), [&](Q7Archive& a) { item.unarchive(a); });
    EXPECT_EQ(item.kind, 21);
    EXPECT_EQ(item.number1, 5u);
    EXPECT_EQ(item.value, VariableType(Q7String(u"value")));
    EXPECT_EQ(item.number3, 8u);
    EXPECT_TRUE(item.values.empty());
}

TEST(QueryValueItems, CountsLargerThanTheDataAreRefusedBeforeAnythingIsMade) {
    // Stream: a list count of four billion after an empty value.
    const Bytes stream = {14, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    RequestQueryValue item;
    EXPECT_THROW(readStream(stream, item), Q7RangeException);
    // Archive: a list group whose count item says the same.
    const Bytes archive = handArchive(
        {scalarItem<int32_t>(1, 14), groupItem(3, {groupItem(4, {scalarItem<uint32_t>(1, 0xFFFFFFFFu)})})});
    EXPECT_THROW(readArchive(archive, [&](Q7Archive& a) { item.unarchive(a); }), Q7Exception);
}

TEST(QueryValueItems, ALongListUsesTheThirdLevelAndReadsBack) {
    RequestQueryValue in;
    in.values.assign(64771, VariableType());
    // Just the last of the 64771 elements has a text, so finding it at the end shows that the
    // elements before it were neither lost nor doubled.
    in.values.back() = VariableType(Q7String(u"last"));
    RequestQueryValue out;
    // The archive is megabytes long: growing it 64 bytes at a time would copy it over and over
    // wherever realloc cannot extend in place (AddressSanitizer's never does).
    roundTripBinary(in, out, 1u << 20);
    ASSERT_EQ(out.values.size(), 64771u);
    EXPECT_EQ(out.values.back(), in.values.back());
}

TEST(QueryValueItems, KindsAndFlags) {
    RequestQueryValue request;
    ResponseQueryValue response;
    // Kinds are compared across the two classes: both start at 14, and setting one to 15 is enough
    // to part them.
    EXPECT_TRUE(request.sameKind(response));
    response.kind = 15;
    EXPECT_FALSE(request.sameKind(response));
    EXPECT_FALSE(response.responseFlag());
    // clone gives null for this class; callers must not count on a copy.
    EXPECT_EQ(std::unique_ptr<Q7Object>(request.clone()), nullptr);
}

TEST(QueryItemRegistries, TheValueItemIsRegisteredInBothDirectionsBeforeTheProgramStarts) {
    // Nothing here registers a creator, so a null result means that static initialisation did not
    // do it.
    const RequestQueryItemCreator request = requestQueryItemCreator(queryValueKind);
    const ResponseQueryItemCreator response = responseQueryItemCreator(queryValueKind);
    ASSERT_NE(request, nullptr);
    ASSERT_NE(response, nullptr);
    // A creator returns a new object that the caller owns.
    std::unique_ptr<RequestQueryItem> made(request());
    EXPECT_NE(dynamic_cast<RequestQueryValue*>(made.get()), nullptr);
    EXPECT_EQ(made->kind, 14);
    std::unique_ptr<ResponseQueryItem> answer(response());
    EXPECT_NE(dynamic_cast<ResponseQueryValue*>(answer.get()), nullptr);
    EXPECT_EQ(requestQueryItemCreator(15), nullptr);
}

struct OtherRequest : RequestQueryItem {
    OtherRequest() : RequestQueryItem(14) {}
};

TEST(QueryItemRegistries, ALaterCreatorReplacesTheEarlierOneInItsRegistryOnly) {
    const RequestQueryItemCreator original = requestQueryItemCreator(queryValueKind);
    const ResponseQueryItemCreator response = responseQueryItemCreator(queryValueKind);
    // A lambda without captures converts to a plain function pointer, which is why the creators
    // can be compared with ==.
    const RequestQueryItemCreator other = []() -> RequestQueryItem* { return new OtherRequest; };
    registerRequestQueryItem(queryValueKind, other);
    EXPECT_EQ(requestQueryItemCreator(queryValueKind), other);
    EXPECT_EQ(responseQueryItemCreator(queryValueKind), response);
    // The registry outlives this test, and the other tests look up the same kind. The checks above
    // are EXPECTs, so a failing one does not skip this step.
    registerRequestQueryItem(queryValueKind, original);
    EXPECT_EQ(requestQueryItemCreator(queryValueKind), original);
}

TEST(QueryItemRegistries, LookUpsFromSeveralThreadsSeeOneRegistry) {
    std::vector<std::thread> threads;
    // The vector has its full size before the threads start. Each thread writes its own element,
    // so no lock is needed, and the results are read after the joins.
    std::vector<RequestQueryItemCreator> seen(4);
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = requestQueryItemCreator(queryValueKind); });
    for (auto& t : threads) t.join();
    for (auto creator : seen) EXPECT_EQ(creator, requestQueryItemCreator(queryValueKind));
}

}  // namespace
