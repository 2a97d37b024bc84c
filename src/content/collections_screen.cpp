// The collections screen and the level select on one collection.
#include "content/collections_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "content/imported_levels.h"
#include "content/screens.h"
#include "content/screens_looks.h"
#include "core/play/game.h"
#include "core/progression/levels.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_builder.h"
#include "progress/best_results.h"
#include "ui/panel_manager.h"
#include "ui/scene_manager.h"
#include "ui/screens/missions_list.h"
#include "ui/widgets/small_widgets.h"

namespace sq {

using namespace screens;
using namespace collection_names;

namespace {

// Rows stand 198 apart, top to top, so six of them take 6 * 198 - 28 = 1160.
constexpr float kRowHeight = 170, kRowGap = 28;
// Where the rows begin below the card's top, and what is left under the last one: a margin, or room for MORE.
constexpr float kRowsTop = 300, kBottomMargin = 80, kBottomWithMore = 200;

// Six rows when they are all there is; five a page with MORE under them otherwise, which the card's height takes.
int32_t RowsPerPage(size_t rows) { return rows <= 6 ? 6 : 5; }

// Rounds down in each unit: 59 gives "59 s", 3599 gives "59 min" and 7325 gives "2 h 2 min".
std::string Duration(int64_t seconds) {
    if (seconds < 60) return std::to_string(seconds) + " s";
    if (seconds < 3600) return std::to_string(seconds / 60) + " min";
    return std::to_string(seconds / 3600) + " h " + std::to_string(seconds / 60 % 60) + " min";
}

struct Row {
    std::string id;  // ImportedLevels::kShippedId for the shipped levels
    std::string title;
    std::string details;
    std::string solvedLine;  // "N / M solved"
};

// Puts the set held by Levels first and the imported collections after it. This order sets both
// the page a row falls on and the number in its button's name.
std::vector<Row> Rows() {
    std::vector<Row> rows;
    auto details = [](const std::string& author, const CollectionStats& st) {
        std::string line = std::to_string(st.solved) + " / " + std::to_string(st.levels) + " solved";
        auto count = [](int64_t n, const char* one, const char* many) {
            return std::to_string(n) + " " + (n == 1 ? one : many);
        };
        // Both counts hang on the moves: with none stored, the pushes are left out too.
        if (st.moves > 0) line += "   " + count(st.moves, "move", "moves") + ", " + count(st.pushes, "push", "pushes");
        if (st.seconds > 0) line += "   " + Duration(st.seconds);
        return author.empty() ? line : author + "\n" + line;
    };
    auto solved = [](const CollectionStats& st) {
        return std::to_string(st.solved) + " / " + std::to_string(st.levels) + " solved";
    };
    if (Levels* levels = Levels::Instance(); levels && levels->levels) {
        // A --levels file takes the shipped levels' place, under its own title and with its own totals.
        const bool file = !Levels::ProgressId().empty();
        const LevelSet& set = *levels->levels;
        // With 3 results kept, a last level index of 10 and 50 levels, solved becomes 10; an index
        // past the end is capped at 50.
        CollectionStats st =
            ImportedLevels::Stats(file ? "set." + Levels::ProgressId() : ImportedLevels::kShippedId, set);
        // Levels won before results were kept count too: everything below the highest reached.
        st.solved = std::max(st.solved, std::min(Levels::LastLevelIndex(), st.levels));
        const std::string title = !file ? "Squish" : set.title.empty() ? "Levels" : set.title;
        rows.push_back({ImportedLevels::kShippedId, title, details(file ? set.author : "", st), solved(st)});
    }
    for (const CollectionInfo& c : ImportedLevels::Collections()) {
        // A collection whose set comes back null gets no row, and the next one takes its number.
        std::shared_ptr<const LevelSet> set = ImportedLevels::Collection(c.id);
        if (!set) continue;
        const CollectionStats st = ImportedLevels::Stats(c.id, *set);
        rows.push_back({c.id, c.title, details(c.author, st), solved(st)});
    }
    return rows;
}

// Goes through the SceneManager when there is one, else straight to the current engine.
void LoadPlay() {
    if (SceneManager* scenes = SceneManager::Instance()) scenes->LoadScene(Game::kPlayScene);
    else if (Engine* e = Engine::Current()) e->LoadScene(Game::kPlayScene);
}

// Opens the level select on a collection: every level open, the one to play next marked.
void ShowLevelsOf(const std::string& id, const std::string& title) {
    PanelManager* panels = PanelManager::Instance();
    if (!panels) return;
    MissionsList* list = panels->showPanel<MissionsList>(PanelManager::kPanelLevels);
    if (!list) return;
    if (id == ImportedLevels::kShippedId) {
        // The list panel is shared, so a collection left from an earlier visit has to go before
        // Init() runs.
        list->collection.reset();
    } else {
        // Index() takes no id, so the collection has to be chosen here before current is read from
        // it.
        ImportedLevels::Browse(id);
        std::shared_ptr<const LevelSet> set = ImportedLevels::Collection(id);
        MissionsList::Collection c;
        c.title = title;
        c.count = set ? int32_t(set->levels.size()) : 0;
        c.current = ImportedLevels::Index();
        // Holds its own share of the set, which keeps the levels alive for as long as the list
        // keeps this callback. An index outside the set counts as unsolved.
        c.solved = [set](int32_t index) {
            return set && index >= 0 && index < int32_t(set->levels.size()) &&
                   BestResults::Get(set->levels[size_t(index)]).known;
        };
        // The collection and index are set before the scene load is asked for; id is a copy
        // because the click comes after this function has returned.
        c.play = [id](int32_t index) {
            ImportedLevels::PlayCollection(id, index);
            LoadPlay();
        };
        list->collection = std::move(c);
    }
    // The panel was already shown above, so the list is set up again now that its collection is in
    // place.
    list->Init();
}

// Fills the card with one page of rows, made anew each time the panel is activated or MORE is
// clicked. BuildCollectionsPanel sets the handles.
class CollectionsPanel : public Behaviour {
public:
    Handle<SceneObject> rows;
    Handle<SceneObject> card;
    Handle<UIButton> more;
    // Counted from 0 and kept while the panel is hidden, so opening it again returns to the same
    // page.
    int32_t page = 0;

