// UI construction helpers.
#include "platform/ui/ui_builder.h"

#include "platform/engine/engine.h"

namespace sq::UIBuild {

// Each helper creates a scene object, gives it a UIRect, then adds and sets up the behaviours that
// draw or take input. Image and Label build on Rect, and Button and Panel combine those into small
// trees. The engine comes from the parent object; only Canvas needs it passed in.
UICanvas* Canvas(Engine& engine, const std::string& name, int32_t sortOrder, SceneObject* parent) {
    SceneObject* o = engine.CreateObject(name, parent);
    o->AddBehaviour<UIRect>()->Stretch();
    UICanvas* c = o->AddBehaviour<UICanvas>();
    c->sortOrder = sortOrder;
    MarkUILayoutDirty();
    return c;
}

UIRect* Rect(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
    SceneObject* o = parent.engine().CreateObject(name, &parent);
    UIRect* r = o->AddBehaviour<UIRect>();
    r->Place(anchor, position, size);
    return r;
}

UIRect* Fill(SceneObject& parent, const std::string& name, Vec4 margins) {
    SceneObject* o = parent.engine().CreateObject(name, &parent);
    UIRect* r = o->AddBehaviour<UIRect>();
    r->Stretch(margins);
    return r;
}

// Without a sprite the border is ignored. With one, only a non-zero border switches the image to
// nine-slice drawing.
UIImage* Image(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size, Rgba color,
               const char* sprite, Vec4 border) {
    UIRect* r = Rect(parent, name, anchor, position, size);
    UIImage* img = r->object().AddBehaviour<UIImage>();
    img->color = color;
    if (sprite) {
        img->SetSprite(sprite, border);
        if (border != Vec4(0)) img->type = UIImage::Type::Sliced;
    }
    return img;
}

UILabel* Label(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
               const std::string& text, float fontSize, Rgba color) {
    UIRect* r = Rect(parent, name, anchor, position, size);
    UILabel* l = r->object().AddBehaviour<UILabel>();
    l->SetText(text);
    l->SetFontSize(fontSize);
    l->color = color;
    return l;
}

UIButton* Button(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                 const std::string& text, Rgba color, Rgba textColor) {
    UIRect* r = Rect(parent, name, anchor, position, size);
    SceneObject& o = r->object();
    // The extra 44 units spread the shadow 22 past each side: a 200 x 80 button gets a 244 x 124
    // shadow. It takes no raycasts, so taps on that overhang do not count as the button's.
    UIImage* shadow = Image(o, "Shadow", {0.5f, 0.5f}, {0, -10}, size + Vec2(44, 44), {0, 0, 0, 0.22f}, kShadow,
                            kShadowBorder);
    shadow->raycastTarget = false;
    shadow->pixelsPerUnitMultiplier = 1.6f;
    // Children draw over their parent, so the face is a child (over the shadow) and the button's own object
    // is a clear hit area.
    UIImage* hit = o.AddBehaviour<UIImage>();
    hit->color = {1, 1, 1, 0};
    UIImage* face = Image(o, "Face", {0.5f, 0.5f}, {0, 0}, size, color, kButton, kButtonBorder);
    face->raycastTarget = false;
    // Stretching replaces the fixed size, so the face follows the button when it is resized.
    face->object().GetBehaviour<UIRect>()->Stretch();
    UILabel* label = Label(face->object(), "Text", {0.5f, 0.5f}, {0, 6}, size - Vec2(40, 30), text, size.y * 0.42f,
                           textColor);
    // The margins replace the placement given to Label. On a 200 x 80 button they leave 152 x 52
    // for the text, its centre 6 above the middle since the bottom margin is 12 larger than the
    // top.
    label->object().GetBehaviour<UIRect>()->Stretch({24, 20, 24, 8});
    // The upper limit follows the height: 80 gives 33.6.
    label->SetBestFit(true, 16, size.y * 0.42f);
    label->shadowColor = {0, 0, 0, 0.18f};
    UIButton* b = o.AddBehaviour<UIButton>();
    // Without this the tint would go to the button's own clear image, where it would not show.
    b->SetTargetGraphic(face);
    return b;
}

// Returns the body, a child of the object called name. Content added to it draws over the body; to
// move or hide the panel with its shadow, use the body's parent.
UIImage* Panel(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size, Rgba color) {
    UIRect* r = Rect(parent, name, anchor, position, size);
    SceneObject& o = r->object();
    UIImage* shadow = Image(o, "Shadow", {0.5f, 0.5f}, {0, -18}, size + Vec2(90, 90), {0.1f, 0.05f, 0.2f, 0.35f},
                            kShadow, kShadowBorder);
    shadow->raycastTarget = false;
    UIImage* body = Image(o, "Body", {0.5f, 0.5f}, {0, 0}, size, color, kRounded, kRoundedBorder);
    body->object().GetBehaviour<UIRect>()->Stretch();
    body->pixelsPerUnitMultiplier = 0.75f;
    // The panel's own image: clear, but it catches taps so they don't fall through to what lies beneath.
    UIImage* hit = o.AddBehaviour<UIImage>();
    hit->color = {1, 1, 1, 0};
    return body;
}

}  // namespace sq::UIBuild
