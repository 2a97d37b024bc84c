// The UI system: the canvases of the loaded scenes, their layout, pointer and key dispatch, and the draw list.
//
// It hooks the engine's input phase (pointer events go to the topmost element that takes them) and its
// render phase (the draw list is rebuilt and handed to the renderer, if one is attached). Layout runs only
// when something changed (UILayoutVersion); per frame it only walks the cached element list, so a settled
// UI allocates nothing.
#pragma once
#include <array>
#include <cstdint>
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

    // Enter and the gamepad's A go to the focused control.
    void SetFocus(Behaviour* submitHandler);
    Behaviour* focus() const { return focus_.Get(); }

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
    bool renderEachFrame_ = true;
    ListenerId inputListener_ = 0, renderListener_ = 0;
};

}  // namespace sq
