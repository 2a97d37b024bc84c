// The menu's imports: its collections button and the ways levels arrive there.
#include "content/menu_imports.h"

#include <optional>
#include <string>

#include "content/best_replay.h"
#include "content/collections_screen.h"
#include "content/daily_play.h"
#include "content/imported_levels.h"
#include "content/play_extras.h"
#include "content/play_hud_style.h"
#include "content/text_imports.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "platform/base/log.h"
#include "platform/device/clipboard.h"
#include "platform/device/file_picker.h"
#include "ui/scene_manager.h"

namespace sq {
namespace {

// On the menu canvas: the imported levels' button, and imports by Ctrl+V, a dropped file or the host's file
// chooser.
class MenuExtras : public Behaviour {
public:
    Handle<UIButton> importedButton;
    Handle<UILabel> message;

    void EachFrame() override {
        if (UIButton* b = importedButton.Get()) {
            const bool any = ImportedLevels::AnyCollection() || !Levels::ProgressId().empty();
            if (b->object().activeSelf() != any) b->object().SetActive(any);
        }
        const Input& in = engine().input();
        for (const KeyEvent& k : in.keyEvents())
            if (k.down && k.ctrl && k.key == KeyCode::V) {
                if (std::optional<std::string> text = Clipboard::Current().GetText()) Take(ImportFromInputText(*text));
                else
                    Say(Clipboard::Current().HasText() ? "The clipboard's text could not be read (too large to paste?)"
                                                       : "The clipboard holds no text");
            }
        for (const std::string& text : in.textEvents()) Take(ImportFromInputText(text));
    }

    void Take(const ImportOutcome& out) {
        Say(out.Summary());
        if (!out.ok || out.firstIndex < 0) return;
        ImportedLevels::PlayCollection(out.collection, out.firstIndex);
        LoadPlay();
    }
    void Say(const std::string& text) {
        Log::Info("Menu: " + text);
        if (UILabel* l = message.Get()) l->SetText(text);
    }
    void LoadPlay() {
        if (SceneManager* scenes = SceneManager::Instance()) scenes->LoadScene(Game::kPlayScene);
        else engine().LoadScene(Game::kPlayScene);
    }
};

}  // namespace

void AddMenuExtras(SceneObject& canvas) {
    // The menu is where imported and daily play end: its play button goes back to the level set.
    ImportedLevels::Stop();
    DailyPlay::Stop();
    BestReplay::Stop();
    auto* menu = canvas.AddBehaviour<MenuExtras>();
    // Between the skins and settings openers, clear of the daily puzzle's entry under play.
    UIButton* imported = UIBuild::Button(canvas, extras_names::kImportedButton, {0.5f, 0}, {0, 225}, {300, 120}, "COLLECTIONS",
                                         Rgba::FromHex(0x9b7bf0));
    imported->object().AddBehaviour<ButtonSound>();
    // One word: shrunk to fit on one line, never broken inside ("COLLECTI / ONS").
    if (SceneObject* face = imported->object().FindChild("Face"))
        if (SceneObject* text = face->FindChild("Text"))
            if (UILabel* label = text->GetBehaviour<UILabel>()) label->SetWrap(false);
    menu->importedButton = Handle<UIButton>(imported);
    // Only the ways this device has: a phone has no Ctrl+V and nothing to drop, but the browser can open a file.
    FilePicker* picker = FilePicker::Current();
    const char* how = !picker               ? "Ctrl+V or drop a file to import levels"
                      : picker->TouchFirst() ? "Tap here to import a level file"
                                             : "Ctrl+V, drop a file or click here to import levels";
    UILabel* message = UIBuild::Label(canvas, "ImportMessage", {0.5f, 0}, {0, 405}, {940, 80}, how, 40, play_hud::kTextColor);
    message->SetWrap(true);
    menu->message = Handle<UILabel>(message);
    Log::Info(std::string("Menu: ") + how);
    if (picker) {
        message->raycastTarget = true;
        UIButton* open = message->object().AddBehaviour<UIButton>();
        open->pressedScale = 0.97f;
        play_hud::OnClick(open, [] {
            if (FilePicker* p = FilePicker::Current()) p->Open();
        });
    }
    play_hud::OnClick(imported, [] { ShowCollections(); });
    // A --levels file is a collection too, listed there with its progress.
    imported->object().SetActive(ImportedLevels::AnyCollection() || !Levels::ProgressId().empty());
}

}  // namespace sq
