/*
 * Turns any product into a flat map from column name to text, and builds its checks on that map.
 * Templates walk the records' field tables at compile time, following nested records and printing
 * each value, while dynamic casts at run time decide which tables a product has. Products come
 * from factory entries, and two of them, or one and an expected map, are compared as text. The
 * case-table runner parses rows of a text file into build arguments, builds the products and
 * collects failures as data instead of stopping at the first. The last helpers read the product
 * code table and prepare or check the encoder records of cameras.
 */
#include "CatalogueTestKit.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <type_traits>

#include "Q7Foundation/Q7RecordMoreRules.h"
#include "RecordTestSupport.h"
#include "Q7ProductInfo/Q7DeviceCategories.h"
#include "Q7ProductInfo/Q7IpCamera.h"
#include "Q7ProductInfo/Q7NetworkDeviceCategories.h"
#include "Q7ProductInfo/Q7OnvifCamera.h"
#include "Q7ProductInfo/Q7Recorder.h"
#include "Q7ProductInfo/Q7ServiceProductInfo.h"
#include "Q7ProductInfo/catalogue/devices/AlarmDevices.h"
#include "Q7ProductInfo/catalogue/devices/Programs.h"
#include "Q7ProductInfo/catalogue/makers/OtherMakers.h"

namespace Morv::testing {

namespace {

// Keeps the low byte of each unit, which suits the plain ASCII names of the field tables. A null
// pointer gives an empty string.
std::string ascii(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text) out.push_back(static_cast<char>(*text));
    return out;
}

template <typename T>
concept HasFields = requires { T::fields; };
// The value_type requirement goes beyond begin and end. Maps satisfy this concept as well, so code
// that treats them differently has to test IsMap first.
template <typename T>
concept Iterable = requires(const T& t) {
    t.begin();
    t.end();
    typename T::value_type;
};
template <typename T>
struct IsMap : std::false_type {};
template <typename K, typename V, typename C, typename A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

// Declared ahead because the dump is recursive: a row prints its value through text, and text
// prints a record through its rows. Argument-dependent lookup would not find this function for an
// integer or a std::set, so it must be visible before its first use.
template <typename T>
std::string text(const T& value);

// Integers are widened before printing, so a uint8_t of 65 gives "65" and not the letter A. Scoped
// enums have no implicit conversion and need the cast.
template <typename T>
std::string scalarText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) return value ? "1" : "0";
    else if constexpr (std::is_enum_v<T>) return std::to_string(static_cast<int64_t>(value));
    else if constexpr (std::is_floating_point_v<T>) {
        // A default stream prints six significant digits, so 1.23456789 becomes "1.23457" and
        // values that differ only beyond that print the same.
        std::ostringstream s;
        s << value;
        return s.str();
    } else return std::to_string(static_cast<int64_t>(value));
}

// Needed before dumpRow, which calls it for nested records, while its own definition needs
// dumpTable.
template <typename Record>
void dumpRecord(Columns& out, const std::string& prefix, const Record& record);

// The class that declares a row's member.
template <typename C, typename M>
C classOf(M C::*);

// Writes one field under prefix plus name. A row that wraps another in a member called row is
// unwrapped by recursion until the one holding the member pointer is reached.
template <typename O, typename Row>
void dumpRow(Columns& out, const std::string& prefix, const O& object, const Row& row) {
    if constexpr (requires { row.row; }) {
        dumpRow(out, prefix, object, row.row);
    } else {
        using C = decltype(classOf(row.member));
        // The member may be declared in a base of O. Converting to the declaring class first,
        // which classOf deduces from the pointer's type inside decltype, selects that base
        // explicitly.
        const auto& value = static_cast<const C&>(object).*row.member;
        std::string name = ascii(row.name);
        // A record written under an empty name is named after its key.
        if (name.empty()) name = "item" + std::to_string(row.key);
        // Applies to maps alone: a map written as "fooKey" is dumped as "foo". The size test keeps
        // a name that is just "Key" from becoming empty.
        if constexpr (IsMap<std::decay_t<decltype(value)>>::value) {
            if (name.size() > 3 && name.ends_with("Key")) name.resize(name.size() - 3);
        }
        using M = std::decay_t<decltype(value)>;
        // A nested record has no column of its own. Its fields become "name.field", to any depth,
        // so a difference is reported for the exact field. Everything else, containers included,
        // becomes a single column.
        if constexpr (HasFields<M>) dumpRecord(out, prefix + name + ".", value);
        else out[prefix + name] = text(value);
    }
}

