#include "admin/ServiceOsdWatermark.h"

namespace Morv {

DulvOsdWatermark::~DulvOsdWatermark() = default;

Q7Object* DulvOsdWatermark::clone() const {
    return new DulvOsdWatermark(*this);
}

bool DulvOsdWatermark::equals(const DulvOsdWatermark& other) const {
    return kind == other.kind && integer2 == other.integer2 && real2 == other.real2 && real1 == other.real1 &&
           option == other.option && integer1 == other.integer1 && colour2 == other.colour2 &&
           colour1 == other.colour1 && text == other.text;
}

ServiceOsdWatermark::~ServiceOsdWatermark() = default;

Q7Object* ServiceOsdWatermark::clone() const {
    return new ServiceOsdWatermark(*this);
}

void ServiceOsdWatermark::archive(Q7Archive& archive) const {
    const bool options[] = {option1, option2, option3};
    for (uint8_t key = 1; key <= 3; ++key)
        if (options[key - 1]) archive.write<bool>(key, true);
    if (!text.isEmpty()) archive.writeObject(16, text);
    archive.writeObject(17, watermark);
}

void ServiceOsdWatermark::unarchive(Q7Archive& archive) {
    bool* options[] = {&option1, &option2, &option3};
    for (uint8_t key = 1; key <= 3; ++key) {
        bool value = false;
        *options[key - 1] = archive.read<bool>(key, value) && value;
    }
    if (!archive.readObject(16, text)) text.clear();
    archive.readObject(17, watermark);
}

void ServiceOsdWatermark::write(Q7Stream& stream) const {
    record::writeScalar(stream, option1);
    record::writeScalar(stream, option2);
    record::writeScalar(stream, option3);
    text.write(stream);
    watermark.write(stream);
}

void ServiceOsdWatermark::read(Q7Stream& stream) {
    option1 = record::readScalar<bool>(stream);
    option2 = record::readScalar<bool>(stream);
    option3 = record::readScalar<bool>(stream);
    text.read(stream);
    watermark.read(stream);
}

bool ServiceOsdWatermark::equals(const ServiceOsdWatermark& other) const {
    return option1 == other.option1 && option2 == other.option2 && option3 == other.option3 &&
           text == other.text && watermark.equals(other.watermark);
}

}  // namespace Morv
