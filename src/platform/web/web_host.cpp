// The browser host of the frame loop: the page's animation frames drive the shared frame step; touch, mouse and
// keys arrive through the page's event callbacks and wait in the engine's queue for the next frame. Hiding the
// page (another tab, a locked phone) flushes the store and pauses the game and its sound; the store's folder is
// written to IndexedDB after every change, and a write counts once the browser confirms it.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/frame_parts.h"
#include "platform/base/log.h"
#include "platform/device/app_host.h"
#include "platform/device/clipboard.h"
#include "platform/device/file_picker.h"
#include "platform/device/host_frame.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"

namespace sq {
namespace {

constexpr const char* kCanvas = "#canvas";
// Sharp on a phone without drawing four times the pixels of a 2x screen on a slow GPU.
constexpr double kMaxPixelRatio = 2.0;
// Installed before main, since the menu is built before the host opens; the page's input is made at the open.
BrowserFilePicker g_picker;
[[maybe_unused]] const bool g_pickerInstalled = (FilePicker::Install(&g_picker), true);

// What an import reads at most (ImportedLevels::kMaxTextBytes; that layer is above this one).
constexpr size_t kMaxImportBytes = size_t(8) << 20;

KeyCode MapKey(const char* key) {
    struct Entry {
        const char* name;
        KeyCode code;
    };
    static const Entry kKeys[] = {
        {"ArrowLeft", KeyCode::Left}, {"ArrowRight", KeyCode::Right}, {"ArrowUp", KeyCode::Up},
        {"ArrowDown", KeyCode::Down}, {"Enter", KeyCode::Enter},      {"Escape", KeyCode::Escape},
        {" ", KeyCode::Space},        {"Backspace", KeyCode::Backspace}, {"Tab", KeyCode::Tab},
        {"a", KeyCode::A},            {"d", KeyCode::D},              {"s", KeyCode::S},
        {"w", KeyCode::W},            {"y", KeyCode::Y},              {"z", KeyCode::Z},
        {"c", KeyCode::C},            {"v", KeyCode::V}, {"e", KeyCode::E}, {"l", KeyCode::L},            {"F11", KeyCode::F11},
        {"F12", KeyCode::F12},        {"GoBack", KeyCode::Escape},
    };
    char lower[32];
    size_t n = std::strlen(key);
    if (n >= sizeof(lower)) return KeyCode::Unknown;
    for (size_t i = 0; i <= n; ++i) lower[i] = (n == 1 && key[i] >= 'A' && key[i] <= 'Z') ? char(key[i] + 32) : key[i];
    for (const Entry& e : kKeys)
        if (std::strcmp(e.name, lower) == 0) return e.code;
    return KeyCode::Unknown;
}

class WebHost {
public:
    WebHost(Engine& engine, const HostConfig& config)
        : engine_(engine), config_(config), frame_(engine, config, config.atRest && config.setDrawing) {}

    bool Open() {
        FitCanvas();
        std::string error;
        window_ = Window::Create(config_.window, &error);
        if (!window_) {
            Log::Error(error);
            EM_ASM({ if (Module.squishFailed) Module.squishFailed(UTF8ToString($0)); }, error.c_str());
            return false;
        }
        Log::Info("Graphics: " + window_->glDescription());
        if (config_.ready) config_.ready();
        emscripten_set_touchstart_callback(kCanvas, this, true, &WebHost::OnTouch);
        emscripten_set_touchend_callback(kCanvas, this, true, &WebHost::OnTouch);
        emscripten_set_touchmove_callback(kCanvas, this, true, &WebHost::OnTouch);
        emscripten_set_touchcancel_callback(kCanvas, this, true, &WebHost::OnTouch);
        emscripten_set_mousedown_callback(kCanvas, this, true, &WebHost::OnMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &WebHost::OnMouse);
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &WebHost::OnMouse);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &WebHost::OnKey);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &WebHost::OnKey);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebHost::OnBlur);
        emscripten_set_visibilitychange_callback(this, true, &WebHost::OnVisibility);
        emscripten_set_beforeunload_callback(this, &WebHost::OnUnload);
        ListenForFiles();
        last_ = emscripten_get_now();
        return true;
    }

    void Step() {
        if (paused_) return;  // browsers stop animation frames for hidden pages; some run them slowly instead
        TakeFiles();
        FitCanvas();
        Int2 drawSize = window_->drawableSize();
        UpdateAxes();
        const double now = emscripten_get_now();
        double delta = (now - last_) / 1000.0;
        last_ = now;
        if (resumed_) {
            delta = 0;  // time spent hidden is not game time
            resumed_ = false;
        }
        const bool hadInput = hadInput_;
        hadInput_ = false;
        double before[kParts];
        for (size_t i = 0; i < kParts; ++i) before[i] = FrameParts::Total(FramePart(i));
        HostFrame::Outcome out = frame_.Run(delta, hadInput, drawSize);
        if (out.present) frame_.Presented();
        for (size_t i = 0; i < kParts; ++i) partsMs_[i] = (FrameParts::Total(FramePart(i)) - before[i]) * 1000.0;
        EM_ASM({ if (Module.squishFrame) Module.squishFrame($0, $1, $2, $3); }, out.present ? 1 : 0,
               frame_.lastStepSeconds() * 1000.0, frame_.lastStepBeforeDriverSeconds() * 1000.0, partsMs_);
        if (out.stop) {
            Persist();
            frame_.LogSummary();
            emscripten_cancel_main_loop();
        }
    }

    static void StepThunk(void* self) { static_cast<WebHost*>(self)->Step(); }

    // The names of the frame's parts, in the order Module.squishFrame gets their times.
    static std::string PartNames() {
        std::string names;
        for (const char* n : kFramePartNames) names += (names.empty() ? "" : ",") + std::string(n);
        return names;
    }

