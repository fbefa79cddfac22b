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

// A second transcription of camera models: the camera it builds for a code, OEM, firmware type
// and descriptor.
using Transcriber = std::function<Q7ProductInfo_IpCamera(uint32_t code, uint32_t oem, uint16_t firmwareType,
                                                         const CameraDescriptor& descriptor)>;
// A product of the factory that its transcription does not match, and the columns that differ.
struct TranscriptionMismatch {
    std::string where;
    std::set<std::string> columns;
};
// Every code built with every OEM, firmware type and descriptor given, compared column by column
// with its transcription; compared receives how many products were compared.
std::vector<TranscriptionMismatch> compareTranscription(std::span<const uint32_t> codes,
                                                        std::span<const uint32_t> oems,
                                                        std::span<const uint16_t> firmwareTypes,
                                                        std::span<const CameraDescriptor> descriptors,
                                                        const Transcriber& transcribe, int& compared);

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

// The text lines of a file without comments and blank lines, with their line numbers.
std::vector<std::pair<int, std::string>> dataLines(const std::string& path);

// A path below the catalogue tests' data folder.
std::string testDataPath(const std::string& relative);

}  // namespace Morv::testing
