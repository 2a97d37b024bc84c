// Autoplay laps through the real play scene, in process and without a window: each level of a level file is
// played by its stored solution through the player's GridMovement, the level-completed panel's Continue button
// loads the next, and after the last one play wraps to the first. Per lap it samples the frame time, the heap
// in use and the open file descriptors. The soak test and bench/soak.cpp share it.
#pragma once
#include <dirent.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "core/level/level_file.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "core/rules/lurd.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "platform/store/preference_store.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_system.h"
#include "progress/settings.h"
#include "ui/panel_manager.h"

#if defined(__SANITIZE_ADDRESS__)
#define SQUISH_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SQUISH_SOAK_ASAN 1
#endif
#endif
#ifdef SQUISH_SOAK_ASAN
// From the sanitizer runtime (its header does not ship with every compiler): malloc's own figures are empty.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace sq::soak {

// Bytes the program holds on the heap right now.
inline size_t HeapInUse() {
#ifdef SQUISH_SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

inline size_t OpenFileDescriptors() {
    size_t n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
        --n;  // the one opendir holds
    }
    return n;
}

struct Lap {
    int lap = 0;
    int levels = 0;
    long frames = 0;
    double frameMsMean = 0;
    double frameMsMax = 0;
    size_t heapBytes = 0;  // after the lap
    size_t fds = 0;        // after the lap
    size_t objects = 0;    // scene objects alive after the lap
};

class Autoplay {
public:
    // levelsFile: any level file whose levels carry solutions; dataDir: where the preference store lives.
    Autoplay(const std::filesystem::path& levelsFile, const std::filesystem::path& dataDir, int levelLimit = 0)
        : levelLimit_(levelLimit) {
        LoadResult r = LoadLevelFile(levelsFile);
        if (!r.ok()) {
            error_ = r.errors.empty() ? "cannot read " + levelsFile.string() : r.errors.front();
            return;
        }
        for (const Level& l : r.set->levels) {
            LurdParseResult steps = ParseLurd(l.solution);
            if (l.solution.empty() || !steps.ok()) {
                error_ = levelsFile.string() + ": level " + std::to_string(solutions_.size() + 1) + " has no solution";
                return;
            }
            solutions_.push_back(std::move(steps.steps));
        }
        if (levelLimit_ <= 0 || levelLimit_ > int(solutions_.size())) levelLimit_ = int(solutions_.size());
        store_ = PreferenceStore::OpenInFolder(dataDir);
        scope_ = std::make_unique<CurrentPreferenceStoreScope>(*store_);
        Settings::ForgetShared();
        engine_ = std::make_unique<Engine>();
        ui_ = std::make_unique<UISystem>(*engine_);
        ui_->SetRenderEachFrame(false);
        engine_->input().SetScreenSize(540, 960);
        RegisterGameContent(*engine_, {levelsFile.string()});
        // The last lap ends on the first level again, as a player going round would.
        store_->SetInt(Levels::kLevelIndexKey, 0);
        engine_->LoadSceneNow(Game::kPlayScene);
    }
    ~Autoplay() {
        ui_.reset();
        engine_.reset();
        scope_.reset();
        store_.reset();
        Settings::ForgetShared();
    }

    const std::string& error() const { return error_; }
    int levelCount() const { return levelLimit_; }

    // Plays levels 0 .. levelCount-1 once; false (with error()) when a level does not end in a win.
    bool PlayLap(Lap* lap) {
        frames_ = 0;
        frameSeconds_ = frameMax_ = 0;
        for (int i = 0; i < levelLimit_; ++i)
            if (!PlayLevel(i)) return false;
        lap->levels = levelLimit_;
        lap->frames = frames_;
        lap->frameMsMean = frames_ ? 1000.0 * frameSeconds_ / double(frames_) : 0;
        lap->frameMsMax = 1000.0 * frameMax_;
        lap->heapBytes = HeapInUse();
        lap->fds = OpenFileDescriptors();
        lap->objects = engine_->objectCount();
        return true;
    }

private:
    Game* game() const { return engine_->FindActive<Game>(); }

