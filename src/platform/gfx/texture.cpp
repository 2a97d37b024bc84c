// Texture upload and binding.
#include "platform/gfx/texture.h"

#include <vector>

#include "platform/base/log.h"
#include "platform/gfx/gl.h"

namespace sq {
namespace {

// Keeps a picture's pixels until a texture is first bound, then uploads them and from then on only
// binds the handle. The stored context generation tells whether the handle still belongs to a
// living context; if not, the next bind uploads again, rereading the file when the pixels were let
// go. Pictures whose red, green and blue agree in every pixel are packed into two channels on GL
// ES.
bool IsGrey(const Image& image) {
    const std::vector<uint8_t>& p = image.pixels;
    for (size_t i = 0; i + 3 < p.size(); i += 4)
        if (p[i] != p[i + 1] || p[i] != p[i + 2]) return false;
    return !p.empty();
}

// Red stands for all three colour channels, which holds only after IsGrey said yes: the pixel 90,
// 90, 90, 255 becomes 90, 255.
std::vector<uint8_t> LuminanceAlpha(const Image& image) {
    std::vector<uint8_t> la(image.pixels.size() / 2);
    for (size_t i = 0, j = 0; i + 3 < image.pixels.size(); i += 4, j += 2) {
        la[j] = image.pixels[i];
        la[j + 1] = image.pixels[i + 3];
    }
    return la;
}

}  // namespace

// The sizes are read from image_, since the parameter has been moved from by then. This relies on
// image_ being declared before width_ and height_.
Texture::Texture(std::string name, Image image, Options options)
    : name_(std::move(name)), image_(std::move(image)), width_(image_.width), height_(image_.height),
      options_(options) {}

Texture::~Texture() {
    // Texture names belong to one context; in a later one the same number could name another
    // texture.
    if (gl::Alive(generation_)) glDeleteTextures(1, &handle_);
}

std::unique_ptr<Texture> Texture::Load(const std::filesystem::path& path, Options options, std::string* error) {
    auto img = LoadPng(path, error);
    if (!img) return nullptr;
    auto texture = std::make_unique<Texture>(path.filename().string(), std::move(*img), options);
    texture->source_ = path;
    return texture;
}

void Texture::Bind(int unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    if (!gl::Alive(generation_)) {
        if (image_.empty() && !source_.empty()) {
            std::string error;
            auto img = LoadPng(source_, &error);
            // The size must match because width() and height() keep reporting the first one.
            if (img && img->width == width_ && img->height == height_) image_ = std::move(*img);
            else Log::Error(error.empty() ? source_.string() + ": changed size since it was first read" : error);
        }
        glGenTextures(1, &handle_);
        generation_ = gl::ContextGeneration();
        glBindTexture(GL_TEXTURE_2D, handle_);
        // Rows are tightly packed: a two-channel row 3 texels wide is 6 bytes, which the default
        // alignment of 4 would read as 8.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A grey picture (the tile faces' masks) samples the same from luminance and alpha at half the size.
        channels_ = !gl::IsDesktop() && IsGrey(image_) ? 2 : 4;
        if (channels_ == 2) {
            const std::vector<uint8_t> la = LuminanceAlpha(image_);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, image_.width, image_.height, 0, GL_LUMINANCE_ALPHA,
                         GL_UNSIGNED_BYTE, la.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image_.width, image_.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         image_.pixels.data());
        }
        const GLint wrap = options_.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        GLint minFilter = options_.linear ? GL_LINEAR : GL_NEAREST;
        if (options_.mipmaps) {
            // Builds the smaller levels from level 0, so it has to follow the upload.
            glGenerateMipmap(GL_TEXTURE_2D);
            minFilter = options_.linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, options_.linear ? GL_LINEAR : GL_NEAREST);
        // A picture without a file keeps its pixels, the only source for another upload.
        if (!source_.empty()) image_ = Image();
        return;
    }
    glBindTexture(GL_TEXTURE_2D, handle_);
}

}  // namespace sq
