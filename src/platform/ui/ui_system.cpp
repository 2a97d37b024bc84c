// Layout, hit testing, pointer dispatch and draw-list building over every active canvas.
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/base/files.h"
#include "platform/base/frame_parts.h"
#include "platform/base/log.h"
#include "platform/engine/engine.h"
#include "platform/gfx/driver_time.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_font.h"
#include "platform/ui/ui_graphic.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_renderer.h"

namespace sq {
namespace {

// Keeps a flat list of nodes for the active canvases and answers everything from it: drawing, hit
// tests and keyboard focus. A rebuild walks the scene depth first, so parents come before their
// children and list order is also draw order, back to front. Refresh must run before the list is
// used, as it rebuilds when the layout counter or the screen size changed and then recomputes
// transforms, opacity and blocking. Input events go from the engine's input phase to the handlers
// found on the hit object or its ancestors, and rendering walks the same nodes to fill the draw
// list.
UISystem* g_current = nullptr;

// The nearest active handler of kind T on the object or its ancestors.
template <class T>
T* FindHandler(SceneObject* o, Handle<Behaviour>& owner) {
    // Climbs from the object to the root and takes the first match. The handler interface is found
    // by dynamic_cast, and since a bare T pointer cannot tell whether its object still exists, the
    // owner handle is returned with it; callers test that handle before each later call.
    for (; o; o = o->parent()) {
        for (const auto& b : o->behaviours()) {
            if (!b->IsAlive() || !b->isActiveAndEnabled()) continue;
            if (T* t = dynamic_cast<T*>(b.get())) {
                owner = Handle<Behaviour>(b.get());
                return t;
            }
        }
    }
    owner.Reset();
    return nullptr;
}

// Checks just the component's own switch. Callers use it on objects the layout walk has already
// found active.
template <class T>
T* EnabledBehaviour(SceneObject* o) {
    T* t = o->GetBehaviour<T>();
    return t && t->enabled() ? t : nullptr;
}

}  // namespace

UISystem::UISystem(Engine& engine) : engine_(engine), previous_(g_current) {
    g_current = this;
    nodes_.reserve(512);
    list_.Reserve(2048);
    inputListener_ = engine_.onInputPhase.Add([this] { DispatchInput(); });
    renderListener_ = engine_.onRender.Add([this] {
        if (renderEachFrame_) Render();
    });
}

UISystem::~UISystem() {
    engine_.onInputPhase.Remove(inputListener_);
    engine_.onRender.Remove(renderListener_);
    // Systems nest like a stack: the newest is the current one, and on its end the one before
    // takes over.
    if (g_current == this) g_current = previous_;
}

UISystem* UISystem::Current() { return g_current; }

UIFont* UISystem::defaultFont() {
    // Loaded on first use. A failure is remembered, so it is logged once and the file is not tried
    // again until SetDefaultFontPath clears the flag.
    if (font_) return font_.get();
    if (fontFailed_) return nullptr;
    std::string error;
    font_ = UIFont::Load(AssetPath(fontPath_).string(), atlas_, &error);
    if (!font_) {
        fontFailed_ = true;
        Log::Error("UI font missing, texts are not drawn: " + error);
    }
    return font_.get();
}

void UISystem::SetDefaultFontPath(std::string relativePath) {
    fontPath_ = std::move(relativePath);
    font_.reset();
    fontFailed_ = false;
    MarkUILayoutDirty();
}

Vec2 UISystem::screenSize() const {
    // At least 1 by 1, so a window reported with no size still gives a usable rectangle.
    const Input& in = engine_.input();
    return {float(std::max(1, in.screenWidth())), float(std::max(1, in.screenHeight()))};
}

void UISystem::RegisterCanvas(UICanvas* canvas) {
    // Registering the same canvas twice keeps one entry, otherwise it would be laid out and drawn
    // twice.
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
    MarkUILayoutDirty();
}

void UISystem::UnregisterCanvas(UICanvas* canvas) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), canvas), canvases_.end());
    MarkUILayoutDirty();
}

void UISystem::SetFocus(Behaviour* b) {
    focus_ = Handle<Behaviour>(b);
    // The handler pointer is usable only while focus_ is alive, so the two are set together. For
    // null the cast gives null as well.
    focusH_ = dynamic_cast<SubmitHandler*>(b);
}

