// The program's embedded resources: the resource compiler step (wsi-rc, CMake function
// wsi_add_resources) turns a resource script into a source file whose static object hands
// them to the program's module at start-up.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wsi {

struct EmbeddedResource {
    // Type and name: an ordinal when the text is null, else an upper-cased name.
    uint16_t typeOrdinal;
    const char16_t* typeName;
    uint16_t nameOrdinal;
    const char16_t* name;
    const unsigned char* data;
    size_t size;
};

// Adds resources to the program's own module (the executable).
struct ResourceRegistration {
    ResourceRegistration(const EmbeddedResource* resources, size_t count);
};

}  // namespace wsi
