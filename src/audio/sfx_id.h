// Every sound effect's identifier, with its name as the sound table and the designer's list spell it.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sq {

enum class SfxID : int32_t {
    Button = 0,
    LevelCompleted = 3,
    Error = 4,
    TableClick = 5,
    MovePerformed = 6,
    TargetLocked = 7,
    TargetUnlocked = 8,
    VoiceCheer1 = 9,
    Clap = 10,
    Write = 11,
    CoinsAdd = 12,
    AnimationOutro = 13,
    AnimationIntro = 14,
    ToggleOn = 15,
    ToggleOff = 16,
    MovePerformedReversed = 17,
    CoinsRemoved = 18,
    Coins = 19,
    ErrorTooManyObjects = 20,
};

inline constexpr std::array<SfxID, 19> kAllSfxIDs = {
    SfxID::Button,         SfxID::LevelCompleted, SfxID::Error,          SfxID::TableClick,
    SfxID::MovePerformed,  SfxID::TargetLocked,   SfxID::TargetUnlocked, SfxID::VoiceCheer1,
    SfxID::Clap,           SfxID::Write,          SfxID::CoinsAdd,       SfxID::AnimationOutro,
    SfxID::AnimationIntro, SfxID::ToggleOn,       SfxID::ToggleOff,      SfxID::MovePerformedReversed,
    SfxID::CoinsRemoved,   SfxID::Coins,          SfxID::ErrorTooManyObjects,
};

// "Button" for SfxID::Button; "" for a value outside the enumeration.
std::string_view SfxIDName(SfxID id);
std::optional<SfxID> SfxIDFromName(std::string_view name);
std::optional<SfxID> SfxIDFromValue(int64_t value);

}  // namespace sq