private:
    // Pastes, dropped files and files chosen in the file input (web/pre.js). A chosen or dropped file arrives as
    // a dropped file does on the desktop; a paste is what the clipboard answers to the Ctrl+V it follows.
    static void ListenForFiles() { EM_ASM({ Module.squishFiles.listen($0); }, int(kMaxImportBytes)); }

    void TakeFiles() {
        if (std::optional<std::string> text = NextText(0))
            if (auto* c = dynamic_cast<BrowserClipboard*>(&Clipboard::Current())) c->Pasted(*text);
        while (std::optional<std::string> event = NextText(1)) {
            Log::Info("Opened " + event->substr(5));
            engine_.input().PushText(std::move(*event));
            hadInput_ = true;
        }
    }
    static std::optional<std::string> NextText(int queue) {
        const int n = EM_ASM_INT({ return Module.squishFiles.nextLength($0); }, queue);
        if (n <= 0) return std::nullopt;
        std::string text(size_t(n), '\0');
        EM_ASM({ Module.squishFiles.next($0, $1, $2); }, queue, text.data(), n);
        text.resize(size_t(n - 1));
        return text;
    }

    void Persist() {
        if (config_.persist) config_.persist();
        EM_ASM({ if (Module.squishStore) Module.squishStore.sync(); });
    }

    // The canvas fills its box in the page; its pixels follow the box and the device's pixel ratio.
    void FitCanvas() {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
        const double ratio = std::min(emscripten_get_device_pixel_ratio(), kMaxPixelRatio);
        const int w = std::max(1, int(std::lround(cssW * ratio)));
        const int h = std::max(1, int(std::lround(cssH * ratio)));
        int curW = 0, curH = 0;
        emscripten_get_canvas_element_size(kCanvas, &curW, &curH);
        if (curW != w || curH != h) {
            emscripten_set_canvas_element_size(kCanvas, w, h);
            hadInput_ = true;  // a new size redraws even at rest
        }
    }

    Vec2 ToScreen(double cssX, double cssY) const {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
        int w = 0, h = 0;
        emscripten_get_canvas_element_size(kCanvas, &w, &h);
        const double sx = cssW > 0 ? w / cssW : 1, sy = cssH > 0 ? h / cssH : 1;
        return Vec2(float(cssX * sx), float(h - cssY * sy));
    }

    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
        auto* self = static_cast<WebHost*>(user);
        const double now = self->EventTime();
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            if (!t.isChanged) continue;
            PointerEventType kind = type == EMSCRIPTEN_EVENT_TOUCHSTART ? PointerEventType::Down
                                    : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? PointerEventType::Move
                                                                         : PointerEventType::Up;
            self->engine_.input().PushPointer(
                {kind, int32_t(1 + (t.identifier & 0xffff)), self->ToScreen(t.targetX, t.targetY), now});
        }
        self->hadInput_ = true;
        return true;  // no scrolling, zooming, text selection or emulated mouse events
    }

    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
        auto* self = static_cast<WebHost*>(user);
        const double now = self->EventTime();
        if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return false;
        Vec2 p = self->ToScreen(e->targetX, e->targetY);
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
            self->mouseDown_ = true;
            self->engine_.input().PushPointer({PointerEventType::Down, 0, p, now});
        } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
            if (!self->mouseDown_) return false;
            self->mouseDown_ = false;
            self->engine_.input().PushPointer({PointerEventType::Up, 0, p, now});
        } else {
            self->engine_.input().PushPointer({PointerEventType::Move, 0, p, now});
        }
        self->hadInput_ = true;
        return type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    }

    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
        auto* self = static_cast<WebHost*>(user);
        KeyCode k = MapKey(e->key);
        if (k == KeyCode::Unknown) return false;  // the browser's own keys (reload, zoom, devtools) keep working
        const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
        self->SetHeld(k, down);
        if (down && e->repeat) return true;
        if (down && k == KeyCode::F11) self->window_->ToggleFullscreen();
        if (down && k == KeyCode::F12) {
            self->frame_.RequestScreenshot("/tmp/squish-screenshot.png");
        }
        const bool ctrl = e->ctrlKey || e->metaKey;  // Cmd on a Mac keyboard
        self->engine_.input().PushKey({k, down, e->shiftKey != 0, ctrl, self->EventTime()});
        self->hadInput_ = true;
        return !(ctrl && k == KeyCode::V);  // the browser's paste follows, with the text
    }

    static EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* user) {
        static_cast<WebHost*>(user)->ReleaseAll();
        return false;
    }

    // Keys held when the page lost focus never report their release.
    void ReleaseAll() {
        held_ = 0;
        mouseDown_ = false;
        engine_.input().ReleaseAllKeys(EventTime());
        hadInput_ = true;
    }

    // An event's time on the engine's real clock: the last frame's time plus what has passed since it began.
    double EventTime() const { return engine_.realTime() + (emscripten_get_now() - last_) / 1000.0; }

    static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
        auto* self = static_cast<WebHost*>(user);
        self->SetPaused(e->hidden != 0);
        return false;
    }

    // Another tab, a minimised browser or a locked phone: the game, its timers and its sound stop and the store
    // is flushed; all of it comes back with the page.
    void SetPaused(bool paused) {
        if (paused == paused_) return;
        paused_ = paused;
        if (paused) {
            Log::Info("Paused: the page is hidden");
            ReleaseAll();
            Persist();
        } else {
            Log::Info("Resumed");
            resumed_ = true;
            hadInput_ = true;
        }
        engine_.SetApplicationPaused(paused);
        if (config_.paused) config_.paused(paused);
    }

    static const char* OnUnload(int, const void*, void* user) {
        static_cast<WebHost*>(user)->Persist();
        return nullptr;
    }

    void SetHeld(KeyCode k, bool down) {
        const uint32_t bit = 1u << (uint32_t(k) & 31);
        held_ = down ? (held_ | bit) : (held_ & ~bit);
    }
    bool Held(KeyCode k) const { return (held_ & (1u << (uint32_t(k) & 31))) != 0; }

    void UpdateAxes() {
        float h = 0, v = 0;
        if (Held(KeyCode::Right) || Held(KeyCode::D)) h += 1;
        if (Held(KeyCode::Left) || Held(KeyCode::A)) h -= 1;
        if (Held(KeyCode::Up) || Held(KeyCode::W)) v += 1;
        if (Held(KeyCode::Down) || Held(KeyCode::S)) v -= 1;
        engine_.input().SetAxis("Horizontal", h);
        engine_.input().SetAxis("Vertical", v);
    }

    Engine& engine_;
    const HostConfig& config_;
    HostFrame frame_;
    std::unique_ptr<Window> window_;
    double last_ = 0;
    bool hadInput_ = false, mouseDown_ = false, resumed_ = false, paused_ = false;
    uint32_t held_ = 0;
    static constexpr size_t kParts = size_t(FramePart::Count);
    double partsMs_[kParts] = {};  // the last frame's time by part, read by the page
};

}  // namespace

std::string NextScreenshotPath() { return "/tmp/squish-screenshot.png"; }

bool BrowserFilePicker::TouchFirst() const {
    return EM_ASM_INT({ return window.matchMedia && window.matchMedia('(pointer: coarse)').matches ? 1 : 0; }) != 0;
}

// Browsers open a file chooser only soon after a touch, click or key, which the tap that asks for it is.
void BrowserFilePicker::Open() {
    EM_ASM({ if (Module.squishFiles && Module.squishFiles.input) Module.squishFiles.input.click(); });
}

// The page's animation frames call the step from here on. The caller's stack stays as it is (the call never
// returns), so what the game made before this call lives on for the page's lifetime.
int RunHost(Engine& engine, const HostConfig& config) {
    static std::unique_ptr<WebHost> host;
    host = std::make_unique<WebHost>(engine, config);
    if (!host->Open()) return 1;
    EM_ASM({ if (Module.squishStarted) Module.squishStarted(UTF8ToString($0)); }, WebHost::PartNames().c_str());
    emscripten_set_main_loop_arg(&WebHost::StepThunk, host.get(), 0, true);
    return 0;
}

}  // namespace sq
