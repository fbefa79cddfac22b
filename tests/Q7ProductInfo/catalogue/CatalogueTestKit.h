// The catalogue's test kit: the column dump of any product by archive names, products built
// from a factory entry with any arguments, the case-table runner and difference rows.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <set>
#include <string>
#include <vector>

#include "Q7ProductInfo/Q7IpCamera.h"
#include "Q7ProductInfo/catalogue/Q7CatalogueFactory.h"

namespace Morv::testing {

// Every field of the product, read through the records' field tables, under its column name
// ("remoteAccessCaps.authorities", "deviceCaps.networkDeviceInfo.alarmInCount"). Sets print
// as {a, b}; keyed encoder records as encodingPerformanceCapsMap[key].field.
using Columns = std::map<std::string, std::string>;
Columns dumpColumns(const Q7ProductInfo& product);

// The columns whose values differ, and those only one side has.
std::set<std::string> differingColumns(const Columns& a, const Columns& b);

// The arguments a product is built with: the factory's unless a value is given.
struct BuildArguments {
    uint32_t type = Q7ProductInfo::TYPE_VIDEO_SERVER;
    uint32_t code = 0;
    uint32_t oem = 0;
    uint16_t firmwareType = 0;
    std::optional<CameraDescriptor> descriptor;
    std::optional<bool> flag;
};
// Null when no entry knows the code.
std::unique_ptr<Q7ProductInfo> buildProduct(const BuildArguments& arguments);

// The product stored, edited by edit, then read back twice: by the factory from an archive,
// and from a stream into a fresh product of the same arguments.
std::vector<std::unique_ptr<Q7ProductInfo>> reloadedProducts(const BuildArguments& arguments,
                                                             const std::function<void(Q7ProductInfo&)>& edit);
// The same for the product of code built with the factory's arguments.
std::vector<std::unique_ptr<Q7ProductInfo>> reloadedProducts(uint32_t code,
                                                             const std::function<void(Q7ProductInfo&)>& edit);

inline std::vector<std::unique_ptr<Q7ProductInfo>> reloaded(uint32_t code,
                                                            const std::function<void(Q7ProductInfo&)>& edit) {
    return reloadedProducts(code, edit);
}

// The product as its category (the test fails with std::bad_cast when it is not one).
template <typename T>
T& as(Q7ProductInfo& p) {
    return dynamic_cast<T&>(p);
}

// The exact class name of the object's class ("Q7ProductInfo_Model461001").
std::string classNameOf(const Q7Object& object);

// One failure of a case table: where, and what.
struct CaseFailure {
    std::string where;
    std::string what;
};

// Runs a case table; each line is one of
//   code oem fw descriptor flag | column op value      (op: = has lacks)
//   diff code oem fw descriptor flag | code oem fw descriptor flag | column...
// where code may be written type:code for a product type other than 2, and fw, descriptor
// (five bytes joined by commas) and flag may be "-" for the factory's
// value, and a "diff" row lists every column that must differ and no other. "#" starts a
// comment.
std::vector<CaseFailure> runCaseTable(const std::string& path);

// A second transcription compared by dump: every code built by the factory with every OEM,
// firmware type and descriptor of the sweep, against the columns transcribe gives for the same
// arguments. One failure per product that differs, naming the arguments and the columns;
// compared counts the products.
struct Sweep {
    std::vector<uint32_t> codes;
    std::vector<uint32_t> oems;
    std::vector<uint16_t> firmwareTypes;
    std::vector<CameraDescriptor> descriptors;
};
using Transcription =
    std::function<Columns(uint32_t code, uint32_t oem, uint16_t firmwareType, const CameraDescriptor& descriptor)>;
std::vector<CaseFailure> compareTranscription(const Sweep& sweep, const Transcription& transcribe, int& compared);

// The text lines of a file without comments and blank lines, with their line numbers.
std::vector<std::pair<int, std::string>> dataLines(const std::string& path);

// A path below the catalogue tests' data folder.
std::string testDataPath(const std::string& relative);

// One row of data/product-codes.tsv: the code ("*" for the components), its exact class, its
// constructor shape, the fixed arguments by name and the code it is an alias of.
struct CodeRow {
    int line;
    uint32_t type;
    std::string code;
    std::string className;
    std::string shape;
    std::map<std::string, std::string> fixed;
    std::string aliasOf;
};
std::vector<CodeRow> codeTable();


// The name data/product-codes.tsv gives a constructor shape.
const char* shapeName(catalogue::Shape shape);

// A camera stored with no compatibility type: the default encoder record cleared, and keyed
// records (copies of it) for keys only; none gives an empty map.
void clearCompatibility(Q7ProductInfo_IpCamera& camera, std::initializer_list<int32_t> keys);

// What a read leaves in key 0 of a camera's keyed encoder records and in its default record.
struct EntryZeroStamp {
    uint8_t entryType;
    std::set<uint8_t> entryFrom;
    std::set<uint8_t> entryTo;
    uint8_t defaultType;
};
// How a read-back camera differs from the stamp; empty when it holds it.
std::string entryZeroMismatch(const Q7ProductInfo& camera, const EntryZeroStamp& stamp);

}  // namespace Morv::testing
