// List members in a level's fields table. A row made by auditList stores a vector of 32-bit
// codes (an INT32 array item), of flags (a BOOL array item, one byte each) or of objects such
// as texts and GUIDs (the archive's object list); an empty list writes nothing, and an absent item reads back as an
// empty list. In the stream each list is a 32-bit count followed by its elements.
//
// The record engine walks a fields table with unqualified calls, so the overloads below,
// found through the row's type, serve these rows beside the engine's own.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "Q7Foundation/Q7Archive.h"
#include "Q7Foundation/Q7ArchiveLists.h"
#include "Q7Foundation/Q7Record.h"
#include "Q7Foundation/Q7Stream.h"
#include "Q7Foundation/Q7String.h"
#include "Q7Foundation/Q7Vectors.h"

namespace Morv {

template <typename Class, typename Element>
struct AuditLogListField {
    std::vector<Element> Class::*member;
    uint8_t key;
};

template <typename Class, typename Element>
constexpr AuditLogListField<Class, Element> auditList(std::vector<Element> Class::*member, uint8_t key) {
    static_assert(std::is_same_v<Element, int32_t> || std::is_same_v<Element, bool> ||
                      std::is_base_of_v<Q7Object, Element>,
                  "an audit list holds 32-bit codes, flags or objects");
    return {member, key};
}

template <typename O, typename C, typename E>
void archiveField(Q7Archive& archive, const O& object, const AuditLogListField<C, E>& f) {
    const std::vector<E>& list = static_cast<const C&>(object).*f.member;
    if constexpr (std::is_same_v<E, int32_t>) archiveInt32Vector(f.key, list, archive);
    else if constexpr (std::is_same_v<E, bool>) archiveBitVector(f.key, list, archive);
    else if (!list.empty()) archive.writeObjects(f.key, list.begin(), list.end(), static_cast<uint32_t>(list.size()));
}

template <typename O, typename C, typename E>
void unarchiveField(Q7Archive& archive, O& object, const AuditLogListField<C, E>& f) {
    std::vector<E>& list = static_cast<C&>(object).*f.member;
    if constexpr (std::is_same_v<E, int32_t>) unarchiveInt32Vector(f.key, list, archive);
    else if constexpr (std::is_same_v<E, bool>) unarchiveBitVector(f.key, list, archive);
    else {
        // A damaged count is refused before the list is sized by it.
        if (archive.itemInfo(f.key)) record::readListCount(archive, f.key);
        archive.readVector(f.key, list);
    }
}

template <typename O, typename C, typename E>
void writeField(Q7Stream& stream, const O& object, const AuditLogListField<C, E>& f) {
    const std::vector<E>& list = static_cast<const C&>(object).*f.member;
    if constexpr (std::is_same_v<E, int32_t>) {
        stream.writeInt32(static_cast<int32_t>(list.size()));
        stream.writeInt32Array(list.data(), static_cast<uint32_t>(list.size()));
    } else if constexpr (std::is_same_v<E, bool>) {
        writeBitVector(list, stream);
    } else {
        Q7Stream::writeObjects(stream, list);
    }
}

template <typename O, typename C, typename E>
void readField(Q7Stream& stream, O& object, const AuditLogListField<C, E>& f) {
    std::vector<E>& list = static_cast<C&>(object).*f.member;
    if constexpr (std::is_same_v<E, int32_t>) {
        // A count the rest of the stream cannot hold is refused before anything is sized.
        std::vector<int32_t> codes(record::readStreamCount(stream, 4, u"AuditLog::readList"));
        if (!codes.empty()) stream.readInt32Array(codes.data(), static_cast<uint32_t>(codes.size()));
        list = std::move(codes);
    } else if constexpr (std::is_same_v<E, bool>) {
        readBitVector(list, stream);
    } else {
        Q7Stream::readObjects(&stream, list);
    }
}

}  // namespace Morv
