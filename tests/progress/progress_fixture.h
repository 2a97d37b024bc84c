// A headless engine with the event hub, the coin and skin managers and a sound player that records nothing
// but which clips it started, over a fresh in-memory preference store.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "audio/sfx.h"
#include "core/managers/game_events.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/engine.h"
#include "progress/coins_manager.h"
#include "progress/skin_manager.h"
#include "progress/test_store.h"

namespace sq::testing {

// Gives each test a small running game: an engine whose hub and sound player come from registered
// templates, a coins manager, and a list that collects the announced balances. The constructor
// registers both templates before it asks for the hub, and subscribes to the hub before the
// manager exists, so an announcement made by the manager while it starts would be collected too.
// Members are destroyed in reverse order, so the engine and its behaviours go while the mixer and
// the store still exist.
class ProgressWorld {
public:
    ProgressWorld() {
        engine.templates().Register({"GameEvents", [](SceneObject& root) { root.AddBehaviour<GameEvents>(); }});
        engine.templates().Register({"Sfx", [](SceneObject& root) {
                                         auto* sfx = root.AddBehaviour<Sfx>();
                                         // One source per clip, so a sound shows up at most once
                                         // in PlayingSounds() and tests can compare with exactly
                                         // 1.
                                         sfx->maxPlayingSourcesPerClip = 1;
                                         sfx->soundTable.clear();
                                         for (SfxID id : {SfxID::CoinsRemoved, SfxID::CoinsAdd}) {
                                             SfxSound row;
                                             row.sfxID = id;
                                             std::string name(SfxIDName(id));
                                             // kMixRate zero samples on one channel are one second
                                             // of silence, long enough for the clip to be still
                                             // playing when a test looks.
                                             row.clips = {AudioClip::FromSamples(name, 1, kMixRate,
                                                                                 std::vector<float>(kMixRate, 0.f))};
                                             sfx->sfxSounds.push_back(row);
                                         }
                                     }});
        events = GameEvents::Instance();
        // The lambda keeps this, so the world has to stay at the address where it was built.
        events->onCoinsChanged.Add([this](int32_t c) { announced.push_back(c); });
        coins = engine.CreateObject("CoinsManager")->AddBehaviour<CoinsManager>();
    }

    // Names of the clips the sound player is playing now.
    std::vector<std::string> PlayingSounds() {
        std::vector<std::string> out;
        // Asking for HasInstance first keeps a mere look from spawning the sound player; with
        // none, nothing is playing.
        if (!Sfx::HasInstance()) return out;
        for (AudioSource* s : Sfx::Instance()->audioSources())
            if (s->isPlaying() && s->clip()) out.push_back(s->clip()->name());
        return out;
    }

    void StopSounds() {
        if (!Sfx::HasInstance()) return;
        for (AudioSource* s : Sfx::Instance()->audioSources()) s->Stop();
    }

    TestStore store;
    AudioMixer mixer;
    AudioSystem::Scope audio{&mixer};
    Engine engine;
    HeadlessLoop loop{engine};
    GameEvents* events = nullptr;
    CoinsManager* coins = nullptr;
    std::vector<int32_t> announced;
};

}  // namespace sq::testing
