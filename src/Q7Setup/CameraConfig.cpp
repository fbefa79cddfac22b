#include "Q7Setup/CameraConfig.h"

#include <algorithm>

namespace Morv {

void CameraConfigPtz::archive(Q7Archive& archive) const {
    record::archiveFields(archive, *this, fields);
}

void CameraConfigPtz::unarchive(Q7Archive& archive) {
    // The port object, or else the five bytes of the flat form; the TCP port has no byte.
    if (!record::unarchiveField(archive, *this, port))
        record::unarchiveFieldsWhere(archive, *this, fields, [](uint8_t key) { return key >= 3 && key <= 7; });

    // The assignments, or else as many as both flat columns give; only the product and the id
    // of each come from them.
    if (!setup::unarchiveField(archive, *this, items)) {
        std::vector<uint16_t> ids, products;
        setup::readColumn(archive, itemIds, ids);
        setup::readColumn(archive, itemProducts, products);
        PtzItem.resize(std::min(ids.size(), products.size()));
        for (size_t i = 0; i < PtzItem.size(); ++i) {
            PtzItem[i].Id = ids[i];
            PtzItem[i].Product = products[i];
        }
    }

    // The products, or else one more product for each name and id of the flat form, taken only
    // when both columns hold the same number of them.
    if (!setup::unarchiveField(archive, *this, products)) {
        std::vector<Q7String> names;
        std::vector<uint16_t> ids;
        if (!setup::readColumn(archive, productNames, names) || !setup::readColumn(archive, productIds, ids)) return;
        if (names.empty() || names.size() != ids.size()) return;
        for (size_t i = 0; i < ids.size(); ++i) {
            ModelInfo product;
            product.Id = ids[i];
            product.Name = names[i];
            SupportedPtzProduct.push_back(std::move(product));
        }
    }
}

const std::array<setup::SubRecord<CameraConfig>, 3> CameraConfig::subRecords{{
    {2, u"Ptz", [](CameraConfig& r) -> Q7Object& { return r.Ptz; }},
    {3, u"HardwareSettings", [](CameraConfig& r) -> Q7Object& { return r.HardwareSettings; }},
    {4, u"General", [](CameraConfig& r) -> Q7Object& { return r.General; }},
}};

void CameraConfig::archive(Q7Archive& archive) const {
    setup::archiveSelective<CameraConfig>(archive, *this, subRecords);
}

void CameraConfig::unarchive(Q7Archive& archive) {
    setup::unarchiveSelective<CameraConfig>(archive, *this, subRecords);
}

}  // namespace Morv
