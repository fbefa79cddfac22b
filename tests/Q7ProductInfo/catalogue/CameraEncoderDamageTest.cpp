// Damaged stored products of the encoder and camera families, of the network recorders (the
// deepest sub-family, a vehicle series, group B) and of the gateway: cut at every
// item, every item given another type, every count made larger than the data, and the stream
// cut at every byte or overwritten. Each read ends in a product or the library's exception,
// never in a crash, another exception or a large allocation.
#include <gtest/gtest.h>

#include "AllocationGuard.h"
#include "CatalogueTestKit.h"
#include "RecordTestSupport.h"

namespace Morv {
namespace {

using namespace Morv::testing;
using Type = Q7Archive::Type;

// Models of every record layout of these files: an encoder, keyed encoder records, a sub-family,
// analytics with a resolution list; recorders with fix-ups, vehicle records and the gateway;
// fisheye and wide-format cameras, an analytics model of a family derived from 490000, four keyed
// records with stream counts, a PTZ camera of 230000 and a licence-plate camera; camera families
// read back by model code; derived camera families (an analytics sub-family, keyed-record and
// resolution fix-ups, an OEM and analytics fix-up, a three-level sub-family chain).
constexpr uint32_t kCodes[] = {370101, 2610002, 320023, 420004, 850001, 242201, 2381006, 441002, 3090001, 2383001,
                               2030001, 2280002, 541002, 2960001, 230003, 2600001, 180020, 600024,
                               761001, 570001, 300003, 393001, 392001};

std::unique_ptr<Q7ProductInfo> fromFactory(uint32_t code) {
    BuildArguments arguments;
    arguments.code = code;
    return buildProduct(arguments);
}

// Where each item's header lies: items are laid out one after another, a group's members
// right after its header.
struct ItemAt {
    size_t position;
    uint8_t type;
    uint32_t size;
};
std::vector<ItemAt> itemsOf(const Bytes& bytes) {
    std::vector<ItemAt> items;
    size_t at = Q7Archive::headerSize;
    while (at + Q7Archive::itemHeaderSize <= bytes.size()) {
        const uint8_t type = bytes[at + 1];
        uint32_t size = 0;
        for (int b = 0; b < 4; ++b) size |= uint32_t(bytes[at + 6 + b]) << (8 * b);
        items.push_back({at, type, size});
        at += Q7Archive::itemHeaderSize + (type == Type::PATH ? 0 : size);
    }
    return items;
}

struct Outcome {
    int products = 0;
    int failures = 0;
};

// Reads one damaged form; anything but a product or the library's exception is a fault.
void readDamaged(const std::function<void()>& read, Outcome& outcome, const std::string& what) {
    try {
        const LargeAllocationGuard guard;
        read();
        ++outcome.products;
    } catch (const Q7Exception&) {
        ++outcome.failures;
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": " << e.what();
    }
}

void readArchiveBytes(const Bytes& bytes) {
    readArchive(bytes, [](Q7Archive& a) {
        if (auto p = Q7ProductInfo::createFromArchive(a, 1)) archiveBytes([&](Q7Archive& w) { w.writeObject(1, *p); });
    });
}

TEST(CameraEncoderDamageTest, DamagedArchivesGiveAProductOrTheLibrarysException) {
    for (uint32_t code : kCodes) {
        const auto product = fromFactory(code);
        const Bytes good = archiveBytes([&](Q7Archive& a) { a.writeObject(1, *product); });
        const auto items = itemsOf(good);
        ASSERT_GT(items.size(), 100u) << code;
        Outcome outcome;
        const std::string where = std::to_string(code);
        for (const ItemAt& item : items) {
            // Cut at the item.
            const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(item.position));
            readDamaged([&] { readArchiveBytes(cut); }, outcome, where + " cut");
            // Another type: a group becomes a number, a number a group or a number of
            // another width.
            for (uint8_t type : {Type::PATH, Type::UINT32, Type::UINT8}) {
                if (type == item.type || (item.type == Type::PATH && type == Type::UINT8)) continue;
                Bytes bytes = good;
                bytes[item.position + 1] = type;
                readDamaged([&] { readArchiveBytes(bytes); }, outcome, where + " type");
            }
            // A count larger than the data: every 16- and 32-bit number at its largest.
            if (item.type == Type::UINT32 || item.type == Type::UINT16 || item.type == Type::INT32) {
                Bytes bytes = good;
                const size_t data = item.position + Q7Archive::itemHeaderSize;
                for (size_t b = 0; b < item.size && data + b < bytes.size(); ++b) bytes[data + b] = 0xFF;
                readDamaged([&] { readArchiveBytes(bytes); }, outcome, where + " count");
            }
        }
        EXPECT_GT(outcome.failures, 0) << code;
        EXPECT_GT(outcome.products, 0) << code;
        // The undamaged archive still reads as its class.
        std::unique_ptr<Q7ProductInfo> back;
        readArchive(good, [&](Q7Archive& a) { back = Q7ProductInfo::createFromArchive(a, 1); });
        EXPECT_EQ(classNameOf(*back), "Q7ProductInfo_Model" + where);
    }
}

TEST(CameraEncoderDamageTest, DamagedStreamsGiveAProductOrTheLibrarysException) {
    for (uint32_t code : kCodes) {
        const auto product = fromFactory(code);
        const Bytes good = streamBytes(*product);
        Outcome outcome;
        const std::string where = std::to_string(code);
        const auto readInto = [&](const Bytes& bytes) {
            auto fresh = fromFactory(code);
            readStream(bytes, *fresh);
        };
        for (size_t cut = 0; cut < good.size(); ++cut) {
            const Bytes bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
            readDamaged([&] { readInto(bytes); }, outcome, where + " cut");
        }
        // Four bytes of 0xFF at every place: any count there becomes the largest.
        for (size_t at = 0; at + 4 <= good.size(); ++at) {
            Bytes bytes = good;
            for (size_t b = 0; b < 4; ++b) bytes[at + b] = 0xFF;
            readDamaged([&] { readInto(bytes); }, outcome, where + " count");
        }
        EXPECT_GT(outcome.failures, 0) << code;
    }
}

}  // namespace
}  // namespace Morv
