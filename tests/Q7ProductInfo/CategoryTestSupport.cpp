// The shared bodies of the category test helpers.
#include "CategoryTestSupport.h"

namespace Morv::testing {

// Lays out the binary, XML and stream forms from the item list, compares the product's own output
// with each, then loads the laid-out forms rather than that output. A mistake shared by a writer
// and its reader therefore cannot cancel out. Each load goes into a new product from make, so
// nothing carries over from the load before it. sameProducts is a comparison that can serve as
// same.
void expectProductFormsOf(const Q7ProductInfo& info, const std::vector<CapsItem>& items,
                          const std::function<std::unique_ptr<Q7ProductInfo>()>& make,
                          const std::function<bool(const Q7ProductInfo&, const Q7ProductInfo&)>& same,
                          const Q7ProductInfo* loaded, const LayoutTail& tail) {
    const Q7ProductInfo& want = loaded ? *loaded : info;
    const Bytes binary = archiveBytes([&](Q7Archive& a) { archiveLayout(a, info, items, tail); });
    EXPECT_EQ(hex(archiveBytes([&](Q7Archive& a) { info.archive(a); })), hex(binary)) << "binary archive";
    const std::string xml = writeXml([&](Q7XmlArchive& a) { archiveLayout(a, info, items, tail); });
    EXPECT_EQ(writeXml([&](Q7XmlArchive& a) { info.archive(a); }), xml) << "XML text";
    const Bytes stream = streamLayout(info, items, tail);
    EXPECT_EQ(hex(streamBytes(info)), hex(stream)) << "stream";
    {
        const auto back = make();
        readArchive(binary, [&](Q7Archive& a) { back->unarchive(a); });
        EXPECT_TRUE(same(*back, want)) << "read from the binary archive";
    }
    {
        const auto back = make();
        readXml(xml, [&](Q7Archive& a) { back->unarchive(a); });
        EXPECT_TRUE(same(*back, want)) << "read from the XML text";
    }
    {
        const auto back = make();
        readExactStream(stream, *back);
        EXPECT_TRUE(same(*back, want)) << "read from the stream";
    }
}

bool sameProducts(const Q7ProductInfo& a, const Q7ProductInfo& b) {
    // Evaluation stops at the first difference, so the archives are built only for products whose
    // types and streams already agree.
    return a.type == b.type && streamBytes(a) == streamBytes(b) &&
           archiveBytes([&](Q7Archive& x) { a.archive(x); }) == archiveBytes([&](Q7Archive& x) { b.archive(x); });
}

}  // namespace Morv::testing
