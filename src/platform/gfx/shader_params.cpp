// Parameter name interning and the fixed-capacity parameter set.
#include "platform/gfx/shader_params.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/base/log.h"

namespace sq {
namespace {

// Interns parameter names as small integer ids and implements the lookups and writes of the
// fixed-size parameter set. The name table is shared by the whole process and read or changed
// under its mutex. A set stores ids, so its searches compare integers while walking the filled
// entries.
struct NameTable {
    struct Hash {
        using is_transparent = void;
        // Hashing a string_view lets find() take one without building a std::string; it works
        // together with the transparent std::equal_to<>.
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::mutex mutex;
    // Index 0 is taken up front, so the first interned name gets 1 and a default id stays invalid.
    std::vector<std::string> names{""};
    std::unordered_map<std::string, uint16_t, Hash, std::equal_to<>> ids;
};

NameTable& Names() {
    static NameTable t;
    return t;
}

}  // namespace

ShaderParamId ShaderParamId::Of(std::string_view name) {
    NameTable& t = Names();
    std::lock_guard lock(t.mutex);
    auto it = t.ids.find(name);
    if (it != t.ids.end()) return ShaderParamId(it->second);
    // The id is the index the name is about to take, so both containers must grow together under
    // this lock.
    const auto id = uint16_t(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return ShaderParamId(id);
}

const std::string& ShaderParamId::name() const {
    NameTable& t = Names();
    std::lock_guard lock(t.mutex);
    return t.names[value_];
}

const ShaderParameterSet::Entry* ShaderParameterSet::Find(ShaderParamId id) const {
    for (int i = 0; i < count_; ++i)
        if (entries_[i].id == id) return &entries_[i];
    return nullptr;
}

void ShaderParameterSet::Put(ShaderParamId id, ShaderParamKind kind, Vec4 v) {
    ++version_;
    for (int i = 0; i < count_; ++i) {
        if (entries_[i].id == id) {
            entries_[i].kind = kind;
            entries_[i].value = v;
            return;
        }
    }
    // Checked after the search, so a full set still accepts new values for names it holds.
    if (count_ == kCapacity) {
        Log::Error("Shader parameter set is full, dropping " + id.name());
        return;
    }
    entries_[count_++] = {id, kind, v};
}

float ShaderParameterSet::GetFloat(std::string_view name, float fallback) const {
    const Entry* e = Find(ShaderParamId::Of(name));
    // The kind is not checked: a stored vector (2, 3, 4, 5) reads as 2.
    return e ? e->value.x : fallback;
}

Vec4 ShaderParameterSet::GetVector(std::string_view name, Vec4 fallback) const {
    const Entry* e = Find(ShaderParamId::Of(name));
    return e ? e->value : fallback;
}

Rgba ShaderParameterSet::GetColor(std::string_view name, Rgba fallback) const {
    const Entry* e = Find(ShaderParamId::Of(name));
    return e ? Rgba{e->value.x, e->value.y, e->value.z, e->value.w} : fallback;
}

}  // namespace sq
