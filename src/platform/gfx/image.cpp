// PNG read and write through stb; the only translation unit that defines the stb image implementations.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "platform/gfx/image.h"

#include <cstdint>
#include <cstring>
#include <string>

#include <stb_image.h>
#include <stb_image_write.h>

namespace sq {

// No range check and no gamma conversion: x and y must lie inside the picture, and a byte of 51
// becomes 0.2.
Rgba Image::ColorAt(int x, int y) const {
    const uint8_t* p = At(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Swaps each row with its mirror through a buffer of one row. An odd height leaves the middle row
// in place: with 5 rows, 0 and 4 swap, then 1 and 3, and row 2 stays.
void Image::FlipRows() {
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = &pixels[size_t(y) * row];
        uint8_t* b = &pixels[size_t(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

std::optional<Image> DecodePng(const uint8_t* data, size_t size, std::string* error) {
    int w = 0, h = 0, n = 0;
    if (size == 0 || !data) {
        if (error) *error = "empty file, not a PNG";
        return std::nullopt;
    }
    // Sizes are checked before decoding, since the decoder allocates what a damaged header or chunk asks for,
    // gigabytes included: every chunk must fit in the file, and the file must reach its end chunk.
    constexpr int kMaxSide = 8192;
    // The stb calls below take the length as an int, so a larger size would not survive the cast.
    if (size > size_t(INT32_MAX)) {
        if (error) *error = "file too large for a PNG";
        return std::nullopt;
    }
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Bytes without the signature skip the chunk walk and get their error from the stb load
    // further down.
    if (size >= 8 && std::memcmp(data, kSignature, 8) == 0) {
        size_t pos = 8;
        bool ended = false;
        // Twelve bytes are the smallest chunk: length, type and checksum at 4 each, with no data.
        // The condition also keeps size - pos - 12 below from wrapping under zero.
        while (!ended && pos + 12 <= size) {
            const uint32_t length = uint32_t(data[pos]) << 24 | uint32_t(data[pos + 1]) << 16 |
                                    uint32_t(data[pos + 2]) << 8 | uint32_t(data[pos + 3]);
            const std::string type(reinterpret_cast<const char*>(data + pos + 4), 4);
            // Compares with what is left instead of adding length to pos, a sum that could
            // overflow where size_t has 32 bits.
            if (length > size - pos - 12) {
                if (error)
                    *error = "truncated or damaged PNG: chunk \"" + type + "\" at byte " + std::to_string(pos) +
                             " needs " + std::to_string(length) + " bytes, " + std::to_string(size - pos - 12) +
                             " are left";
                return std::nullopt;
            }
            ended = type == "IEND";
            // The first chunk, a 13-byte IHDR at 8, moves pos to 8 + 12 + 13 = 33.
            pos += 12 + length;
        }
        if (!ended) {
            if (error) *error = "truncated PNG: the file ends after " + std::to_string(size) + " bytes, before its end chunk";
            return std::nullopt;
        }
    }
    // Reads only the header, before any pixel memory is asked for. If even that fails, the full
    // load below fails too and supplies the reason. A side of exactly 8192 passes.
    if (stbi_info_from_memory(data, int(size), &w, &h, &n) && (w > kMaxSide || h > kMaxSide)) {
        if (error)
            *error = std::to_string(w) + " x " + std::to_string(h) + " pixels, more than the " +
                     std::to_string(kMaxSide) + " a side that a picture may have";
        return std::nullopt;
    }
    // The final 4 asks for RGBA whatever the file holds; n receives the file's own channel count
    // and is not used. The result therefore has w * h * 4 bytes, the size Image allocates.
    uint8_t* p = stbi_load_from_memory(data, int(size), &w, &h, &n, 4);
    if (!p) {
        if (error) *error = std::string("not a readable PNG (") + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    Image img(w, h);
    std::memcpy(img.pixels.data(), p, img.pixels.size());
    stbi_image_free(p);
    return img;
}

std::optional<Image> LoadPng(const std::filesystem::path& path, std::string* error) {
    FILE* f = std::fopen(path.string().c_str(), "rb");
    if (!f) {
        if (error) *error = path.string() + ": cannot open (" + std::strerror(errno) + ")";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + got);
    std::fclose(f);
    // DecodePng knows no path, so its reason is collected here and the path put in front. The
    // caller's error stays untouched on success.
    std::string why;
    auto img = DecodePng(bytes.data(), bytes.size(), &why);
    if (!img && error) *error = path.string() + ": " + why;
    return img;
}

bool WritePng(const std::filesystem::path& path, const Image& image, std::string* error) {
    if (image.empty()) {
        if (error) *error = path.string() + ": empty image";
        return false;
    }
    if (path.has_parent_path()) {
        // A failure to create the folder is not reported here; the write that follows then fails
        // and returns the error.
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    if (!stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        if (error) *error = path.string() + ": cannot write PNG";
        return false;
    }
    return true;
}

}  // namespace sq
