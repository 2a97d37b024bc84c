// Textures: an RGBA8 picture uploaded to the GPU on first use (a grey one as luminance and alpha). A texture loaded from a file lets go of its pixels
// once uploaded and reads the file again only for a new context.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/image.h"

namespace sq {

class Texture {
public:
    struct Options {
        bool linear = true;  // false: nearest (exact atlas cells)
        bool mipmaps = true;
        bool repeat = false;
    };
    Texture(std::string name, Image image, Options options);
    Texture(std::string name, Image image) : Texture(std::move(name), std::move(image), Options{}) {}
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Loads a PNG; on failure returns nothing and sets error naming the file.
    static std::unique_ptr<Texture> Load(const std::filesystem::path& path, Options options, std::string* error);

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Binds to a texture unit, uploading first if needed. Needs a current context.
    void Bind(int unit);
    // Channels the GPU holds a texel in once uploaded: 2 for a grey picture (luminance and alpha), else 4.
    int uploadedChannels() const { return channels_; }

private:
    std::string name_;
    Image image_;
    std::filesystem::path source_;  // the file it came from, when it did
    int width_ = 0, height_ = 0;
    Options options_;
    uint32_t handle_ = 0, generation_ = 0;
    int channels_ = 0;
};

}  // namespace sq
