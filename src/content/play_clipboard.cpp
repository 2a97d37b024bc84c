// The play scene's clipboard and files: copying the level or the moves, pasting levels, exporting the collection.
#include <filesystem>
#include <optional>
#include <string>

#include "content/daily_play.h"
#include "content/imported_levels.h"
#include "content/play_extras.h"
#include "content/text_imports.h"
#include "core/grid/level_grid.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "platform/device/clipboard.h"

namespace sq {

void PlayExtras::CopyLevel() {
    Game* g = game.Get();
    if (!g || !g->grid) return;
    // The daily is asked first, then the imported collection; the main set's level is used only
    // when both give none.
    const Level* imported = DailyPlay::CurrentLevel() ? DailyPlay::CurrentLevel() : ImportedLevels::CurrentLevel();
    Levels* levels = Levels::Instance();
    Level level = imported ? *imported : levels ? levels->GetLevelByIndex(g->levelIndex()) : Level{};
    // An untitled level gets a number counted from 1, so index 0 becomes "Squish 1".
    const std::string title = level.title.empty() ? "Squish " + std::to_string(g->levelIndex() + 1) : level.title;
    if (Clipboard::Current().SetText(ImportedLevels::LevelAsText(level, title))) ShowToast("Level copied");
}

void PlayExtras::CopySolution() {
    PlayUndo* u = undo.Get();
    if (!u || !u->grid) return;
    const std::string lurd = u->grid->board().history().ToLurd();
    if (lurd.empty()) {
        ShowToast("No moves to copy yet");
        return;
    }
    // LURD has one letter per step, so the text's length is the number of moves.
    if (Clipboard::Current().SetText(lurd)) ShowToast("Moves copied: " + std::to_string(lurd.size()));
}

void PlayExtras::ExportCollection() {
    const bool imported = ImportedLevels::Playing();
    const Levels* levels = Levels::Find();
    std::string error;
    const std::filesystem::path file =
        ImportedLevels::ExportToFile(imported ? ImportedLevels::PlayingId() : ImportedLevels::kShippedId,
                                     levels && levels->levels ? levels->levels.get() : nullptr, &error);
    // An empty path means no file to report; the message then stays up for 5 seconds instead of 3.
    if (file.empty()) ShowToast(error.empty() ? "Nothing to export" : error, 5.0f);
    else ShowToast("Exported to exports/" + file.filename().string(), 3.0f);
}

void PlayExtras::Paste() {
    std::optional<std::string> text = Clipboard::Current().GetText();
    if (!text) {
        // HasText tells text that is there but could not be read from a clipboard without text.
        ShowToast(Clipboard::Current().HasText() ? "The clipboard's text could not be read (too large to paste?)"
                                                 : "The clipboard holds no text");
        return;
    }
    ImportOutcome out = ImportFromInputText(*text);
    ShowToast(out.Summary(), out.ok ? 2.0f : 5.0f);
    // A failed import, or one without a level to start at, leaves the current level in play.
    if (!out.ok || out.firstIndex < 0) return;
    // The collection is chosen before the reload, because the new scene asks ImportedLevels which
    // level to play.
    ImportedLevels::PlayCollection(out.collection, out.firstIndex);
    if (Game* g = game.Get()) g->MoveToNextLevel();  // reloads the play scene on the imported level
}

}  // namespace sq
