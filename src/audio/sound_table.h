// The designer's sound table: one row per sound effect, with its clip variants, volume, pitch range and vibration.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sfx_id.h"
#include "platform/audio/audio_clip.h"

namespace sq {

struct SfxSound {
    SfxID sfxID = SfxID::Button;
    std::vector<AudioClipPtr> clips;  // variants; each play picks one at random
    // Where each variant comes from; a variant whose clip is still deferred (null) is decoded when first played.
    std::vector<std::filesystem::path> clipPaths;
    float volume = 1.0f;
    float pitchStart = 1.0f;
    float pitchEnd = 1.0f;
    bool vibrate = false;

    // The row's label in the designer's list: its identifier's name.
    std::string ToString() const { return std::string(SfxIDName(sfxID)); }
};

// Reads a sound table such as assets/sounds.json:
//   {"sounds": [{"sfxID": "Button", "clips": ["button_1.wav"], "volume": 0.8, "pitchStart": 0.95,
//                "pitchEnd": 1.05, "vibrate": false}, ...]}
// Clip names are relative to clipFolder and decoded once per run; clips the shared cache defers stay null here
// until played or decoded. Problems are logged as errors naming the file
// (and the row); a bad row is skipped, a missing clip plays as silence, an unreadable file gives no rows.
std::vector<SfxSound> LoadSoundTable(const std::filesystem::path& path, const std::filesystem::path& clipFolder);

// The clip files a sound table names, in its order, for loading ahead; says nothing about problems (LoadSoundTable
// reports them).
std::vector<std::filesystem::path> SoundTableClipPaths(const std::filesystem::path& path,
                                                       const std::filesystem::path& clipFolder);

}  // namespace sq
