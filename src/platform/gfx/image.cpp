// PNG read and write through stb; the only translation unit that defines the stb image implementations.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "platform/gfx/image.h"

#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

namespace sq {

Rgba Image::ColorAt(int x, int y) const {
    const uint8_t* p = At(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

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
