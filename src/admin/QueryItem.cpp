#include "admin/QueryItem.h"

#include <map>

namespace Morv {

BaseQueryItem::~BaseQueryItem() = default;

bool BaseQueryItem::sameKind(const BaseQueryItem& other) const {
    return kind == other.kind;
}

RequestQueryItem::~RequestQueryItem() = default;

ResponseQueryItem::~ResponseQueryItem() = default;

RequestQueryValue::~RequestQueryValue() = default;

ResponseQueryValue::~ResponseQueryValue() = default;

bool ResponseQueryValue::responseFlag() const {
    return false;
}

namespace {

// Made on first use (the first use may be another static initialiser); the language makes
// that first construction once, however many threads ask.
std::map<int32_t, RequestQueryItemCreator>& requestRegistry() {
    static std::map<int32_t, RequestQueryItemCreator> registry;
    return registry;
}

std::map<int32_t, ResponseQueryItemCreator>& responseRegistry() {
    static std::map<int32_t, ResponseQueryItemCreator> registry;
    return registry;
}

template <typename Creator>
Creator find(const std::map<int32_t, Creator>& registry, int32_t kind) {
    const auto found = registry.find(kind);
    return found == registry.end() ? nullptr : found->second;
}

// Kind 14 in both directions, the request first, before the program's entry point.
const RequestQueryItemAutoRegister<RequestQueryValue> requestValueRegistrar;
const ResponseQueryItemAutoRegister<ResponseQueryValue> responseValueRegistrar;

}  // namespace

void registerRequestQueryItem(int32_t kind, RequestQueryItemCreator creator) {
    requestRegistry()[kind] = creator;
}

void registerResponseQueryItem(int32_t kind, ResponseQueryItemCreator creator) {
    responseRegistry()[kind] = creator;
}

RequestQueryItemCreator requestQueryItemCreator(int32_t kind) {
    return find(requestRegistry(), kind);
}

ResponseQueryItemCreator responseQueryItemCreator(int32_t kind) {
    return find(responseRegistry(), kind);
}

}  // namespace Morv