// The comma fold visits the rows in table order. Columns are assigned, not inserted, so a later
// row with the same full name replaces the earlier value.
template <typename O, typename Table>
void dumpTable(Columns& out, const std::string& prefix, const O& object, const Table& table) {
    std::apply([&](const auto&... rows) { (dumpRow(out, prefix, object, rows), ...); }, table);
}

template <typename Record>
void dumpRecord(Columns& out, const std::string& prefix, const Record& record) {
    dumpTable(out, prefix, record, Record::fields);
}

// A whole record as one value, for the elements of a set or list of records.
template <typename Record>
std::string recordText(const Record& record) {
    // Going through a map sorts the fields by name, so the text does not depend on the order of
    // the table. Two fields give "(a=1 b=2)"; a size above 1 means something already follows the
    // bracket.
    Columns columns;
    dumpRecord(columns, "", record);
    std::string s = "(";
    for (const auto& [k, v] : columns) s += (s.size() > 1 ? " " : "") + k + "=" + v;
    return s + ")";
}

// The order of the branches matters: a map is also iterable, and in the plain container branch its
// pairs would end up in scalarText, which cannot convert them. Strings are tested before
// containers so that they print quoted and not as a list of units.
template <typename T>
std::string text(const T& value) {
    if constexpr (std::is_same_v<T, Q7String>) {
        std::string s;
        // Units outside ASCII become '?', so strings that differ only in such characters print
        // alike.
        for (char16_t c : value.str()) s.push_back(c < 128 ? static_cast<char>(c) : '?');
        return "\"" + s + "\"";
    } else if constexpr (IsMap<T>::value) {
        std::string s = "{";
        for (const auto& [k, v] : value) s += (s.size() > 1 ? ", " : "") + text(k) + ": " + text(v);
        return s + "}";
    } else if constexpr (Iterable<T>) {
        std::string s = "{";
        // Elements appear in iteration order, sorted for a std::set, as in "{1, 2}". An empty
        // container gives "{}", so its column still exists.
        for (const auto& v : value) s += (s.size() > 1 ? ", " : "") + text(v);
        return s + "}";
    } else if constexpr (HasFields<T>) {
        return recordText(value);
    } else {
        return scalarText(value);
    }
}

// The cast starts from the object's dynamic type, so a layout can be found even if it is a
// separate base beside Q7ProductInfo. A product without the layout adds no columns.
template <typename Layout>
void dumpServiceLayout(Columns& out, const Q7ProductInfo& p) {
    if (const auto* layout = dynamic_cast<const Layout*>(&p)) dumpTable(out, "", *layout, Layout::serviceFields);
}

}  // namespace