// ---- Layout ----

void UISystem::Refresh() {
    Vec2 screen = screenSize();
    // Tree and rectangles are redone only on a change, but transforms run every time, because
    // object scale, press scale and group alpha can change without touching the counter.
    if (seenVersion_ != UILayoutVersion() || screen != seenScreen_) Rebuild();
    UpdateTransforms();
}

void UISystem::Rebuild() {
    // The version is noted before the walk, so a bump made during it still differs afterwards and
    // leads to another rebuild.
    seenVersion_ = UILayoutVersion();
    seenScreen_ = screenSize();
    nodes_.clear();
    // Camera canvases under overlay ones, then by sort order, ties in registration order (insertion sort:
    // stable and free of allocations).
    auto before = [](const UICanvas* a, const UICanvas* b) {
        int ma = a->renderMode() == UICanvas::RenderMode::Camera ? 0 : 1;
        int mb = b->renderMode() == UICanvas::RenderMode::Camera ? 0 : 1;
        return ma != mb ? ma < mb : a->sortOrder < b->sortOrder;
    };
    for (size_t i = 1; i < canvases_.size(); ++i)
        for (size_t j = i; j > 0 && before(canvases_[j], canvases_[j - 1]); --j) std::swap(canvases_[j], canvases_[j - 1]);
    for (UICanvas* c : canvases_) {
        if (!c->IsAlive() || !c->isActiveAndEnabled()) continue;
        Visit(&c->object(), -1, c->RectFor(seenScreen_), c, true);
    }
}

// Adds the object and then its subtree, with `given` as the rectangle already worked out by the
// caller. The parent is kept as an index because nodes_ may move in memory as it grows.
void UISystem::Visit(SceneObject* o, int32_t parent, const Rect2& given, UICanvas* canvas, bool root) {
    if (!o->activeInHierarchy()) return;
    if (!root && o->GetBehaviour<UICanvas>()) return;  // a nested canvas lays itself out
    Node n{};
    n.object = o;
    n.rect = o->GetBehaviour<UIRect>();
    n.graphic = EnabledBehaviour<UIGraphic>(o);
    n.group = EnabledBehaviour<UIGroup>(o);
    n.canvas = canvas;
    n.parent = parent;
    n.layout = given;
    if (n.rect) n.rect->rect_ = given;
    const int32_t index = int32_t(nodes_.size());
    nodes_.push_back(n);
    const UIGridLayout* grid = EnabledBehaviour<UIGridLayout>(o);
    int cell = 0;
    for (SceneObject* child : o->children()) {
        if (!child->IsAlive() || !child->activeInHierarchy()) continue;
        UIRect* cr = child->GetBehaviour<UIRect>();
        Rect2 r = given;
        // In a grid the cell replaces the child's own anchors and size. Inactive children and
        // those without a UIRect use up no cell, so they leave no gap; a child without a UIRect
        // takes over its parent's rectangle.
        if (grid && cr) {
            r = grid->Cell(given, cell++);
        } else if (cr) {
            r = cr->Compute(given);
        }
        Visit(child, index, r, canvas, false);
    }
}

void UISystem::UpdateTransforms() {
    // One forward pass is enough: a parent stands before its children, so its values are final
    // when they are read here.
    for (size_t i = 0; i < nodes_.size(); ++i) {
        Node& n = nodes_[i];
        const Node* p = n.parent >= 0 ? &nodes_[size_t(n.parent)] : nullptr;
        // A root starts from the canvas scale, which takes canvas units to screen pixels; the
        // others start from their parent's transform.
        Affine2 base = p ? p->toScreen : Affine2{Vec2(n.canvas->ScaleFor(seenScreen_)), {0, 0}};
        Vec3 ls = n.object->localScale();
        Vec2 s{ls.x, ls.y};
        if (n.rect) s *= n.rect->pressScale();
        // A root's own object scale is not applied. For the others the pivot stays in place: with
        // the pivot at x = 100 and scale 0.9, x = 0 moves to 10.
        if (p && s != Vec2(1, 1)) {
            Vec2 pivot = n.layout.min + (n.rect ? n.rect->pivot() : Vec2(0.5f)) * n.layout.size();
            base = base.After(Affine2::ScaleAbout(pivot, s));
        }
        n.toScreen = base;
        if (n.rect) n.rect->toScreen_ = base;
        // Ignoring parent groups restarts alpha and interactable but not blocks. Under a parent at
        // 0.5, a group of 0.5 gives 0.25, or 0.5 if it ignores the parent.
        bool reset = n.group && n.group->ignoreParentGroups;
        n.alpha = (p && !reset ? p->alpha : 1.0f) * (n.group ? n.group->alpha : 1.0f);
        n.interactable = (p && !reset ? p->interactable : true) && (!n.group || n.group->interactable);
        n.blocks = (p ? p->blocks : true) && (!n.group || n.group->blocksRaycasts);
    }
}

