// Any Q7Object held as a value: the complete keyed binary archive of the object, in an
// immutable buffer that copies share. The object may hold a secret: every buffer that held its
// bytes is wiped before it is freed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Q7Foundation/Q7Object.h"
#include "Q7Foundation/Q7WipedMemory.h"

namespace Morv {

class VariableType : public Q7Object {
public:
    VariableType() = default;
    explicit VariableType(const Q7Object& object);
    VariableType(const VariableType& other) = default;
    VariableType& operator=(const VariableType& other) = default;
    ~VariableType() override;

    // A value holding nothing.
    static const VariableType& nullValue();

    void setObject(const Q7Object& object);
    // True for an empty value (the object is not touched) and after a read; false when the
    // stored bytes cannot be read.
    bool getObject(Q7Object& object) const;

    bool operator==(const VariableType& other) const;
    bool operator!=(const VariableType& other) const { return !(*this == other); }

    Q7Object* clone() const override;
    void archive(Q7Archive& archive) const override;
    void unarchive(Q7Archive& archive) override;
    void write(Q7Stream& stream) const override;
    void read(Q7Stream& stream) override;

    // The least a value takes in a stream: its byte count.
    static constexpr uint32_t streamSize = 4;

    uint32_t size() const { return m_size; }
    const uint8_t* bytes() const { return m_bytes ? m_bytes->data() : nullptr; }

private:
    using Bytes = std::vector<uint8_t, WipingAllocator<uint8_t>>;
    std::shared_ptr<const Bytes> m_bytes;
    uint32_t m_size = 0;
};

}  // namespace Morv
