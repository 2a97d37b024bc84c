// Shader parameter sets: small, fixed-capacity blocks of named floats, colours and four-float vectors.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/math.h"

namespace sq {

// An interned shader parameter name. Interning takes a locked table lookup; keep ids in statics
// where a name is written every frame.
class ShaderParamId {
public:
    constexpr ShaderParamId() = default;
    static ShaderParamId Of(std::string_view name);
    const std::string& name() const;
    uint16_t value() const { return value_; }
    bool valid() const { return value_ != 0; }
    bool operator==(const ShaderParamId&) const = default;

private:
    explicit ShaderParamId(uint16_t v) : value_(v) {}
    uint16_t value_ = 0;
};

enum class ShaderParamKind : uint8_t { Float = 1, Vector = 4 };

// Created once per renderer and reused; setting a value never allocates. Holds at most kCapacity
// names; a further name is dropped with one error line.
class ShaderParameterSet {
public:
    static constexpr int kCapacity = 16;
    struct Entry {
        ShaderParamId id;
        ShaderParamKind kind = ShaderParamKind::Float;
        Vec4 value{0};
    };

    void SetFloat(ShaderParamId id, float v) { Put(id, ShaderParamKind::Float, Vec4(v, 0, 0, 0)); }
    void SetVector(ShaderParamId id, Vec4 v) { Put(id, ShaderParamKind::Vector, v); }
    void SetColor(ShaderParamId id, Rgba c) { Put(id, ShaderParamKind::Vector, c.ToVec4()); }
    void SetFloat(std::string_view name, float v) { SetFloat(ShaderParamId::Of(name), v); }
    void SetVector(std::string_view name, Vec4 v) { SetVector(ShaderParamId::Of(name), v); }
    void SetColor(std::string_view name, Rgba c) { SetColor(ShaderParamId::Of(name), c); }

    const Entry* Find(ShaderParamId id) const;
    bool Has(std::string_view name) const { return Find(ShaderParamId::Of(name)) != nullptr; }
    float GetFloat(std::string_view name, float fallback = 0) const;
    Vec4 GetVector(std::string_view name, Vec4 fallback = Vec4(0)) const;
    Rgba GetColor(std::string_view name, Rgba fallback = {0, 0, 0, 0}) const;

    int size() const { return count_; }
    const Entry* begin() const { return entries_.data(); }
    const Entry* end() const { return entries_.data() + count_; }
    void Clear() { count_ = 0; }
    // Bumped on every write, so a renderer can tell whether anything changed.
    uint32_t version() const { return version_; }

private:
    void Put(ShaderParamId id, ShaderParamKind kind, Vec4 v);
    std::array<Entry, kCapacity> entries_{};
    int count_ = 0;
    uint32_t version_ = 0;
};

}  // namespace sq