// ---- Pointers ----

int UISystem::HitIndex(Vec2 screen) {
    // Goes backwards because later nodes are drawn on top. A graphic that is not interactable is
    // still returned, so it shields what lies under it; callers check interactable themselves.
    // Nodes must be fresh, as nothing is refreshed here.
    for (size_t k = nodes_.size(); k-- > 0;) {
        const Node& n = nodes_[k];
        if (!n.blocks || !n.graphic || !n.graphic->raycastTarget) continue;
        if (n.toScreen.Apply(n.layout).Contains(screen)) return int(k);
    }
    return -1;
}

UIGraphic* UISystem::HitTest(Vec2 screen) {
    Refresh();
    int k = HitIndex(screen);
    return k >= 0 ? nodes_[size_t(k)].graphic : nullptr;
}

void UISystem::DispatchInput() {
    const auto& pointers = engine_.input().pointerEvents();
    const auto& keys = engine_.input().keyEvents();
    if (pointers.empty() && keys.empty()) return;
    for (const PointerEvent& e : pointers) {
        Refresh();  // handlers of the previous event may have changed the UI
        HandlePointer(e);
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i].down) continue;
        // Asked before the key is handled: a key that closes the cover was still meant for it.
        const bool underCover = !keys[i].ctrl && covered && covered();
        // HandleKey stands first so that it runs under a cover too; the other way round, the short
        // circuit would skip it. Either reason marks the key as used.
        if (HandleKey(keys[i]) || underCover) engine_.input().MarkKeyUsed(i);
    }
}

// ---- Focus ----

bool UISystem::HandleKey(const KeyEvent& k) {
    // True means the UI used the key, and DispatchInput then marks it for the rest of the program.
    // Tab with Ctrl is not taken.
    switch (k.key) {
        case KeyCode::Tab: return !k.ctrl && MoveFocus(k.shift ? -1 : 1);
        case KeyCode::Left: case KeyCode::PadLeft:
        case KeyCode::Right: case KeyCode::PadRight:
        case KeyCode::Up: case KeyCode::PadUp:
        case KeyCode::Down: case KeyCode::PadDown: {
            // With no callback set, arrows move the focus; a callback that returns false leaves
            // the key unused.
            if (arrowsMoveFocus && !arrowsMoveFocus()) return false;
            const Vec2 dir = k.key == KeyCode::Left || k.key == KeyCode::PadLeft     ? Vec2(-1, 0)
                             : k.key == KeyCode::Right || k.key == KeyCode::PadRight ? Vec2(1, 0)
                             : k.key == KeyCode::Up || k.key == KeyCode::PadUp       ? Vec2(0, 1)
                                                                                     : Vec2(0, -1);
            return MoveFocusToward(dir);
        }
        case KeyCode::Enter: case KeyCode::Space: case KeyCode::GamepadA: {
            Behaviour* b = focus_.Get();
            if (!b || !focusH_ || !b->isActiveAndEnabled()) return false;
            // A panel opened over the focused control (by this very key, often) takes the key: it presses
            // nothing beneath and brings the focus to what can be reached.
            CollectFocusable(false);
            if (std::none_of(focusable_.begin(), focusable_.end(), [b](const Focusable& f) { return f.control == b; }))
                return MoveFocus(1);
            focusH_->OnSubmit();
            return true;
        }
        case KeyCode::Escape: case KeyCode::GamepadB: return Cancel();
        default: return false;
    }
}

