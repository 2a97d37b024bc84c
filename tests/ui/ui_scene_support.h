// A menu-like scene for the screen tests: a canvas with the dimming overlay, panels with a button each,
// a panel manager over them and the message box.
#pragma once
#include <string>
#include <vector>

#include "platform/ui_support.h"
#include "ui/panel_manager.h"
#include "ui/panel_message.h"

namespace sq::test {

class ScreensTest : public UiTest {
protected:
    struct Panel {
        PanelAnimator* animator;
        UIButton* button;
        int clicks = 0;
    };

    // Builds the scene; call before the first frame. startWith: a title, or "" for none.
    void BuildScene(const std::string& startWith = "", bool animateOverlay = true) {
        engine.BeginBatch();
        canvas = UIBuild::Canvas(engine, "Canvas");
        UIImage* dim = UIBuild::Image(canvas->object(), "Overlay", {0.5f, 0.5f}, {0, 0}, {0, 0}, {0.12f, 0.06f, 0.22f, 0.45f});
        dim->object().GetBehaviour<UIRect>()->Stretch();
        overlay = dim->object().AddBehaviour<UIGroup>();
        SceneObject* managerObject = engine.CreateObject("PanelManager");
        manager = managerObject->AddBehaviour<PanelManager>();
        manager->overlay = Handle<UIGroup>(overlay);
        manager->animateOverlay = animateOverlay;
        for (const char* title : {PanelManager::kPanelLevels, PanelManager::kPanelSkins, "Panel-Settings"}) {
            UIRect* r = UIBuild::Fill(canvas->object(), title);
            PanelAnimator* a = r->object().AddBehaviour<PanelAnimator>();
            UIButton* b = UIBuild::Button(r->object(), "Button", {0.5f, 0.5f}, {0, 0}, {400, 160}, title,
                                          {0.3f, 0.6f, 1, 1});
            panels.push_back({a, b});
            manager->panels.push_back(Handle<PanelAnimator>(a));
            if (startWith == title) manager->startWithPanel = Handle<PanelAnimator>(a);
        }
        message = PanelMessage::Build(canvas->object());
        manager->panels.push_back(Handle<PanelAnimator>(message->GetBehaviour<PanelAnimator>()));
        engine.EndBatch();
        for (Panel& p : panels) p.button->onClick.Add([&p] { ++p.clicks; });
        manager->onDialogsShown.Add([this] { ++shown; });
        manager->onDialogsHidden.Add([this] { ++hidden; });
    }
    Panel& P(int i) { return panels[size_t(i)]; }
    SceneObject& Obj(int i) { return P(i).animator->object(); }
    // Frames until the condition holds (at most 600).
    int FramesUntil(const std::function<bool()>& c) {
        int n = 0;
        while (!c() && n < 600) {
            loop.Step();
            ++n;
        }
        return n;
    }

    UICanvas* canvas = nullptr;
    UIGroup* overlay = nullptr;
    PanelManager* manager = nullptr;
    PanelMessage* message = nullptr;
    std::vector<Panel> panels;
    int shown = 0, hidden = 0;
};

}  // namespace sq::test
