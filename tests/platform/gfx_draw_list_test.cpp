// The draw list: objects sharing mesh and material batch into one draw, with their own instance values.
#include <gtest/gtest.h>

#include <glm/ext/matrix_transform.hpp>

#include "platform/gfx/draw_list.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"

namespace sq {
namespace {

MeshData Triangle() {
    MeshData m;
    m.AddVertex({});
    m.AddVertex({Vec3(1, 0, 0)});
    m.AddVertex({Vec3(0, 0, 1)});
    m.AddTriangle(0, 1, 2);
    return m;
}

TEST(GfxDrawList, SharedMeshAndMaterialBecomeOneBatchEach) {
    ShaderProgram prog({"p", "", "", {{"_Color", 4}, {"_Time", 1}}});
    Material red("red", &prog), blue("blue", &prog);
    red.SetColor({1, 0, 0, 1});
    Mesh a("a", Triangle()), b("b", Triangle());
    std::vector<ShaderParameterSet> sets(6);
    DrawList list;
    // Interleaved on purpose: sorting must bring them together.
    const Material* mats[] = {&red, &blue, &red, &blue, &red, &red};
    const Mesh* meshes[] = {&a, &a, &b, &a, &a, &b};
    for (int i = 0; i < 6; ++i) {
        sets[size_t(i)].SetFloat("_Time", float(i));
        list.Add(*meshes[i], *mats[i], glm::translate(Mat4(1), Vec3(float(i), 0, 0)), &sets[size_t(i)]);
    }
    list.Build(true);
    ASSERT_EQ(list.batches().size(), 3u) << "red+a, red+b, blue+a";
    size_t total = 0;
    for (const auto& batch : list.batches()) total += batch.count;
    EXPECT_EQ(total, 6u);

    // Each record: the model matrix, then the parameters; the material's colour fills what the set leaves out.
    const int stride = prog.instanceStride();
    const auto& data = list.instanceData();
    for (const auto& batch : list.batches()) {
        for (uint32_t k = 0; k < batch.count; ++k) {
            const float* rec = &data[batch.firstFloat + k * uint32_t(stride)];
            const int i = int(rec[12]);  // translation x is the object's index
            EXPECT_EQ(batch.material, mats[i]) << "object " << i;
            EXPECT_EQ(batch.mesh, meshes[i]) << "object " << i;
            EXPECT_EQ(rec[16 + 4], float(i)) << "_Time of object " << i;
            const float wantRed = mats[i] == &red ? 1.0f : 0.0f;
            EXPECT_EQ(rec[16], wantRed) << "_Color.r of object " << i;
        }
    }

    list.Build(false);
    EXPECT_EQ(list.batches().size(), 6u) << "one draw per object when not instanced";
}

// A list rebuilt each frame reuses its order only while the same keys stand in the same places.
TEST(GfxDrawList, RebuiltListsSortAgainOnlyWhenTheirKeysChange) {
    ShaderProgram prog({"p", "", "", {}});
    Material red("red", &prog), blue("blue", &prog);
    Mesh a("a", Triangle());
    struct Frame {
        std::vector<const Material*> mats;
    };
    const Frame frames[] = {{{&red, &blue, &red}}, {{&red, &blue, &red}}, {{&blue, &red, &red}},
                            {{&blue, &red, &red, &blue}}, {{&blue, &red}}};
    DrawList list;
    for (const Frame& f : frames) {
        list.Clear();
        for (size_t i = 0; i < f.mats.size(); ++i)
            list.Add(a, *f.mats[i], glm::translate(Mat4(1), Vec3(float(i), 0, 0)), nullptr);
        list.Build(true);
        // Whatever came before: one batch per material, each holding exactly its own objects.
        size_t total = 0;
        for (const auto& batch : list.batches()) {
            for (uint32_t k = 0; k < batch.count; ++k) {
                const float* rec = &list.instanceData()[batch.firstFloat + k * uint32_t(prog.instanceStride())];
                EXPECT_EQ(f.mats[size_t(rec[12])], batch.material) << "object " << rec[12];
            }
            total += batch.count;
        }
        EXPECT_EQ(total, f.mats.size());
        EXPECT_LE(list.batches().size(), 2u);
    }
}

TEST(GfxDrawList, BoundsFollowTheTransform) {
    Mesh m("tri", Triangle());
    const Bounds b = m.bounds().Transformed(glm::translate(Mat4(1), Vec3(-3, 2, 5)));
    EXPECT_EQ(b.min, Vec3(-3, 2, 5));
    EXPECT_EQ(b.max, Vec3(-2, 2, 6));
}

}  // namespace
}  // namespace sq
