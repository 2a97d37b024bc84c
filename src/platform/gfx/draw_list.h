// The frame's draw list: objects sorted by material and mesh, and grouped into instanced batches.
// Building never allocates once its buffers have grown to the frame's size.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/base/math.h"

namespace sq {

class Material;
class Mesh;
class ShaderParameterSet;

class DrawList {
public:
    struct Item {
        uint64_t key;
        const Mesh* mesh;
        const Material* material;
        const ShaderParameterSet* params;  // may be null: material defaults only
        Mat4 model;
    };
    // One draw call: `count` instances whose records start at `firstFloat` in instanceData().
    struct Batch {
        const Mesh* mesh;
        const Material* material;
        uint32_t firstFloat;
        uint32_t count;
    };

    void Clear();
    void Add(const Mesh& mesh, const Material& material, const Mat4& model, const ShaderParameterSet* params);
    // Sorts and packs. instanced = false makes one batch per object (the plain way, for comparison).
    void Build(bool instanced = true);

    int size() const { return int(items_.size()); }
    const std::vector<Item>& items() const { return items_; }  // in the order added
    const std::vector<Batch>& batches() const { return batches_; }
    const std::vector<float>& instanceData() const { return instanceData_; }
    void Reserve(size_t items);

private:
    struct SortKey {
        uint64_t key;
        uint32_t index;  // into items_; ties keep the order added
    };
    std::vector<Item> items_;
    std::vector<SortKey> order_;
    std::vector<uint64_t> keys_;  // items' keys, in the order added, when order_ was sorted
    std::vector<Batch> batches_;
    std::vector<float> instanceData_;
};

}  // namespace sq
