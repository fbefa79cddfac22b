// Every code of the code table: the factory builds its exact class with the table's fixed
// arguments, the clone follows the clone rules and equals the original, both stored forms come
// back equal, and a second load changes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "CatalogueTestKit.h"
#include "Q7ProductInfo/catalogue/devices/AlarmDevices.h"
#include "Q7ProductInfo/catalogue/devices/Programs.h"
#include "RecordTestSupport.h"

namespace Morv {
namespace {

using namespace Morv::testing;

// The class a clone has: its own, but for the classes with no clone of their own.
std::string cloneClassOf(const std::string& className, const Q7ProductInfo& product) {
    static const std::map<std::string, std::string> inherited = {
        {"Q7ProductInfo_Model1031001", "Q7ProductInfo_ONVIF_NVT"},
        {"Q7ProductInfo_Model1031002", "Q7ProductInfo_ONVIF_NVT"},
        {"Q7ProductInfo_AccessControl", "Q7ProductInfo"},
        // Classes without a clone of their own: their category's.
        {"Q7ProductInfo_DesktopCamera", "Q7ProductInfo"},
        {"Q7ProductInfo_Family1040000", "Q7ProductInfo"},
        {"Q7ProductInfo_AlarmDevice", "Q7ProductInfo"},
        {"Q7ProductInfo_HITRON", "Q7ProductInfo_IpCamera"},
        {"Q7ProductInfo_Tordane", "Q7ProductInfo_IpCamera"},
        {"Q7ProductInfo_RTSP", "Q7ProductInfo_IpCamera"},
        {"Q7ProductInfo_BASLER", "Q7ProductInfo_IpCamera"},
        {"Q7ProductInfo_MOBOTIX", "Q7ProductInfo_IpCamera"},
        {"Q7ProductInfo_PELCO", "Q7ProductInfo_IpCamera"},
        {"Q7ProductInfo_HALVIK", "Q7ProductInfo_IpCamera"},
        {"Q7ProductInfo_IQINVISION", "Q7ProductInfo_IpCamera"},
        {"Q7ProductInfo_UDP", "Q7ProductInfo_IpCamera"},
        {"Q7ProductInfo_CANON", "Q7ProductInfo_IpCamera"},
        {"Q7ProductInfo_SONY", "Q7ProductInfo_IpCamera"},
        {"Q7ProductInfo_VideoDecoder", "Q7ProductInfo"},
        {"Q7ProductInfo_Family70000", "Q7ProductInfo"},
        {"Q7ProductInfo_LampDevice", "Q7ProductInfo"},
    };
    if (const auto it = inherited.find(className); it != inherited.end()) return it->second;
    // A family clones into its category.
    if (className.starts_with("Q7ProductInfo_Family")) {
        if (dynamic_cast<const Q7ProductInfo_NVR*>(&product)) return "Q7ProductInfo_NVR";
        if (dynamic_cast<const Q7ProductInfo_HybridDVR*>(&product)) return "Q7ProductInfo_HybridDVR";
        if (dynamic_cast<const Q7ProductInfo_DVR*>(&product)) return "Q7ProductInfo_DVR";
        if (dynamic_cast<const Q7ProductInfo_IpCamera*>(&product)) return "Q7ProductInfo_IpCamera";
    }
    return className;
}

// The columns a clone copies: all but the records the program and panel clones make anew
// (a test of their own pins those).
Columns clonedColumns(const Q7ProductInfo& clone) {
    Columns columns = dumpColumns(clone);
    const char* renewed = dynamic_cast<const Q7ProductInfo_DULV*>(&clone)    ? "clientSupportCaps."
                          : dynamic_cast<const Q7ProductInfo_Bosch*>(&clone) ? "PanelCaps."
                                                                             : nullptr;
    if (renewed) std::erase_if(columns, [&](const auto& column) { return column.first.starts_with(renewed); });
    return columns;
}

// The columns of the smaller dump have the same values in the larger.
::testing::AssertionResult sameColumns(const Columns& part, const Columns& whole) {
    for (const auto& [k, v] : part) {
        const auto it = whole.find(k);
        if (it == whole.end() || it->second != v)
            return ::testing::AssertionFailure() << k << ": " << v << " vs " << (it == whole.end() ? "none" : it->second);
    }
    return ::testing::AssertionSuccess();
}

// The value of the column key or of the one column whose last part is key.
std::optional<std::string> columnNamed(const Columns& columns, const std::string& key) {
    if (const auto it = columns.find(key); it != columns.end()) return it->second;
    std::optional<std::string> found;
    for (const auto& [column, value] : columns) {
        if (!column.ends_with("." + key)) continue;
        if (found) return std::nullopt;
        found = value;
    }
    return found;
}

void expectFixedArguments(const CodeRow& row, const catalogue::Entry& entry, const Q7ProductInfo& made) {
    for (const auto& [key, value] : row.fixed) {
        const uint32_t n = key == "options" ? 0 : static_cast<uint32_t>(std::stoul(value));
        if (key == "flag") EXPECT_EQ(entry.fixed.flag, n != 0) << row.line;
        else if (key == "autoIris") EXPECT_EQ(entry.fixed.autoIris, n) << row.line;
        else if (key == "vendor") EXPECT_EQ(made.vendor, n) << row.line;
        else if (key == "oem") EXPECT_EQ(made.oem, n) << row.line;
        else if (key == "type") EXPECT_EQ(made.type, n) << row.line;
        else if (key == "options") {
            std::string listed;
            for (uint8_t i = 0; i < entry.fixed.optionCount; ++i)
                listed += (i ? "," : "") + std::to_string(entry.fixed.options[i]);
            EXPECT_EQ(listed, value) << row.line;
        } else if (const auto column = columnNamed(dumpColumns(made), key)) {
            // A fixed value the construction puts into a record (a camera count, an osType).
            EXPECT_EQ(*column, value) << row.line << " " << key;
        } else ADD_FAILURE() << "line " << row.line << ": no check for the fixed argument " << key;
    }
}

// The class a stored product comes back as: its own, but for a family object whose line ends
// with its family code rather than the code that built it, which comes back as that code's class.
std::string readBackClassOf(const CodeRow& row, const catalogue::Entry& entry, const Q7ProductInfo& made) {
    const uint32_t last = made.modelLine.empty() ? entry.code : made.modelLine.back();
    if (last == entry.code || entry.aliasOf != 0) return row.className;
    const catalogue::Entry* own = catalogue::findEntry(row.type, last);
    if (!own) return row.className;
    const Q7String name(u"sweep");
    return classNameOf(*std::unique_ptr<Q7ProductInfo>(own->build(*own, catalogue::Input(1, 0, name))));
}

TEST(Q7CatalogueSweepTest, EveryBuiltCodeGivesItsClassAndRoundTrips) {
    const auto rows = codeTable();
    ASSERT_GT(rows.size(), 1000u);
    std::set<std::pair<uint32_t, uint32_t>> listed;
    int built = 0;
    for (const auto& row : rows) {
        if (row.code == "*") continue;  // the components, below
        const uint32_t code = static_cast<uint32_t>(std::stoul(row.code));
        listed.insert({row.type, code});
        const catalogue::Entry* entry = catalogue::findEntry(row.type, code);
        if (!entry) {
            ADD_FAILURE() << "line " << row.line << ": " << row.className << " is not built";
            continue;
        }
        ++built;
        SCOPED_TRACE("line " + std::to_string(row.line) + " " + row.className);
        EXPECT_EQ(shapeName(entry->shape), row.shape);
        EXPECT_EQ(entry->aliasOf == 0 ? std::string() : std::to_string(entry->aliasOf), row.aliasOf);

        const Q7String name(u"sweep");
        const std::unique_ptr<Q7ProductInfo> made(entry->build(*entry, catalogue::Input(1, 0, name)));
        ASSERT_TRUE(made);
        EXPECT_EQ(classNameOf(*made), row.className);
        EXPECT_EQ(made->type, row.type);
        expectFixedArguments(row, *entry, *made);
        // Writing keeps the relations between columns that the writers maintain (every bit of
        // the authorities in allAuthorities), as a copy does.
        const Bytes stored = archiveBytes([&](Q7Archive& a) { a.writeObject(1, *made); });
        const Columns columns = dumpColumns(*made);

        const std::unique_ptr<Q7Object> clone(made->clone());
        EXPECT_EQ(classNameOf(*clone), cloneClassOf(row.className, *made));
        EXPECT_TRUE(sameColumns(clonedColumns(static_cast<const Q7ProductInfo&>(*clone)), columns));

        // Reading applies the load rules once (the archive's among them); the loaded object then
        // goes through the stream and a second archive load unchanged.
        std::unique_ptr<Q7ProductInfo> back;
        readArchive(stored, [&](Q7Archive& a) { back = Q7ProductInfo::createFromArchive(a, 1); });
        ASSERT_TRUE(back);
        EXPECT_EQ(classNameOf(*back), readBackClassOf(row, *entry, *made));
        // Writing brings the mirrors of a record up to date (a camera's MAT version).
        const Bytes again = archiveBytes([&](Q7Archive& a) { a.writeObject(1, *back); });
        const Columns loaded = dumpColumns(*back);
        const std::unique_ptr<Q7ProductInfo> streamed(entry->build(*entry, catalogue::Input(0, 0, Q7String())));
        readStream(streamBytes(*back), *streamed);
        streamBytes(*streamed);
        EXPECT_EQ(differingColumns(dumpColumns(*streamed), loaded), std::set<std::string>{}) << "stream and archive";
        readArchive(again, [&](Q7Archive& a) { a.readObject(1, *back); });
        EXPECT_EQ(differingColumns(dumpColumns(*back), loaded), std::set<std::string>{}) << "a second load";
    }
    EXPECT_GT(built, 0);
    // Every entry is in the table.
    for (const auto& e : catalogue::entries())
        EXPECT_TRUE(listed.contains({e.type, e.code})) << e.type << " " << e.code << " is built but not in the table";
}

TEST(Q7CatalogueSweepTest, ComponentsOfTheTableAreBuiltWhateverTheirLine) {
    for (const auto& row : codeTable()) {
        if (row.code != "*") continue;
        const Q7ProductInfo plain(row.type, 0, 0, 0, Q7String());
        const Bytes stored = archiveBytes([&](Q7Archive& a) { a.writeObject(1, plain); });
        std::unique_ptr<Q7ProductInfo> back;
        readArchive(stored, [&](Q7Archive& a) { back = Q7ProductInfo::createFromArchive(a, 1); });
        ASSERT_TRUE(back);
        EXPECT_EQ(classNameOf(*back), row.className);
        EXPECT_EQ(classNameOf(*std::unique_ptr<Q7Object>(back->clone())), row.className);
    }
}

}  // namespace
}  // namespace Morv
