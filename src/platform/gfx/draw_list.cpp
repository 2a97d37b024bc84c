// Sorting and instance packing of the draw list.
#include "platform/gfx/draw_list.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/shader.h"

namespace sq {

void DrawList::Clear() {
    items_.clear();  // the order stays, to be reused if the next list has the same keys
    batches_.clear();
    instanceData_.clear();
}

void DrawList::Reserve(size_t items) {
    items_.reserve(items);
    order_.reserve(items);
    keys_.reserve(items);
    batches_.reserve(items);
}

void DrawList::Add(const Mesh& mesh, const Material& material, const Mat4& model, const ShaderParameterSet* params) {
    // Queue, then material, then mesh: one bind per material, one batch per mesh within it.
    const uint64_t queue = uint64_t(std::clamp(material.queue + 32768, 0, 65535));
    const uint64_t key = (queue << 48) | (uint64_t(material.id() & 0xffffff) << 24) | (mesh.id() & 0xffffff);
    items_.push_back({key, &mesh, &material, params, model});
}

void DrawList::Build(bool instanced) {
    // The same keys in the same places as last time give the same order: a scene whose renderers did not
    // come, go or change material is not sorted again.
    bool same = keys_.size() == items_.size() && order_.size() == items_.size();
    for (size_t i = 0; same && i < items_.size(); ++i) same = keys_[i] == items_[i].key;
    if (!same) {
        keys_.clear();
        for (const Item& it : items_) keys_.push_back(it.key);
        // Small keys are sorted rather than whole items; std::sort rather than stable_sort, which takes a heap
        // buffer every frame.
        order_.clear();
        for (size_t i = 0; i < items_.size(); ++i) order_.push_back({items_[i].key, uint32_t(i)});
        std::sort(order_.begin(), order_.end(), [](const SortKey& a, const SortKey& b) {
            return a.key != b.key ? a.key < b.key : a.index < b.index;
        });
    }
    batches_.clear();
    size_t floats = 0;
    for (const Item& it : items_) floats += size_t(it.material->program()->instanceStride());
    instanceData_.resize(floats);

    float* out = instanceData_.data();
    const Item* prev = nullptr;
    for (const SortKey& k : order_) {
        const Item& it = items_[k.index];
        const ShaderProgram& prog = *it.material->program();
        const auto first = uint32_t(out - instanceData_.data());
        if (instanced && prev && prev->key == it.key) {
            ++batches_.back().count;
        } else {
            batches_.push_back({it.mesh, it.material, first, 1});
        }
        prev = &it;
        std::memcpy(out, &it.model[0][0], 16 * sizeof(float));
        float* slots = out + 16;
        const int n = prog.instanceSlots() * 4;
        std::fill(slots, slots + n, 0.0f);
        // Material values first, then the object's own.
        for (const ShaderParameterSet* set : {&it.material->params(), it.params}) {
            if (!set) continue;
            for (const auto& e : *set) {
                const ShaderProgram::Placement* p = prog.FindPlacement(e.id);
                if (!p) continue;
                float* dst = slots + p->slot * 4 + p->component;
                if (p->components == 1) {
                    *dst = e.value.x;
                } else {
                    std::memcpy(dst, &e.value[0], 4 * sizeof(float));
                }
            }
        }
        out += prog.instanceStride();
    }
}

}  // namespace sq
