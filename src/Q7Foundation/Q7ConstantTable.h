// Tables of start-up constants built from plain arrays of literals: each row becomes one record
// before the entry point, and the records are destroyed at exit. Long lists stay literal data,
// one row per line, and the code that builds them is one loop, whatever the length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Q7Foundation/Q7String.h"

namespace Morv {

template <typename Record>
class Q7ConstantTable {
public:
    template <typename Row, size_t N>
    explicit Q7ConstantTable(const Row (&rows)[N]) {
        m_records.reserve(N);
        for (const Row& row : rows) m_records.emplace_back(row);
    }
    Q7ConstantTable(const Q7ConstantTable&) = delete;
    Q7ConstantTable& operator=(const Q7ConstantTable&) = delete;

    size_t size() const { return m_records.size(); }
    const Record& operator[](size_t index) const { return m_records[index]; }
    typename std::vector<Record>::const_iterator begin() const { return m_records.begin(); }
    typename std::vector<Record>::const_iterator end() const { return m_records.end(); }

private:
    std::vector<Record> m_records;
};

// A string constant per row.
using Q7StringConstants = Q7ConstantTable<Q7String>;

// A command record: a name and a signed 32-bit number carried unchanged.
struct Q7CommandRow {
    const char16_t* name;
    int32_t number;
};

struct Q7CommandRecord {
    explicit Q7CommandRecord(const Q7CommandRow& row) : name(row.name), number(row.number) {}
    Q7String name;
    int32_t number;
};

}  // namespace Morv