    void OnActivated() override { Refresh(); }

    void Refresh() {
        SceneObject* box = rows.Get();
        if (!box) return;
        // Old rows are hidden as well as destroyed, so none can show beside the new ones.
        for (SceneObject* child : box->children()) {
            child->SetActive(false);
            child->Destroy();
        }
        const std::vector<Row> all = Rows();
        const int32_t perPage = RowsPerPage(all.size());
        // Rounds up: 6 rows make one page of six, 7 make two pages of five, and no rows still make
        // one page.
        const int32_t pages = std::max(1, int32_t((all.size() + perPage - 1) / perPage));
        // The list may have become shorter since the page was last turned.
        page = std::clamp(page, 0, pages - 1);
        if (UIButton* m = more.Get()) m->object().SetActive(pages > 1);
        // The card ends under a full page, so turning to a shorter last page does not move it.
        const size_t shown = std::max<size_t>(1, std::min(all.size(), size_t(perPage)));
        // One row gives 300 + 170 + 80 = 550, six give 300 + 1160 + 80 = 1540, and a paged list
        // gives 300 + 962 + 200 = 1462.
        if (SceneObject* c = card.Get())
            SetCardHeight(*c, kRowsTop + float(shown) * (kRowHeight + kRowGap) - kRowGap +
                                  (pages > 1 ? kBottomWithMore : kBottomMargin));
        // With 7 rows the second page runs from 5 up to 7, and its first button is number 6, as
        // numbers count across pages.
        const size_t from = size_t(page) * perPage, to = std::min(all.size(), from + perPage);
        for (size_t i = from; i < to; ++i) {
            const Row& row = all[i];
            const float y = -float(i - from) * (kRowHeight + kRowGap);
            const Rgba color = row.id == ImportedLevels::kShippedId ? kPink : kPurple;
            UIButton* b = UIBuild::Button(*box, kRowPrefix + std::to_string(i + 1), {0.5f, 1}, {0, y},
                                          {860, kRowHeight}, "", color);
            b->object().AddBehaviour<ButtonSound>();
            // The title on the upper half, the details under it, both inside the candy face.
            if (SceneObject* text = b->object().FindDescendant("Text")) text->SetActive(false);
            SceneObject* face = b->object().FindChild("Face");
            SceneObject& on = face ? *face : b->object();
            UILabel* title = UIBuild::Label(on, "Title", {0.5f, 1}, {0, -18}, {800, 70}, row.title, 56, kWhite);
            title->SetBestFit(true, 20, 56);
            title->shadowColor = {0, 0, 0, 0.18f};
            UILabel* details = UIBuild::Label(on, "Details", {0.5f, 0}, {0, 18}, {800, 74}, row.details, 30,
                                              Rgba{1, 1, 1, 0.92f});
            details->SetBestFit(true, 14, 30);
            Log::Info(Log::Format("Collection {0}: {1}: {2}", {std::to_string(i + 1), row.title, row.solvedLine}));
            // Copies, since the row list ends with this call while the button keeps its click
            // handler.
            const std::string id = row.id, name = row.title;
            b->onClick.Add([id, name] { ShowLevelsOf(id, name); });
        }
        MarkUILayoutDirty();
    }
};

}  // namespace

// Builds the panel without rows; Refresh() adds them on activation. An early return added between
// BeginBatch() and EndBatch() would leave the batch open.
void BuildCollectionsPanel(SceneObject& canvas) {
    Engine& e = canvas.engine();
    e.BeginBatch();
    PanelManager* manager = canvas.GetBehaviour<PanelManager>();
    if (!manager) manager = e.FindActive<PanelManager>();
    SceneObject& root = PanelRoot(canvas, kPanel, manager);
    SceneObject& card = Card(root, {0, -30}, {980, 1580}, kPurple, "Collections", nullptr);
    FitCardInLandscape(root, card);
    UIButton* close = CloseButton(card, kCloseButton, {1, 1}, {24, 24});
    close->onClick.AddDesigner([] {
        if (PanelManager* m = PanelManager::Instance()) m->hidePanels();
    });
    UIBuild::Label(card, "Hint", {0.5f, 1}, {0, -190}, {860, 80}, "Pick a collection", 54, kInkSoft);
    // Starts at the same kRowsTop that Refresh() counts into the card's height, so the two must
    // change together.
    UIRect* rows = UIBuild::Rect(card, "Rows", {0.5f, 1}, {0, -kRowsTop}, {860, 1100});
    auto* panel = root.AddBehaviour<CollectionsPanel>();
    panel->rows = Handle<SceneObject>(&rows->object());
    panel->card = Handle<SceneObject>(&card);
    UIButton* more = UIBuild::Button(card, kMoreButton, {0.5f, 0}, {0, 40}, {420, 120}, "MORE", kGold);
    more->object().AddBehaviour<ButtonSound>();
    Handle<CollectionsPanel> ref(panel);
    more->onClick.Add([ref] {
        if (CollectionsPanel* p = ref.Get()) {
            ++p->page;
            const size_t all = Rows().size();
            // Past the last page it wraps to the first: with 7 rows, page 2 gives 2 * 5 >= 7 and
            // becomes 0. Without this, the clamp in Refresh() would hold MORE on the last page.
            if (p->page * RowsPerPage(all) >= int32_t(all)) p->page = 0;
            p->Refresh();
        }
    });
    // Hidden until Refresh() finds more than one page.
    more->object().SetActive(false);
    e.EndBatch();
}

void ShowCollections() {
    if (PanelManager* panels = PanelManager::Instance()) panels->showPanel(kPanel);
}

}  // namespace sq
