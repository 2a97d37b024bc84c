// Mesh data helpers and GPU buffer lifetime.
#include "platform/gfx/mesh.h"

#include <atomic>

#include "platform/gfx/gl.h"

namespace sq {

void Bounds::Add(Vec3 p) {
    // The first point replaces both corners; merging it with the default zeros would stretch the
    // box to the origin.
    if (!valid) {
        min = max = p;
        valid = true;
        return;
    }
    min = glm::min(min, p);
    max = glm::max(max, p);
}

Bounds Bounds::Transformed(const Mat4& m) const {
    Bounds out;
    if (!valid) return out;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick max or min per axis: i = 5 (binary 101) gives max.x, min.y,
        // max.z.
        const Vec3 c((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
        out.Add(Vec3(m * Vec4(c, 1)));
    }
    return out;
}

void MeshData::Append(const MeshData& other) {
    // Taken before the insert, while it still counts only the old vertices: with 4 present, the
    // other's index 2 becomes 6.
    const auto base = uint32_t(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (uint32_t i : other.indices) indices.push_back(base + i);
}

Bounds MeshData::ComputeBounds() const {
    Bounds b;
    for (const Vertex& v : vertices) b.Add(v.position);
    return b;
}

void MeshData::FixWinding() {
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vertex& a = vertices[indices[t]];
        const Vertex& b = vertices[indices[t + 1]];
        const Vertex& c = vertices[indices[t + 2]];
        const Vec3 geometric = glm::cross(b.position - a.position, c.position - a.position);
        // Swapping two corners reverses the winding. A dot product of zero, as for a triangle
        // without area, leaves the order alone.
        if (glm::dot(geometric, a.normal + b.normal + c.normal) < 0) std::swap(indices[t + 1], indices[t + 2]);
    }
}

namespace {
std::atomic<uint32_t> g_nextMeshId{1};
}

Mesh::Mesh(std::string name, MeshData data)
    : name_(std::move(name)), data_(std::move(data)), bounds_(data_.ComputeBounds()), id_(g_nextMeshId++) {}

Mesh::~Mesh() {
    // A mesh never drawn still has generation 0, which is never alive, so it can be destroyed
    // without a context.
    if (!gl::Alive(generation_)) return;
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
}

}  // namespace sq
