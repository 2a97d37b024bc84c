// Fuzzes reading a PNG (textures and UI sprites): an image of the stated size or an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gfx/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto image = sq::DecodePng(data, size, &error);
    if (!image) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (image->empty() || image->pixels.size() != size_t(image->width) * size_t(image->height) * 4) __builtin_trap();
    return 0;
}
