// Meshes: generated vertex and index data (position, normal, uv, colour) and its GPU copy.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/math.h"

namespace sq {

struct Vertex {
    Vec3 position{0};
    Vec3 normal{0, 1, 0};
    Vec2 uv{0};
    Vec4 color{1};
};

// An axis-aligned box; empty until the first point is added.
struct Bounds {
    Vec3 min{0};
    Vec3 max{0};
    bool valid = false;
    void Add(Vec3 p);
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    Bounds Transformed(const Mat4& m) const;  // box around the eight transformed corners
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // triangles, wound clockwise seen from the side the normal faces

    uint32_t AddVertex(const Vertex& v) {
        vertices.push_back(v);
        return uint32_t(vertices.size() - 1);
    }
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
    void Append(const MeshData& other);
    Bounds ComputeBounds() const;
    // Points every triangle so that its geometric normal agrees with its vertex normals.
    void FixWinding();
};

// The GPU copy is made by the renderer on first draw, so meshes can be built without a context.
class Mesh {
public:
    Mesh(std::string name, MeshData data);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    const std::string& name() const { return name_; }
    const MeshData& data() const { return data_; }
    const Bounds& bounds() const { return bounds_; }
    uint32_t id() const { return id_; }
    int indexCount() const { return int(data_.indices.size()); }

private:
    friend class Renderer;
    std::string name_;
    MeshData data_;
    Bounds bounds_;
    uint32_t id_;
    uint32_t vao_ = 0, vbo_ = 0, ibo_ = 0, generation_ = 0;
};

}  // namespace sq
