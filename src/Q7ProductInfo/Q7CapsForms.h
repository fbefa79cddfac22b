// Definitions of the operations of capability records whose forms are their field tables.
#pragma once

#include "Q7Foundation/Q7RecordMoreRules.h"

// The records whose forms are their tables alone.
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