// The casts are separate ifs and not an else chain, because a product can match several classes
// and needs the columns of each. A new class with its own field table needs its own step here, or
// its fields stay out of every comparison.
Columns dumpColumns(const Q7ProductInfo& p) {
    Columns out;
    dumpTable(out, "", p, Q7ProductInfo::fields);
    // Done right after the base table, so it removes the version column of that table and two
    // products never differ by it.
    out.erase("version");
    if (const auto* r = dynamic_cast<const Q7ProductInfo_RemoteAccessable*>(&p))
        dumpTable(out, "", *r, Q7ProductInfo_RemoteAccessable::capsFields);
    if (const auto* s = dynamic_cast<const Q7ProductInfo_VideoServer*>(&p)) {
        dumpTable(out, "", *s, Q7ProductInfo_VideoServer::capsFields);
        dumpTable(out, "", *s, Q7ProductInfo_VideoServer::serverPathFields);
    }
    if (const auto* d = dynamic_cast<const Q7ProductInfo_DVR*>(&p))
        dumpTable(out, "", *d, Q7ProductInfo_DVR::recorderPathFields);
    if (const auto* h = dynamic_cast<const Q7ProductInfo_HybridDVR*>(&p))
        dumpTable(out, "", *h, Q7ProductInfo_HybridDVR::hybridFields);
    if (const auto* c = dynamic_cast<const Q7ProductInfo_IpCamera*>(&p)) {
        dumpTable(out, "", *c, Q7ProductInfo_IpCamera::cameraFields);
        // The key is part of the column name, so a key that just one of two products has shows up
        // as columns missing on the other side.
        for (const auto& [key, caps] : c->encodingPerformanceCapsMap)
            dumpRecord(out, "encodingPerformanceCapsMap[" + std::to_string(key) + "].", caps);
    }
    if (const auto* o = dynamic_cast<const Q7ProductInfo_ONVIF_NVT*>(&p))
        dumpTable(out, "", *o, Q7ProductInfo_ONVIF_NVT::onvifFields);
    if (const auto* e = dynamic_cast<const Q7ProductInfo_VideoEncoder*>(&p))
        dumpTable(out, "", *e, Q7ProductInfo_VideoEncoder::encoderFields);
    if (const auto* d = dynamic_cast<const Q7ProductInfo_VideoDecoder*>(&p))
        dumpTable(out, "", *d, Q7ProductInfo_VideoDecoder::capsFields);
    if (const auto* a = dynamic_cast<const Q7ProductInfo_AccessControl*>(&p))
        dumpTable(out, "", *a, Q7ProductInfo_AccessControl::accessFields);
    if (const auto* a = dynamic_cast<const Q7ProductInfo_AXIS*>(&p)) dumpTable(out, "", *a, Q7ProductInfo_AXIS::axisFields);
    if (const auto* a = dynamic_cast<const Q7ProductInfo_AlarmDevice*>(&p))
        dumpTable(out, "", *a, Q7ProductInfo_AlarmDevice::alarmFields);
    // This record is dumped directly as a member, so its column prefix is spelled out here and not
    // taken from a row.
    if (const auto* b = dynamic_cast<const Q7ProductInfo_Bosch*>(&p)) dumpRecord(out, "PanelCaps.", b->panelCaps);
    if (const auto* d = dynamic_cast<const Q7ProductInfo_DULV*>(&p))
        dumpTable(out, "", *d, Q7ProductInfo_DULV::programFields);
    if (const auto* k = dynamic_cast<const Q7ProductInfo_Keyboard*>(&p))
        dumpTable(out, "", *k, Q7ProductInfo_Keyboard::keyboardFields);
    if (const auto* l = dynamic_cast<const Q7ProductInfo_LampDevice*>(&p))
        dumpTable(out, "", *l, Q7ProductInfo_LampDevice::lampFields);
    if (const auto* m = dynamic_cast<const Q7ProductInfo_MobileDevice*>(&p))
        dumpTable(out, "", *m, Q7ProductInfo_MobileDevice::mobileFields);
    if (const auto* m = dynamic_cast<const Q7ProductInfo_MobileStreamer*>(&p))
        dumpTable(out, "", *m, Q7ProductInfo_MobileStreamer::streamerFields);
    if (const auto* w = dynamic_cast<const Q7ProductInfo_Switch*>(&p))
        dumpTable(out, "", *w, Q7ProductInfo_Switch::switchFields);
    if (const auto* v = dynamic_cast<const Q7ProductInfo_VADevice*>(&p))
        dumpTable(out, "", *v, Q7ProductInfo_VADevice::vaFields);
    dumpServiceLayout<Q7ZelboAdministrationLayout>(out, p);
    dumpServiceLayout<Q7ZelboMonitoringLayout>(out, p);
    dumpServiceLayout<Q7ZelboRecordingLayout>(out, p);
    dumpServiceLayout<Q7ZelboClientSupportLayout>(out, p);
    return out;
}

