// The UI system: the canvases of the loaded scenes, their layout, pointer and key dispatch, and the draw list.
//
// It hooks the engine's input phase (pointer events go to the topmost element that takes them) and its
// render phase (the draw list is rebuilt and handed to the renderer, if one is attached). Layout runs only
// when something changed (UILayoutVersion); per frame it only walks the cached element list, so a settled
// UI allocates nothing.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/listener_list.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_geometry.h"

namespace sq {

class Behaviour;
class Engine;
class SceneObject;
class UICanvas;
class UIFont;
class UIGraphic;
class UIGroup;
class UIRect;
class UIRenderer;

class UISystem {
public:
    static constexpr const char* kDefaultFont = "fonts/Comfortaa-Bold.ttf";

    explicit UISystem(Engine& engine);
    ~UISystem();
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    // The UI system in use (the most recently constructed one that still lives).
    static UISystem* Current();

    UIAtlas& atlas() { return atlas_; }
    // The default font, loaded on first use; null (after one error naming the file) when it can't be read.
    UIFont* defaultFont();
    void SetDefaultFontPath(std::string relativePath);

    // Pixels a pressed pointer must travel before a drag begins.
    float dragThreshold = 10;

    // Lays out again if anything changed, then recomputes every element's screen transform and opacity.
    void Refresh();
    Vec2 screenSize() const;

    // The topmost element taking pointers at a screen point (pixels, origin bottom-left), or null. Elements
    // under an opacity group that does not block raycasts are skipped.
    UIGraphic* HitTest(Vec2 screen);

    // Keyboard and gamepad focus. Tab and Shift+Tab step through the controls a click could reach (on top,
    // interactable, visible) in reading order; the arrows and the d-pad move to the nearest one that way while
    // arrowsMoveFocus says so (null: always; in play the arrows steer the jelly). Enter, Space and the gamepad's A
    // press the focused control; Escape, the gamepad's B and the phone's back press the topmost cancel button,
    // else raise onCancel. Keys the UI takes are marked used. A pointer press hides the focus.
    void SetFocus(Behaviour* submitHandler);
    Behaviour* focus() const { return focus_.Get(); }
    std::function<bool()> arrowsMoveFocus;
    // True while something covers the scene (a panel, a video): then every key press without Ctrl is marked
    // used, so nothing under the cover steps or undoes. Null: never covered.
    std::function<bool()> covered;
    ListenerList<> onCancel;
    bool MoveFocus(int step);         // +1 next, -1 previous in reading order
    bool MoveFocusToward(Vec2 dir);   // screen direction, y up
    bool Cancel();
    // The focused control's screen rectangle while it can be reached; what the highlight is drawn around.
    bool FocusRect(Rect2* out);

    // Step 8: builds the draw list and hands it to the renderer. Called by the engine's render phase.
    void Render();
    const UIDrawList& BuildDrawList();
    UIDrawList& drawList() { return list_; }
    // How many times the draw list was built: a new count means drawList() is this frame's.
    uint64_t listBuilds() const { return listBuilds_; }
    void SetRenderer(UIRenderer* renderer) { renderer_ = renderer; }
    // Handy for tests and tools: whether the render phase draws (default on).
    void SetRenderEachFrame(bool on) { renderEachFrame_ = on; }

    size_t elementCount() const { return nodes_.size(); }

    // Canvases register themselves while active.
    void RegisterCanvas(UICanvas* canvas);
    void UnregisterCanvas(UICanvas* canvas);

private:
    struct Node {
        SceneObject* object;
        UIRect* rect;
        UIGraphic* graphic;
        UIGroup* group;
        UICanvas* canvas;
        int32_t parent;
        Rect2 layout;
        Affine2 toScreen;
        float alpha;
        bool interactable;
        bool blocks;
    };
    struct PointerState {
        bool pressed = false;
        bool dragging = false;
        Vec2 pressPosition{0, 0};
        double pressTime = 0;
        Vec2 lastPosition{0, 0};
        Handle<Behaviour> down, up, click, drag;
        PointerDownHandler* downH = nullptr;
        PointerUpHandler* upH = nullptr;
        PointerClickHandler* clickH = nullptr;
        DragHandler* dragH = nullptr;
    };

    void DispatchInput();
    void Rebuild();
    void Visit(SceneObject* object, int32_t parent, const Rect2& rect, UICanvas* canvas, bool root);
    void UpdateTransforms();
    int HitIndex(Vec2 screen);
    void HandlePointer(const struct PointerEvent& e);
    bool HandleKey(const struct KeyEvent& k);
    struct Focusable {
        Behaviour* control;
        Rect2 rect;
    };
    // Controls a click could reach now, in reading order (rows from the top, then left to right).
    void CollectFocusable(bool cancelOnly);
    bool Reachable(size_t node, Behaviour* control);
    void Focus(Behaviour* control);
    void EmitFocusRing();
    std::vector<Focusable> focusable_;

    Engine& engine_;
    UISystem* previous_ = nullptr;
    UIAtlas atlas_;
    std::unique_ptr<UIFont> font_;
    std::string fontPath_ = kDefaultFont;
    bool fontFailed_ = false;
    std::vector<UICanvas*> canvases_;
    std::vector<Node> nodes_;
    uint32_t seenVersion_ = 0;
    Vec2 seenScreen_{-1, -1};
    std::array<PointerState, 8> pointers_;
    Handle<Behaviour> focus_;
    SubmitHandler* focusH_ = nullptr;
    UIDrawList list_;
    UIRenderer* renderer_ = nullptr;
    uint64_t listBuilds_ = 0;
    bool renderedOnce_ = false;  // the first render's time goes to the log (start-up figures)
    bool renderEachFrame_ = true;
    ListenerId inputListener_ = 0, renderListener_ = 0;
};

}  // namespace sq
