// The common shape of the small settings records whose forms are their field table: a clone
// that copies every field and, for those that are compared, equals and its negation over the
// whole table.
#pragma once

#include "Q7Foundation/Q7RecordMoreRules.h"

namespace Morv {

template <typename Derived, typename Base = Q7Object>
class ClonedRecord : public record::RecordOf<Derived, Base> {
public:
    using record::RecordOf<Derived, Base>::RecordOf;

    Q7Object* clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
};

template <typename Derived, typename Base = Q7Object>
class ComparedRecord : public ClonedRecord<Derived, Base> {
public:
    using ClonedRecord<Derived, Base>::ClonedRecord;

    // Every field of the table.
    virtual bool equals(const Derived& other) const { return this->sameFields(other); }
    virtual bool notEquals(const Derived& other) const { return !equals(other); }
};

}  // namespace Morv