// With a = {x=1, y=2} and b = {y=3, z=4} the first loop adds x, which b lacks, and y, whose values
// differ; the second adds z. Shared columns need no second look.
std::set<std::string> differingColumns(const Columns& a, const Columns& b) {
    std::set<std::string> out;
    for (const auto& [k, v] : a) {
        const auto it = b.find(k);
        if (it == b.end() || it->second != v) out.insert(k);
    }
    for (const auto& [k, v] : b)
        if (!a.contains(k)) out.insert(k);
    return out;
}

std::unique_ptr<Q7ProductInfo> buildProduct(const BuildArguments& a) {
    const catalogue::Entry* entry = catalogue::findEntry(a.type, a.code);
    // No code is used by two product types, so a row needs no type: a code no entry of the
    // given type knows is looked up among the others.
    for (size_t i = 0; !entry && i < catalogue::entries().size(); ++i)
        if (catalogue::entries()[i].code == a.code) entry = &catalogue::entries()[i];
    if (!entry) return nullptr;
    // Each build uses the same name, so the name argument cannot make two products differ.
    const Q7String name(u"case");
    catalogue::Input input{1, a.oem, name};
    input.firmwareType = a.firmwareType;
    input.descriptor = a.descriptor;
    input.flag = a.flag;
    return std::unique_ptr<Q7ProductInfo>(entry->build(*entry, input));
}

// Returns two products in a fixed order: the one read from the archive, then the one read from the
// stream. The code must be one that buildProduct knows.
std::vector<std::unique_ptr<Q7ProductInfo>> reloadedProducts(const BuildArguments& arguments,
                                                             const std::function<void(Q7ProductInfo&)>& edit) {
    auto stored = buildProduct(arguments);
    // The edit has to come before both writes, since the archive and the stream are each made from
    // this one object.
    edit(*stored);
    std::vector<std::unique_ptr<Q7ProductInfo>> out;
    readArchive(archiveBytes([&](Q7Archive& a) { a.writeObject(1, *stored); }),
                [&](Q7Archive& a) { out.push_back(Q7ProductInfo::createFromArchive(a, 1)); });
    // A stream is read into an existing object, unlike the archive, which creates its own. This
    // product is built without the edit, so an edited value found in it afterwards came from the
    // stream.
    out.push_back(buildProduct(arguments));
    readStream(streamBytes(*stored), *out.back());
    return out;
}

std::vector<std::unique_ptr<Q7ProductInfo>> reloadedProducts(uint32_t code,
                                                             const std::function<void(Q7ProductInfo&)>& edit) {
    // The type stays at its default; codes of other product types are still found by the fallback
    // in buildProduct.
    BuildArguments arguments;
    arguments.code = code;
    return reloadedProducts(arguments, edit);
}

std::string classNameOf(const Q7Object& object) {
    const Q7String full = dynamicClassName(object);
    std::string name;
    for (char16_t c : full.str()) name.push_back(static_cast<char>(c));
    // "class Morv::Q7ProductInfo_AXIS" becomes "Q7ProductInfo_AXIS". A name without this prefix is
    // returned whole.
    const std::string prefix = "class Morv::";
    return name.starts_with(prefix) ? name.substr(prefix.size()) : name;
}

