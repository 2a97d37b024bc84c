// Writes the documentation pictures of a 7 x 7 board when SQUISH_SCREENSHOT_DIR names a folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "board/jelly_shader_effect.h"
#include "board/tiles/board_sketch.h"
#include "platform/engine/engine.h"
#include "platform/gfx/scene_rendering.h"
#include "platform/gfx_test_context.h"

namespace sq {
namespace {

struct Shot {
    const char* file;
    std::vector<std::string> rows;
    int wobbleFrames;  // > 0: the player has just moved, seen this many frames later
};

TEST(BoardScreenshots, WritesDocsPictures) {
    // The folder is looked up before the graphics requirement, so a run without the variable skips
    // without needing a GL context.
    const char* dir = std::getenv("SQUISH_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "set SQUISH_SCREENSHOT_DIR to write the pictures";
    SQ_REQUIRE_GL();
    std::string error;
    auto looks = BoardLooks::Create(&error);
    ASSERT_NE(looks, nullptr) << error;
    const Shot shots[] = {
        {"board-1.png", {"-------", "-@---.-", "--$----", "-----$-", "-.-----", "---$-.-", "-------"}, 0},
        {"board-2.png", {"##---##", "#--.--#", "---$-.-", "-@-#---", "-.-$---", "#--*--#", "##---##"}, 0},
        {"board-3.png", {"---##--", "-.---.-", "--$@---", "##-$-##", "---*---", "-------", "--##---"}, 9},
    };
    for (const Shot& s : shots) {
        // Each picture gets a fresh engine, loop and renderer, so no object or elapsed time
        // carries over from the one before; only the looks are shared.
        Engine engine;
        HeadlessLoop loop(engine);
        SceneRenderer renderer(engine);
        renderer.SetScreenSize({540, 960});
        renderer.SetHeadless(true);
        const BoardSketch sketch = BoardSketch::FromText(s.rows);
        SceneObject* root = sketch.BuildScene(engine, *looks, Vec2(540, 960));
        loop.Step();
        if (s.wobbleFrames > 0) {
            for (SceneObject* o : root->children()) {
                if (o->name() != "player") continue;
                auto* fx = o->GetBehaviour<JellyShaderEffect>();
                // The curve peaks at 0.6 half way and Squash(0.5f) starts sampling there, so the
                // nine frames of board-3.png run from the peak toward 0. The direction call before
                // it restarts the wobble clock at 0.
                fx->squashCurve = Curve({{0, 0}, {0.5f, 0.6f}, {1, 0}});
                fx->StartWithDirectionWS({-1, 0});
                fx->Squash(0.5f);
            }
            loop.Step(s.wobbleFrames);
        }
        // Headless mode covers the stepped frames and is lifted just before the picture is
        // rendered.
        renderer.SetHeadless(false);
        const Image img = renderer.RenderToImage(4);
        // A failed assertion returns from the whole test, so the pictures after this one are not
        // written.
        ASSERT_FALSE(img.empty());
        const auto path = std::filesystem::path(dir) / s.file;
        ASSERT_TRUE(WritePng(path, img, &error)) << error;
    }
}

}  // namespace
}  // namespace sq
