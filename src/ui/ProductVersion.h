// The version, product line, build and build date compiled into the program for the
// installed product type, with their display text and a numeric version.
#pragma once

#include <cstdint>

#include "Q7Foundation/Q7Singleton.h"
#include "Q7Foundation/Q7String.h"
#include "ui/ProductIdentity.h"

namespace Morv {

// The product line codes.
extern const Q7ConstString productLineCodeQWB;
extern const Q7ConstString productLineCodeQWR;
extern const Q7ConstString productLineCodeQWX;

// A plain value, built where it is needed.
struct ProductVersion {
    // Starts with empty texts and takes the identity's product.
    explicit ProductVersion(const ProductIdentity& identity);

    // Stores the three values and fills the texts and the number from the product type's row.
    void setProduct(int32_t oemCode, uint32_t productType, uint32_t certFlags);

    // Version, line code and build (together, without a blank) and date: "5.1.4 QWX5132 20260901".
    Q7String displayString() const;

    int32_t oemCode = 0;
    uint32_t productType = 0;
    uint32_t certFlags = 0;
    // High half: the first two digits of the version without its dots; low half: the third.
    uint64_t versionNumber = 0;
    Q7String version;
    Q7String lineCode;
    Q7String build;
    Q7String date;  // yyyymmdd
    Q7String displayText;
};

// The dotted version as a number: exactly three digits must remain without the dots, the
// first two become the high half and the third the low half; anything else gives 0.
uint64_t versionNumberOf(const Q7String& text);

}  // namespace Morv