// Puts the control through the same test as a real click on its middle, so the keyboard cannot
// press what a pointer could not. Nearly transparent controls and those under a pixel in size are
// left out first.
bool UISystem::Reachable(size_t node, Behaviour* control) {
    const Node& n = nodes_[node];
    if (!n.interactable || n.alpha <= 0.05f) return false;
    const Rect2 r = n.toScreen.Apply(n.layout);
    if (r.width() < 1 || r.height() < 1) return false;
    // Where a click on its middle would land: anything over it (a panel, the dimming overlay) takes it instead.
    const int hit = HitIndex(r.center());
    if (hit < 0) return false;
    Handle<Behaviour> owner;
    FindHandler<PointerClickHandler>(nodes_[size_t(hit)].object, owner);
    // The hit may be a child, such as an icon on a button. Its nearest click handler is what has
    // to match.
    return owner.Get() == control;
}

// Fills focusable_ in reading order, top row first and left to right in a row. With cancelOnly it
// takes just the buttons whose cancel flag is set.
void UISystem::CollectFocusable(bool cancelOnly) {
    Refresh();
    focusable_.clear();
    for (size_t i = 0; i < nodes_.size(); ++i) {
        SceneObject* o = nodes_[i].object;
        Behaviour* control = nullptr;
        if (UIButton* b = EnabledBehaviour<UIButton>(o); b && b->IsInteractable() && (!cancelOnly || b->cancel))
            control = b;
        else if (UIToggle* t = EnabledBehaviour<UIToggle>(o); !cancelOnly && t && t->IsInteractable())
            control = t;
        if (control && Reachable(i, control))
            focusable_.push_back({control, nodes_[i].toScreen.Apply(nodes_[i].layout)});
    }
    // Rows: controls whose middles lie within half the smaller height of each other read left to right.
    std::stable_sort(focusable_.begin(), focusable_.end(),
                     [](const Focusable& a, const Focusable& b) { return a.rect.center().y > b.rect.center().y; });
    size_t row = 0;
    // Runs one step past the end so that the last row is sorted too.
    for (size_t i = 1; i <= focusable_.size(); ++i) {
        if (i < focusable_.size()) {
            const Focusable& first = focusable_[row];
            const Focusable& f = focusable_[i];
            // Measured from the first control of the row, not the previous one, so a slowly
            // falling staircase does not merge into one row. With heights 80 and 60 the tolerance
            // is 30: middles at 500 and 470 share a row, 469 starts a new one.
            const float tolerance = 0.5f * std::min(first.rect.height(), f.rect.height());
            if (first.rect.center().y - f.rect.center().y <= tolerance) continue;
        }
        std::stable_sort(focusable_.begin() + std::ptrdiff_t(row), focusable_.begin() + std::ptrdiff_t(i),
                         [](const Focusable& a, const Focusable& b) { return a.rect.center().x < b.rect.center().x; });
        row = i;
    }
}

void UISystem::Focus(Behaviour* control) {
    if (control == focus_.Get()) return;
    SetFocus(control);
    if (control) Log::Info("Focus: " + control->object().name());
}

