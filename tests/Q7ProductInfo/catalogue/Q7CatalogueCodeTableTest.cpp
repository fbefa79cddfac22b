// The code tables complete: the video-server table's counts by category and by argument shape
// hold in the registry code by code, and every code of data/product-codes.tsv is registered and
// a stored product of it, written by this build, reads back as its class.
#include <gtest/gtest.h>

#include <sstream>

#include "CatalogueTestKit.h"
#include "RecordTestSupport.h"

namespace Morv {
namespace {

using namespace Morv::testing;
using CodeSet = std::set<std::pair<uint32_t, uint32_t>>;


constexpr uint32_t kVideoServer = Q7ProductInfo::TYPE_VIDEO_SERVER;

// One line of data/video-server-table.txt: "category <class>" or "shape <shape> <fixed>", the
// count the table states and the codes, ranges expanded.
struct TableLine {
    int line;
    std::string kind;
    std::string key;
    size_t count;
    std::vector<uint32_t> codes;
};

std::vector<uint32_t> expandCodes(const std::string& list) {
    std::vector<uint32_t> codes;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        const auto dash = item.find('-');
        const uint32_t first = static_cast<uint32_t>(std::stoul(item.substr(0, dash)));
        const uint32_t last = dash == std::string::npos ? first : static_cast<uint32_t>(std::stoul(item.substr(dash + 1)));
        for (uint32_t code = first; code <= last; ++code) codes.push_back(code);
    }
    return codes;
}

std::vector<TableLine> videoServerTable() {
    std::vector<TableLine> table;
    for (const auto& [number, text] : dataLines(testDataPath("data/video-server-table.txt"))) {
        const auto colon = text.find(':');
        std::istringstream head(text.substr(0, colon));
        TableLine line{number, "", "", 0, expandCodes(text.substr(colon + 1))};
        std::string shape, fixed;
        head >> line.kind;
        if (line.kind == "shape") {
            head >> shape >> fixed;
            line.key = shape + " " + fixed;
        } else {
            head >> line.key;
        }
        head >> line.count;
        table.push_back(line);
    }
    return table;
}

// The category class of the product, the most derived first.
std::string categoryOf(const Q7ProductInfo& p) {
    if (dynamic_cast<const Q7ProductInfo_ONVIF_NVT*>(&p)) return "Q7ProductInfo_ONVIF_NVT";
    if (dynamic_cast<const Q7ProductInfo_IpCamera*>(&p)) return "Q7ProductInfo_IpCamera";
    if (dynamic_cast<const Q7ProductInfo_NVR*>(&p)) return "Q7ProductInfo_NVR";
    if (dynamic_cast<const Q7ProductInfo_HybridDVR*>(&p)) return "Q7ProductInfo_HybridDVR";
    if (dynamic_cast<const Q7ProductInfo_DVR*>(&p)) return "Q7ProductInfo_DVR";
    if (dynamic_cast<const Q7ProductInfo_Gateway*>(&p)) return "Q7ProductInfo_Gateway";
    if (dynamic_cast<const Q7ProductInfo_VideoEncoder*>(&p)) return "Q7ProductInfo_VideoEncoder";
    if (dynamic_cast<const Q7ProductInfo_VideoServer*>(&p)) return "Q7ProductInfo_VideoServer";
    return "none";
}

// The entry's shape and fixed arguments in the words of the table.
std::string shapeKeyOf(const catalogue::Entry& e) {
    using S = catalogue::Shape;
    const auto& f = e.fixed;
    std::string fixed = "-";
    switch (e.shape) {
    case S::Camera:
    case S::CameraResolutions: fixed = "autoIris=" + std::to_string(f.autoIris); break;
    case S::OemNameFlag:
    case S::OemFwNameFlag: fixed = f.flag ? "flag=1" : "flag=0"; break;
    case S::OemNameOptions:
        fixed = "options=";
        for (uint8_t i = 0; i < f.optionCount; ++i) fixed += (i ? "," : "") + std::to_string(f.options[i]);
        break;
    case S::Onvif: fixed = "vendor=" + std::to_string(f.vendor) + ";oem=" + std::to_string(f.oem); break;
    default: break;
    }
    return std::string(shapeName(e.shape)) + " " + fixed;
}

std::unique_ptr<Q7ProductInfo> build(const catalogue::Entry& entry) {
    const Q7String name(u"table");
    return std::unique_ptr<Q7ProductInfo>(entry.build(entry, catalogue::Input(1, 0, name)));
}

TEST(Q7CatalogueCodeTableTest, TheVideoServerTableHoldsInTheRegistryByCategoryAndByArgumentShape) {
    const auto table = videoServerTable();
    std::map<uint32_t, std::string> categoryOfCode, shapeOfCode;
    std::map<std::string, size_t> expected;
    for (const auto& line : table) {
        // The ranges give the count the table states, and no code is listed twice.
        EXPECT_EQ(line.codes.size(), line.count) << "line " << line.line;
        auto& byCode = line.kind == "category" ? categoryOfCode : shapeOfCode;
        for (uint32_t code : line.codes) {
            EXPECT_TRUE(byCode.emplace(code, line.key).second) << code << " is listed twice";
            ++expected[line.key];
        }
    }
    EXPECT_EQ(categoryOfCode.size(), 955u);
    // The other 64 codes build a class of their own (families, aliases, other makers).
    EXPECT_EQ(shapeOfCode.size(), 891u);
    for (const auto& [code, shape] : shapeOfCode) EXPECT_TRUE(categoryOfCode.contains(code)) << code;

    std::map<std::string, size_t> registered;
    for (const auto& entry : catalogue::entries()) {
        if (entry.type != kVideoServer) continue;
        SCOPED_TRACE(entry.code);
        ASSERT_TRUE(categoryOfCode.contains(entry.code)) << "registered but not in the table";
        const auto made = build(entry);
        const std::string category = categoryOf(*made);
        EXPECT_EQ(category, categoryOfCode.at(entry.code));
        ++registered[category];
        const bool ownModelClass = classNameOf(*made) == "Q7ProductInfo_Model" + std::to_string(entry.code);
        EXPECT_EQ(ownModelClass, shapeOfCode.contains(entry.code));
        if (!ownModelClass) continue;
        const std::string shape = shapeKeyOf(entry);
        EXPECT_EQ(shape, shapeOfCode.at(entry.code));
        ++registered[shape];
    }
    EXPECT_EQ(registered, expected);
}

// The class a stored product of the row's code comes back as: the row's, but where the
// constructed line ends with another code of the table (a maker's family object, whose line
// ends with its family code), that code's.
std::string readBackClassOf(const CodeRow& row, const Q7ProductInfo& made, const std::vector<CodeRow>& rows) {
    if (made.modelLine.empty() || std::to_string(made.modelLine.back()) == row.code || !row.aliasOf.empty())
        return row.className;
    for (const auto& other : rows)
        if (other.type == row.type && other.code == std::to_string(made.modelLine.back())) return other.className;
    return row.className;
}

TEST(Q7CatalogueCodeTableTest, EveryCodeIsRegisteredAndItsStoredProductReadsBackAsItsClass) {
    const auto rows = codeTable();
    // First every product is built and written, then every stored form is read back.
    std::vector<std::pair<std::string, Bytes>> stored;
    size_t codes = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE("line " + std::to_string(row.line) + " " + row.className);
        std::unique_ptr<Q7ProductInfo> made;
        if (row.code == "*") {
            // A component: its factory takes any model line.
            made = std::make_unique<Q7ProductInfo>(row.type, 0, 0, 0, Q7String());
        } else {
            ++codes;
            const uint32_t code = static_cast<uint32_t>(std::stoul(row.code));
            const catalogue::Entry* entry = catalogue::findEntry(row.type, code);
            EXPECT_NE(entry, nullptr) << "not registered";
            if (!entry) continue;
            made = build(*entry);
            EXPECT_EQ(classNameOf(*made), row.className);
        }
        stored.emplace_back(readBackClassOf(row, *made, rows),
                            archiveBytes([&](Q7Archive& a) { a.writeObject(1, *made); }));
    }
    EXPECT_EQ(catalogue::entries().size(), codes) << "the registry holds the table's codes";
    for (const auto& [className, bytes] : stored) {
        std::unique_ptr<Q7ProductInfo> back;
        readArchive(bytes, [&](Q7Archive& a) { back = Q7ProductInfo::createFromArchive(a, 1); });
        ASSERT_TRUE(back) << className;
        EXPECT_EQ(classNameOf(*back), className);
    }
}

}  // namespace
}  // namespace Morv