std::vector<CaseFailure> compareTranscription(const Sweep& sweep, const Transcription& transcribe, int& compared) {
    std::vector<CaseFailure> failures;
    // Reset here, so the caller's old value does not matter. An empty list in the sweep yields no
    // failures and a count of 0, which tells it apart from a sweep that matched. Two codes, three
    // OEMs, two firmware types and four descriptors count 48.
    compared = 0;
    for (uint32_t code : sweep.codes) {
        for (uint32_t oem : sweep.oems) {
            for (uint16_t fw : sweep.firmwareTypes) {
                for (const auto& d : sweep.descriptors) {
                    BuildArguments arguments;
                    arguments.code = code;
                    arguments.oem = oem;
                    arguments.firmwareType = fw;
                    arguments.descriptor = d;
                    const auto built = buildProduct(arguments);
                    ++compared;
                    // The transcription must use the same column names and value texts as
                    // dumpColumns, quotes and braces included, and leave out the version column
                    // dropped there.
                    const auto differ = differingColumns(dumpColumns(*built), transcribe(code, oem, fw, d));
                    if (differ.empty()) continue;
                    std::string what;
                    for (const auto& column : differ) what += " " + column;
                    // Of the descriptor, the message carries the second byte, printed as the kind.
                    failures.push_back({std::to_string(code) + " oem " + std::to_string(oem) + " fw " +
                                            std::to_string(fw) + " kind " + std::to_string(d[1]),
                                        "columns that differ:" + what});
                }
            }
        }
    }
    return failures;
}

std::string testDataPath(const std::string& relative) { return std::string(CATALOGUE_TEST_DATA) + "/" + relative; }

// A file that cannot be opened gives no lines and no error; runCaseTable turns that into a "no
// rows" failure.
std::vector<std::pair<int, std::string>> dataLines(const std::string& path) {
    std::vector<std::pair<int, std::string>> lines;
    std::ifstream in(path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before any line is skipped, so the numbers match the file as an editor shows it.
        ++number;
        // Cuts at the first '#' wherever it stands, even inside quotes, so a value in a data file
        // cannot contain one.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        lines.emplace_back(number, line);
    }
    return lines;
}

namespace {

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// For "  ab " the first kept position is 2 and the last is 3, which gives two characters. Text
// that is all blanks has no such positions and becomes empty.
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    const auto e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// An empty part between two separators is kept, but nothing is added after a final separator:
// "a,,b" has three parts and "a,b," has two.
std::vector<std::string> split(const std::string& s, char by) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, by)) out.push_back(trimmed(part));
    return out;
}

// "code oem fw descriptor flag"
std::optional<BuildArguments> argumentsOf(const std::string& s, std::string& error) {
    // "2:70 5 - 1,2,3,4,5 1" gives type 2, code 70, OEM 5, the default firmware type, a five-byte
    // descriptor and a true flag. A wrong number of words or bytes sets error; text that is not a
    // number makes std::stoul throw instead.
    const auto w = words(s);
    if (w.size() != 5) {
        error = "a product is: code oem fw descriptor flag";
        return std::nullopt;
    }
    BuildArguments a;
    // "type:code" for a product type other than the video servers'.
    if (const auto colon = w[0].find(':'); colon != std::string::npos) {
        a.type = static_cast<uint32_t>(std::stoul(w[0].substr(0, colon)));
        a.code = static_cast<uint32_t>(std::stoul(w[0].substr(colon + 1)));
    } else {
        a.code = static_cast<uint32_t>(std::stoul(w[0]));
    }
    a.oem = static_cast<uint32_t>(std::stoul(w[1]));
    if (w[2] != "-") a.firmwareType = static_cast<uint16_t>(std::stoul(w[2]));
    if (w[3] != "-") {
        const auto bytes = split(w[3], ',');
        if (bytes.size() != 5) {
            error = "a descriptor has five bytes";
            return std::nullopt;
        }
        CameraDescriptor d{};
        for (size_t i = 0; i < 5; ++i) d[i] = static_cast<uint8_t>(std::stoul(bytes[i]));
        a.descriptor = d;
    }
    // A dash leaves the optional unset, which is different from false. "1" is true and any other
    // word is false.
    if (w[4] != "-") a.flag = w[4] == "1";
    return a;
}