bool UISystem::MoveFocus(int step) {
    CollectFocusable(false);
    if (focusable_.empty()) return false;
    const int n = int(focusable_.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (focusable_[size_t(i)].control == focus_.Get()) at = i;
    // Wraps at both ends. From index 0 of 4, step -1 gives (-1 % 4 + 4) % 4 = 3; the added n is
    // needed because % keeps the minus sign. With nothing focused, forward starts at the first and
    // backward at the last.
    const int next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    Focus(focusable_[size_t(next)].control);
    return true;
}

// Picks the nearest control in a direction, judged by middles in screen pixels. With no reachable
// control focused, the first in reading order gets the focus.
bool UISystem::MoveFocusToward(Vec2 dir) {
    CollectFocusable(false);
    if (focusable_.empty()) return false;
    const Focusable* from = nullptr;
    for (const Focusable& f : focusable_)
        if (f.control == focus_.Get()) from = &f;
    if (!from) {
        Focus(focusable_.front().control);
        return true;
    }
    const Vec2 p = from->rect.center();
    const Focusable* best = nullptr;
    float bestScore = 0;
    for (const Focusable& f : focusable_) {
        const Vec2 d = f.rect.center() - p;
        const float along = d.x * dir.x + d.y * dir.y;
        if (&f == from || along <= 1) continue;
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        if (across > 1.5f * along) continue;  // more beside than ahead: not that way
        // Distance to the side counts double, so a control straight ahead can beat a nearer one
        // off the line: 200 ahead scores 200, while 100 ahead and 60 aside scores 220.
        const float score = along + 2 * across;
        if (!best || score < bestScore) {
            best = &f;
            bestScore = score;
        }
    }
    // At the edge the focus stays; the key is still the UI's.
    if (best) Focus(best->control);
    return true;
}

bool UISystem::Cancel() {
    CollectFocusable(true);
    if (!focusable_.empty()) {
        // The topmost: the last in draw order among those a click reaches. Reading order lost that, so ask the nodes.
        Behaviour* top = nullptr;
        // Each match overwrites the one before, so the last one in draw order remains.
        for (const Node& n : nodes_)
            for (const Focusable& f : focusable_)
                if (&f.control->object() == n.object) top = f.control;
        if (auto* b = dynamic_cast<UIButton*>(top)) {
            Log::Info("Back: " + b->object().name());
            b->Press();
            return true;
        }
    }
    // Without a cancel button or a listener the key is reported as unused, so others may act on
    // it.
    if (onCancel.Count() == 0) return false;
    onCancel.Raise();
    return true;
}

// Gives the focused control's rectangle in screen pixels. It returns false and leaves *out alone
// if the control is gone, inactive or covered. It reads nodes_ as they stand, so refresh first.
bool UISystem::FocusRect(Rect2* out) {
    Behaviour* b = focus_.Get();
    if (!b || !b->isActiveAndEnabled()) return false;
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].object != &b->object()) continue;
        if (!Reachable(i, b)) return false;
        if (out) *out = nodes_[i].toScreen.Apply(nodes_[i].layout);
        return true;
    }
    return false;
}

void UISystem::EmitFocusRing() {
    Rect2 r;
    if (!focus_.Get() || !FocusRect(&r)) return;
    const Vec2 uv = atlas_.whiteUv();
    auto ring = [&](float gap, float width, Rgba color) {
        // Four strips round a hollow middle. The top and bottom ones span the full width and the
        // sides fit between them, so no corner is blended twice.
        const Rect2 o{r.min - Vec2(gap + width), r.max + Vec2(gap + width)};
        const Rect2 i{r.min - Vec2(gap), r.max + Vec2(gap)};
        list_.BeginElement();
        list_.AddQuad({o.min, {o.max.x, i.min.y}}, uv, uv, color, UIQuadMode::Sprite);
        list_.AddQuad({{o.min.x, i.max.y}, o.max}, uv, uv, color, UIQuadMode::Sprite);
        list_.AddQuad({{o.min.x, i.min.y}, {i.min.x, i.max.y}}, uv, uv, color, UIQuadMode::Sprite);
        list_.AddQuad({{i.max.x, i.min.y}, {o.max.x, i.max.y}}, uv, uv, color, UIQuadMode::Sprite);
    };
    // Dark round light, so it reads on the pale cards and on the dim overlay alike.
    ring(4, 10, {0.17f, 0.11f, 0.27f, 0.95f});
    // The light ring covers 7 to 12 pixels out and the dark one 4 to 14, which leaves a dark edge
    // of 3 inside and 2 outside. It must come second to lie on top.
    ring(7, 5, {1, 1, 1, 1});
}

