// The small record both archive benchmarks measure: a few ints, a text and a double.
#pragma once

#include "Q7Foundation/Q7Archive.h"

namespace bench_records {

struct Small : Morv::Q7Object {
    int32_t id = 0;
    int32_t channel = 0;
    uint32_t flags = 0;
    Morv::Q7String name;
    double value = 0;

    void archive(Morv::Q7Archive& a) const override {
        a.write(1, id, u"Id");
        a.write(2, channel, u"Channel");
        a.write(3, flags, u"Flags");
        a.writeObject(4, name, u"Name");
        a.write(5, value, u"Value");
    }
    void unarchive(Morv::Q7Archive& a) override {
        a.read(1, id);
        a.read(2, channel);
        a.read(3, flags);
        a.readObject(4, name);
        a.read(5, value);
    }
};

}  // namespace bench_records
