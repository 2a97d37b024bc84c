// Texture upload and binding.
#include "platform/gfx/texture.h"

#include "platform/base/log.h"
#include "platform/gfx/gl.h"

namespace sq {

Texture::Texture(std::string name, Image image, Options options)
    : name_(std::move(name)), image_(std::move(image)), width_(image_.width), height_(image_.height),
      options_(options) {}

Texture::~Texture() {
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
            if (img && img->width == width_ && img->height == height_) image_ = std::move(*img);
            else Log::Error(error.empty() ? source_.string() + ": changed size since it was first read" : error);
        }
        glGenTextures(1, &handle_);
        generation_ = gl::ContextGeneration();
        glBindTexture(GL_TEXTURE_2D, handle_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image_.width, image_.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image_.pixels.data());
        const GLint wrap = options_.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        GLint minFilter = options_.linear ? GL_LINEAR : GL_NEAREST;
        if (options_.mipmaps) {
            glGenerateMipmap(GL_TEXTURE_2D);
            minFilter = options_.linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, options_.linear ? GL_LINEAR : GL_NEAREST);
        if (!source_.empty()) image_ = Image();
        return;
    }
    glBindTexture(GL_TEXTURE_2D, handle_);
}

}  // namespace sq
