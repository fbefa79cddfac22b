// The operations of capability records whose forms are their field tables: their declarations
// (in the class) and their definitions (in the library's sources).
#pragma once

#include "Q7Foundation/Q7RecordMoreRules.h"

// Declared in the class: copies, the four forms and equality over the table.
#define Q7_CAPS_OPERATIONS(Class)                         \
    Class(const Class& other) = default;                  \
    Class& operator=(const Class& other) = default;       \
    ~Class() override;                                    \
    void archive(Q7Archive& archive) const override;      \
    void unarchive(Q7Archive& archive) override;          \
    void write(Q7Stream& stream) const override;          \
    void read(Q7Stream& stream) override;                 \
    bool operator==(const Class& other) const { return record::equalFields(*this, other, fields); }

// Defined in the sources. The records whose forms are their tables alone.
#define Q7_TABLE_STREAM(Class)                                                                      \
    void Class::write(Q7Stream& stream) const { record::writeFields(stream, *this, fields); }      \
    void Class::read(Q7Stream& stream) { record::readFields(stream, *this, fields); }

// Class is the class's own name, not an alias of it.
#define Q7_TABLE_FORMS(Class)  \
    Class::~Class() = default; \
    Q7_TABLE_STREAM(Class)

#define Q7_TABLE_ARCHIVE(Class)                                                                     \
    void Class::archive(Q7Archive& archive) const { record::archiveFields(archive, *this, fields); } \
    void Class::unarchive(Q7Archive& archive) { record::unarchiveFields(archive, *this, fields); }

