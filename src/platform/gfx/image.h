// RGBA8 pictures in memory, PNG read and write.
//
// This module's image.cpp holds the one definition of STB_IMAGE_IMPLEMENTATION and
// STB_IMAGE_WRITE_IMPLEMENTATION for everything that links sq_gfx: include <stb_image.h> or
// <stb_image_write.h> elsewhere without those macros, or better, use the functions below.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/math.h"

namespace sq {

// Rows from the top of the picture down, four bytes per pixel (r, g, b, a).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* At(int x, int y) { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* At(int x, int y) const { return &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    Rgba ColorAt(int x, int y) const;
    void FlipRows();
};

// Reads a PNG (any channel count becomes RGBA). On failure: nothing, and error = "PATH: reason".
std::optional<Image> LoadPng(const std::filesystem::path& path, std::string* error = nullptr);
std::optional<Image> DecodePng(const uint8_t* data, size_t size, std::string* error = nullptr);
bool WritePng(const std::filesystem::path& path, const Image& image, std::string* error = nullptr);

}  // namespace sq
