// Every shipped board as the play scene frames it on a phone held upright (540x960 and 360x640) and on its side
// (960x540): whole, inside the part of the screen the HUD leaves free, with cells big enough to touch, and the
// camera holding still instead of following the player. Each level's distanceMultiplier, the distance kept when
// the screen's size is not known, frames the board at least as far out as the farthest of these screens needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "content/game_content.h"
#include "core/level/level_file.h"
#include "core/play/board_framing.h"
#include "core/play/game.h"
#include "platform/engine/engine.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/gfx/virtual_camera.h"
#include "platform/gfx_test_context.h"
#include "platform/store/preference_store.h"
#include "progress/settings.h"
#include "ui/tutorial/tutorial_flag.h"

namespace sq {
namespace {

const std::filesystem::path kRoot = SQUISH_SOURCE_DIR;

struct Screen {
    const char* name;
    Int2 size;
};

TEST(ShippedFraming, EveryBoardFitsThePhoneEitherWayAndItsFallbackDistanceCoversIt) {
    SQ_REQUIRE_GL();
    LoadResult loaded = LoadLevelFile(kRoot / "assets/levels/levels.json");
    ASSERT_TRUE(loaded.ok()) << (loaded.errors.empty() ? "" : loaded.errors[0]);
    auto levels = std::make_shared<const LevelSet>(*loaded.set);
    const size_t n = levels->levels.size();
    ASSERT_GE(n, 60u);

    const Screen screens[] = {{"portrait 540x960", {540, 960}}, {"small portrait 360x640", {360, 640}},
                              {"landscape 960x540", {960, 540}}};
    std::vector<float> farthest(n, 0), fallback(n, 0);
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        auto store = PreferenceStore::OpenInMemory();
        CurrentPreferenceStoreScope scope(*store);
        Settings::ForgetShared();
        StoreTutorialFlag();  // a player past the first level: its hint card takes no room
        Engine engine;
        HeadlessLoop loop(engine);
        SceneRenderer renderer(engine);
        renderer.SetScreenSize(s.size);
        renderer.SetHeadless(true);
        engine.input().SetScreenSize(s.size.x, s.size.y);
        RegisterGameContent(engine, {}, levels);
        engine.LoadSceneNow(Game::kPlayScene);
        loop.Step(3);
        Game* game = engine.FindActive<Game>();
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(game->virtualCamera);
        Camera* camera = Camera::Main(engine);
        ASSERT_NE(camera, nullptr);
        for (size_t i = 0; i < n; ++i) {
            const Level& level = levels->levels[i];
            SCOPED_TRACE("level " + std::to_string(i + 1) + " \"" + level.title + "\"");
            game->StartLevel(int32_t(i));
            loop.Step(2);
            CameraRig& rig = *game->virtualCamera;
            const BoardScreen area = rig.screen();
            ASSERT_TRUE(area.known());
            // The box the framing keeps in view: the tiles and the jellies standing on them.
            const LevelBounds& b = game->levelBounds();
            Vec3 lo = b.min(), hi = b.max();
            hi.y += 1.0f;
            Vec2 a(1e9f), z(-1e9f);
            for (int c = 0; c < 8; ++c) {
                const Vec3 corner(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z);
                const Vec3 p = camera->WorldToScreenPoint(corner);
                a = glm::min(a, Vec2(p.x, p.y));
                z = glm::max(z, Vec2(p.x, p.y));
            }
            const float w = float(s.size.x), h = float(s.size.y), slack = 1.5f;
            EXPECT_GE(a.x, area.areaX * w - slack);
            EXPECT_LE(z.x, (area.areaX + area.areaWidth) * w + slack);
            EXPECT_GE(a.y, area.areaY * h - slack);
            EXPECT_LE(z.y, (area.areaY + area.areaHeight) * h + slack) << "into the HUD's top rows";
            // Held still: the whole board fits, so the camera does not follow the player.
            const float cells = std::max(b.size.x, b.size.z);
            EXPECT_LE(cells, kMostCellsAcross);
            const float distance = glm::dot(b.center - rig.position(), glm::normalize(rig.forward()));
            const float across = 2 * distance * std::tan(glm::radians(rig.fieldOfView()) * 0.5f) *
                                 std::min(w / h, 1.0f);
            EXPECT_LE(across, kMostCellsAcross + 0.01f) << "cells too small to touch";
            farthest[i] = std::max(farthest[i], distance);
            const float diagonal = std::sqrt(b.size.x * b.size.x + b.size.z * b.size.z);
            fallback[i] = diagonal / (2 * std::tan(glm::radians(rig.fieldOfView()) * 0.5f));
        }
    }
    Settings::ForgetShared();

    // Never nearer than a screen needs, and not so far out that the board shrinks for nothing: within a quarter
    // of the unscaled distance of the farthest framing. The message gives each wrong level's measured value,
    // rounded up to a twentieth.
    std::ostringstream wanted;
    for (size_t i = 0; i < n; ++i) {
        const float m = levels->levels[i].distanceMultiplier, need = farthest[i] / fallback[i];
        if (m >= need - 1e-3f && m <= need + 0.25f) continue;
        wanted << " " << i + 1 << ":" << std::ceil(need * 20 - 1e-3f) / 20;
    }
    EXPECT_EQ(wanted.str(), "") << "levels whose distanceMultiplier should change (level:value)";
}

}  // namespace
}  // namespace sq
