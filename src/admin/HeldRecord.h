// Settings kept per kind as VariableType values: the value holds the binary archive of the
// kind's record at item 1, and the record is decoded from it whenever it is needed.
#pragma once

#include <memory>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7VariableType.h"
#include "admin/PasswordString.h"

namespace Morv {

// A new T read from the value: a default T when the value is empty or holds no item 1, and a
// fresh default T, without an error, when reading the stored record fails part way. Bytes
// that are not an archive at all are the archive's exception to the caller, and so is a
// password the record holds that cannot be enciphered now (PasswordCipherException): the
// record is not damaged, and a default in its place would be saved over it.
template <typename T>
std::shared_ptr<T> decodeHeldRecord(const VariableType& value) {
    auto record = std::make_shared<T>();
    if (value.size() == 0) return record;
    Q7MemoryStream stream;
    stream.initWithBuffer(const_cast<uint8_t*>(value.bytes()), value.size(), value.size());
    Q7Archive archive;
    archive.open(stream, false);
    try {
        archive.readObject(1, *record);
    } catch (const PasswordCipherException&) {
        throw;
    } catch (...) {
        return std::make_shared<T>();
    }
    return record;
}

// One row of a kind table: the kind and how a record of its class is decoded, as a Base.
template <typename Base>
struct HeldKind {
    using Decode = std::shared_ptr<Base> (*)(const VariableType&);
    uint32_t kind;
    Decode decode;
};

template <typename T, typename Base = Q7Object>
std::shared_ptr<Base> decodeHeldAs(const VariableType& value) {
    return decodeHeldRecord<T>(value);
}

// The decoder of the kind's row; nullptr for kinds the table does not list.
template <typename Base, size_t N>
typename HeldKind<Base>::Decode decoderOf(const HeldKind<Base> (&table)[N], uint32_t kind) {
    for (const HeldKind<Base>& row : table)
        if (row.kind == kind) return row.decode;
    return nullptr;
}

}  // namespace Morv