// The elements of "{a, b}" or a single value.
std::vector<std::string> elementsOf(const std::string& value) {
    // Makes "{1, 2}" and "1, 2" equal and turns a lone value into a list of one. "{}" yields no
    // elements. The split is at each comma, so elements that contain commas themselves come apart.
    std::string inner = trimmed(value);
    if (inner.size() >= 2 && inner.front() == '{' && inner.back() == '}') inner = inner.substr(1, inner.size() - 2);
    std::vector<std::string> out;
    for (const auto& e : split(inner, ','))
        if (!e.empty()) out.push_back(e);
    return out;
}

}  // namespace

std::vector<CaseFailure> runCaseTable(const std::string& path) {
    std::vector<CaseFailure> failures;
    const auto lines = dataLines(path);
    if (lines.empty()) failures.push_back({path, "no rows"});
    for (const auto& [number, line] : lines) {
        const std::string where = path + ":" + std::to_string(number);
        // Records the failure with its position and the row's text; the caller then moves on, so
        // one run reports every failing row.
        const auto fail = [&](const std::string& what) { failures.push_back({where, what + "  [" + line + "]"}); };
        const auto parts = split(line, '|');
        std::string error;
        // The word must stand at the very start of the line. Its four characters are cut off
        // below, before the first product's arguments are parsed.
        if (line.starts_with("diff")) {
            if (parts.size() != 3) {
                fail("diff rows have three parts");
                continue;
            }
            const auto a = argumentsOf(parts[0].substr(4), error);
            const auto b = argumentsOf(parts[1], error);
            // Both parses share one error text, so when both sides are malformed the message is
            // that of the second.
            if (!a || !b) {
                fail(error);
                continue;
            }
            const auto pa = buildProduct(*a);
            const auto pb = buildProduct(*b);
            if (!pa || !pb) {
                fail("no factory entry");
                continue;
            }
            auto differ = differingColumns(dumpColumns(*pa), dumpColumns(*pb));
            const auto listed = words(parts[2]);
            // As a set, the listed columns may come in any order and repeat. The comparison is
            // exact in both directions: an unexpected difference fails the row, and so does a
            // listed column that did not change.
            const std::set<std::string> want(listed.begin(), listed.end());
            if (differ != want) {
                std::string got;
                for (const auto& c : differ) got += " " + c;
                fail("columns that differ:" + got);
            }
            continue;
        }
        if (parts.size() != 2) {
            fail("rows are: product | column op value");
            continue;
        }
        const auto a = argumentsOf(parts[0], error);
        if (!a) {
            fail(error);
            continue;
        }
        const auto product = buildProduct(*a);
        if (!product) {
            fail("no factory entry");
            continue;
        }
        const Columns columns = dumpColumns(*product);
        const auto check = words(parts[1]);
        // Three words is a minimum, since a value such as {1, 2} contains spaces.
        if (check.size() < 3) {
            fail("a check is: column op value");
            continue;
        }
        const auto it = columns.find(check[0]);
        if (it == columns.end()) {
            fail("no column " + check[0]);
            continue;
        }
        const std::string value = trimmed(parts[1].substr(parts[1].find(check[1]) + check[1].size()));
        const std::string& have = it->second;
        if (check[1] == "=") {
            // Compares the dumped text literally, so a row has to quote strings and write sets in
            // the dump's own spacing and order.
            if (have != value) fail(check[0] + " is " + have);
        } else if (check[1] == "has" || check[1] == "lacks") {
            const auto held = elementsOf(have);
            for (const auto& e : elementsOf(value)) {
                // Each listed element is judged alone and elements not listed are ignored. Against
                // "{1, 2, 3}", "has {1, 3}" passes and "lacks {3, 4}" fails once, for 3.
                const bool present = std::find(held.begin(), held.end(), e) != held.end();
                if (present != (check[1] == "has")) fail(check[0] + " is " + have);
            }
        } else {
            fail("unknown op " + check[1]);
        }
    }
    return failures;
}