void UISystem::HandlePointer(const PointerEvent& e) {
    // The id is the index into pointers_, so ids outside it are dropped.
    if (e.pointerId < 0 || e.pointerId >= int32_t(pointers_.size())) return;
    PointerState& ps = pointers_[size_t(e.pointerId)];
    PointerEventData d;
    d.pointerId = e.pointerId;
    d.position = e.position;
    d.time = e.time;
    switch (e.type) {
        case PointerEventType::Down: {
            focus_.Reset();  // the pointer is in use: no ring
            focusH_ = nullptr;
            ps = PointerState{};
            ps.pressed = true;
            ps.pressPosition = ps.lastPosition = e.position;
            ps.pressTime = d.pressTime = e.time;
            d.pressPosition = e.position;
            int k = HitIndex(e.position);
            if (k < 0 || !nodes_[size_t(k)].interactable) return;  // caught by whatever is there, or nothing
            SceneObject* o = nodes_[size_t(k)].object;
            // Each kind is looked up by itself, so the click may belong to a button and the drag
            // to one of its ancestors.
            ps.downH = FindHandler<PointerDownHandler>(o, ps.down);
            ps.upH = FindHandler<PointerUpHandler>(o, ps.up);
            ps.clickH = FindHandler<PointerClickHandler>(o, ps.click);
            ps.dragH = FindHandler<DragHandler>(o, ps.drag);
            if (ps.downH && ps.down) ps.downH->OnPointerDown(d);
            return;
        }
        case PointerEventType::Move: {
            if (!ps.pressed) return;
            d.pressPosition = ps.pressPosition;
            d.pressTime = ps.pressTime;
            d.delta = e.position - ps.lastPosition;
            ps.lastPosition = e.position;
            if (!ps.dragH || !ps.drag) return;
            // Small movements stay below the threshold and start no drag. The event that crosses
            // it sends OnDragBegin and then OnDrag, with a delta that holds just the last
            // movement; the whole way follows from pressPosition.
            if (!ps.dragging && glm::length(e.position - ps.pressPosition) >= dragThreshold) {
                ps.dragging = true;
                ps.dragH->OnDragBegin(d);
            }
            // The handle is tested again because OnDragBegin may have destroyed its owner.
            if (ps.dragging && ps.drag) ps.dragH->OnDrag(d);
            return;
        }
        case PointerEventType::Up: {
            if (!ps.pressed) return;
            d.pressPosition = ps.pressPosition;
            d.pressTime = ps.pressTime;
            d.delta = e.position - ps.lastPosition;
            // The slot is cleared before any handler runs, and the rest works on the copy. Order
            // for the handlers: up, drag end, click.
            PointerState s = ps;
            ps = PointerState{};
            if (s.upH && s.up) s.upH->OnPointerUp(d);
            if (s.dragging && s.dragH && s.drag) s.dragH->OnDragEnd(d);
            if (s.clickH && s.click) {
                // The up and drag-end handlers may have changed the UI, so the hit is taken from
                // fresh nodes. A click needs the release to find the same click owner as the
                // press.
                Refresh();
                int k = HitIndex(e.position);
                if (k >= 0 && nodes_[size_t(k)].interactable) {
                    Handle<Behaviour> over;
                    FindHandler<PointerClickHandler>(nodes_[size_t(k)].object, over);
                    if (over.Get() == s.click.Get() && s.click) s.clickH->OnPointerClick(d);
                }
            }
            return;
        }
    }
}

// ---- Drawing ----

const UIDrawList& UISystem::BuildDrawList() {
    Refresh();
    list_.Clear();
    ++listBuilds_;
    for (const Node& n : nodes_) {
        // Invisible elements are skipped, but their nodes stay in the list and can still be hit.
        if (!n.graphic || n.alpha <= 0.002f) continue;
        UIDrawContext ctx{&list_, &atlas_, n.toScreen, n.layout, n.alpha};
        n.graphic->Emit(ctx);
    }
    // Added last, so the ring lies above all canvases.
    EmitFocusRing();
    return list_;
}

void UISystem::Render() {
    FrameParts::Scope part(FramePart::UIDraw);
    // Only the first render with a renderer present is timed and logged; without one the list is
    // still built.
    const bool first = renderer_ && !renderedOnce_;
    const auto started = first ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    BuildDrawList();
    if (renderer_) {
        DriverTime::Scope driver;
        // The list has to be built first: Emit receives the atlas and may add to it, and Draw
        // uploads what was added before drawing the quads that use it.
        renderer_->Draw(list_, atlas_, screenSize());
    }
    if (!first) return;
    renderedOnce_ = true;
    Log::Info("Start-up: first UI render took " +
              std::to_string(
                  std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                      .count()) +
              " ms");
}

}  // namespace sq
