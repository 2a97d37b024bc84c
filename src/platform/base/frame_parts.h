// Where a frame's time goes, by part, so that a long frame can be traced to what made it long (the browser
// benchmark reads these after every frame). Scopes may nest: a part's time includes the parts inside it.
// Main thread only; costs two clock reads per scope.
#pragma once
#include <array>
#include <chrono>
#include <cstddef>

namespace sq {

enum class FramePart : int {
    Input,       // the input phase: taps and keys reach the UI and the game
    Behaviours,  // each behaviour's frame handler
    HintSearch,  // a slice of the hint search (inside Behaviours)
    HintShown,   // taking a found hint: the arrow placed, coins paid (inside Behaviours)
    Toast,       // a toast shown (inside Behaviours)
    Tasks,       // frame tasks resumed
    AfterFrame,  // after-frame handlers
    Render,      // the scene and the UI drawn, draw lists included
    TextLayout,  // labels laid out (inside Render or wherever a label is measured)
    Glyphs,      // glyphs made on first use (inside TextLayout)
    AtlasUpload, // the UI atlas's changed rows sent to the GPU (inside Render)
    Free,        // what was destroyed freed
    SceneDraw,   // the scene's draw lists built and drawn (inside Render)
    UIDraw,      // the UI's draw list built and drawn (inside Render)
    Store,       // the preference store written
    Sounds,      // sound clips decoded on first use
    Log,         // log lines written
    Count
};

inline constexpr const char* kFramePartNames[] = {"input", "behaviours", "hint search", "hint shown", "toast",
                                                  "tasks",      "after frame", "render",    "text layout",
                                                  "glyphs",     "atlas upload", "free",
                                                  "scene draw", "ui draw", "store", "sounds", "log"};
static_assert(std::size(kFramePartNames) == size_t(FramePart::Count));

class FrameParts {
public:
    // Seconds spent in the part's scopes so far.
    static double Total(FramePart p) { return totals_[size_t(p)]; }

    class Scope {
    public:
        explicit Scope(FramePart p) : part_(p), start_(std::chrono::steady_clock::now()) {}
        ~Scope() {
            totals_[size_t(part_)] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        FramePart part_;
        std::chrono::steady_clock::time_point start_;
    };

private:
    static inline std::array<double, size_t(FramePart::Count)> totals_{};
};

}  // namespace sq
