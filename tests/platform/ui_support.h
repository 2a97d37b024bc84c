// Shared set-up of the UI tests: an engine with a UI system on a 1080 x 1920 screen, and pointer helpers.
#pragma once
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_system.h"

namespace sq::test {

class UiTest : public ::testing::Test {
protected:
    UiTest() { engine.input().SetScreenSize(1080, 1920); }

    void Down(Vec2 p, int id = 0) { engine.input().PushPointer({PointerEventType::Down, id, p, engine.realTime()}); }
    void Move(Vec2 p, int id = 0) { engine.input().PushPointer({PointerEventType::Move, id, p, engine.realTime()}); }
    void Up(Vec2 p, int id = 0) { engine.input().PushPointer({PointerEventType::Up, id, p, engine.realTime()}); }
    // A press and release at one point, delivered in the next frame.
    void Tap(Vec2 p) {
        Down(p);
        Up(p);
        loop.Step();
    }
    void Key(KeyCode k) {
        engine.input().PushKey({k, true});
        engine.input().PushKey({k, false});
        loop.Step();
    }
    // Centre of an element on screen, as last laid out.
    Vec2 CenterOf(const Behaviour& b) {
        ui.Refresh();
        return b.GetBehaviour<UIRect>()->screenRect().center();
    }

    Engine engine;
    UISystem ui{engine};
    HeadlessLoop loop{engine};
};

}  // namespace sq::test