    void Frame() {
        const auto t0 = std::chrono::steady_clock::now();
        engine_->Frame(1.0 / 60.0);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        frameSeconds_ += s;
        frameMax_ = std::max(frameMax_, s);
        ++frames_;
    }
    template <class F>
    bool Until(F&& condition, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition()) return true;
            Frame();
        }
        return condition();
    }
    bool Fail(int level, const std::string& why) {
        error_ = "level " + std::to_string(level + 1) + ": " + why;
        return false;
    }
    bool Idle() const {
        bool idle = true;
        if (Game* g = game(); g && g->grid)
            g->grid->EnumerateEntities([&](GridEntity& e) {
                if (auto* m = dynamic_cast<GridMovement*>(&e); m && m->isMoving) idle = false;
            });
        return idle;
    }
    SceneObject* Find(const char* name) const {
        for (Scene* s : {engine_->activeScene(), engine_->persistentScene()})
            if (s)
                for (SceneObject* root : s->roots())
                    if (SceneObject* o = root->FindDescendant(name)) return o;
        return nullptr;
    }

    bool PlayLevel(int index) {
        if (!Until([&] { return game() && game()->levelIndex() == index && game()->player(); }, 3000))
            return Fail(index, "the play scene did not start this level");
        Frame();
        for (size_t k = 0; k < solutions_[size_t(index)].size(); ++k) {
            const LurdStep& step = solutions_[size_t(index)][k];
            // Requests that come while the entrance wave or a step still runs are refused: wait and ask again.
            bool started = false;
            for (int tries = 0; tries < 600 && !started; ++tries) {
                if (game() && game()->phase() != Game::Phase::Playing) return Fail(index, "won before the last step");
                GridMovement* p = game() ? game()->player() : nullptr;
                started = p && Idle() && p->MoveTo(step.direction);
                if (!started) Frame();
            }
            if (!started) return Fail(index, "step " + std::to_string(k + 1) + " was never taken");
            if (!Until([&] { return Idle(); }, 600)) return Fail(index, "step " + std::to_string(k + 1) + " never ended");
        }
        if (!Until([&] { return game() && game()->phase() == Game::Phase::Finished; }, 1200))
            return Fail(index, "the solution did not win");
        // The panel's buttons are how a player goes on; a level that asks for a rating takes a second press.
        bool left = false;
        for (int frame = 0, sincePress = 0; frame < 3000 && !left; ++frame, ++sincePress) {
            Game* g = game();
            left = !g || g->levelIndex() != index || g->phase() == Game::Phase::Playing || engine_->isLoadingScene();
            if (left) break;
            // A skin offered as the reward stands in front of Continue until it is declined.
            for (const char* name : {"Button-LoseSkin", content_names::kContinueButton}) {
                SceneObject* o = Find(name);
                UIButton* b = o && o->activeInHierarchy() ? o->GetBehaviour<UIButton>() : nullptr;
                if (b && b->IsInteractable() && sincePress >= 30) {
                    b->Press();
                    sincePress = 0;
                }
            }
            Frame();
        }
        if (!left) return Fail(index, "Continue did not leave the level-completed panel");
        const int following = (index + 1) % levelLimit_;
        if (following == 0 && levelLimit_ < int(solutions_.size())) {
            // A short lap: go back to the first level the way the level select does.
            if (!Until([&] { return game() && game()->levelIndex() == index + 1; }, 3000))
                return Fail(index, "Continue did not load the next level");
            Levels::SetLevelIndex(0);
            game()->ReloadThisLevel();
        }
        return true;
    }

    std::string error_;
    std::vector<std::vector<LurdStep>> solutions_;
    int levelLimit_ = 0;
    std::unique_ptr<PreferenceStore> store_;
    std::unique_ptr<CurrentPreferenceStoreScope> scope_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<UISystem> ui_;
    long frames_ = 0;
    double frameSeconds_ = 0, frameMax_ = 0;
};

}  // namespace sq::soak