namespace {

// std::getline yields no field after a final tab, so rows with empty last columns come out short.
// Padding to seven keeps the fixed indexes used by codeTable in range.
std::vector<std::string> tabFields(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) out.push_back(field);
    while (out.size() < 7) out.emplace_back();
    return out;
}

}  // namespace

std::vector<CodeRow> codeTable() {
    std::vector<CodeRow> rows;
    std::ifstream in(testDataPath("data/product-codes.tsv"));
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // The first line is the header: skipped, but counted, so a row's line number is its
        // position in the file.
        if (++number == 1) continue;
        const auto f = tabFields(line);
        // Each line after the header must start with a number, as std::stoul throws otherwise. The
        // map is left empty here and filled from the fifth field below.
        CodeRow row{number, static_cast<uint32_t>(std::stoul(f[0])), f[1], f[2], f[3], {}, f[5]};
        std::istringstream fixed(f[4]);
        // "a=1;b=2" gives a → 1 and b → 2. Pieces without '=' are skipped, blanks are kept, and a
        // repeated name keeps its last value.
        for (std::string pair; std::getline(fixed, pair, ';');)
            if (const auto eq = pair.find('='); eq != std::string::npos) row.fixed[pair.substr(0, eq)] = pair.substr(eq + 1);
        rows.push_back(row);
    }
    return rows;
}

// These strings must match the table's shape column and do not always follow the enumerator, as
// with OemFwNameDescriptor. With no default label, compilers can warn when a new shape is not
// handled; such a value returns "?".
const char* shapeName(catalogue::Shape shape) {
    using S = catalogue::Shape;
    switch (shape) {
    case S::Category: return "category";
    case S::CategoryFw: return "category_fw";
    case S::CategoryCamera: return "category_camera";
    case S::OemName: return "oem_name";
    case S::OemNameFlag: return "oem_name_flag";
    case S::OemNameOptions: return "oem_name_options";
    case S::OemFwName: return "oem_fw_name";
    case S::OemFwNameFlag: return "oem_fw_name_flag";
    case S::OemFwNameDescriptor: return "oem_fw_name_ipmode";
    case S::Camera: return "camera";
    case S::CameraResolutions: return "camera_resolutions";
    case S::Name: return "name";
    case S::Onvif: return "onvif";
    case S::Service: return "service";
    case S::Written: return "written";
    case S::OemNamePanel: return "oem_name_panel";
    }
    return "?";
}

void clearCompatibility(Q7ProductInfo_IpCamera& camera, std::initializer_list<int32_t> keys) {
    // A reference, so the camera's own default record is changed. It must be cleared before the
    // loop, because the keyed records are copied from it; its other fields stay and are copied
    // too.
    auto& caps = camera.encodingPerformanceCaps;
    caps.compatibleType = 0;
    caps.compatibleFrom.clear();
    caps.compatibleTo.clear();
    camera.encodingPerformanceCapsMap.clear();
    for (int32_t key : keys) camera.encodingPerformanceCapsMap[key] = caps;
}

std::string entryZeroMismatch(const Q7ProductInfo& product, const EntryZeroStamp& stamp) {
    const auto* camera = dynamic_cast<const Q7ProductInfo_IpCamera*>(&product);
    if (!camera) return "not a camera";
    // Uses find because the camera is const, and because operator[] would create the missing entry
    // this check wants to report.
    const auto entry = camera->encodingPerformanceCapsMap.find(0);
    if (entry == camera->encodingPerformanceCapsMap.end()) return "no key 0";
    std::string mismatch;
    // Mismatches are gathered, not returned one by one, so a single failure names all that differ.
    // For the default record just the type is compared, not its two sets.
    if (entry->second.compatibleType != stamp.entryType) mismatch += " entry type";
    if (entry->second.compatibleFrom != stamp.entryFrom) mismatch += " entry from";
    if (entry->second.compatibleTo != stamp.entryTo) mismatch += " entry to";
    if (camera->encodingPerformanceCaps.compatibleType != stamp.defaultType) mismatch += " default type";
    return mismatch;
}

}  // namespace Morv::testing
