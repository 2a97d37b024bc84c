// The placeholder video's screen: a dark full-screen layer with a film frame, a countdown, a progress bar and
// a large "Close" button, on its own canvas over every panel and under the scene transition.
#include "content/screens.h"
#include "content/screens_looks.h"
#include "platform/engine/engine.h"
#include "ui/screens/rewarded_video_view.h"

namespace sq {

using namespace screens;
using namespace screen_names;

// Builds the whole layer hidden and hands back the view, which sits on the canvas object rather
// than on the layer it shows and hides. The view finds its parts through the handles set at the
// end, so a part that is rebuilt or replaced here needs its handle set again.
RewardedVideoView* BuildVideoView(Engine& e) {
    e.BeginBatch();
    UICanvas* canvas = UIBuild::Canvas(e, "Video Canvas", 900);
    SceneObject& c = canvas->object();
    UIRect* screenRect = UIBuild::Fill(c, "Video");
    SceneObject& screen = screenRect->object();
    UIImage* backdrop = screen.AddBehaviour<UIImage>();  // takes every tap while the video is on
    backdrop->color = Rgba::FromHex(0x1c1130, 0.97f);

    UILabel* caption = UIBuild::Label(screen, "Caption", {0.5f, 0.5f}, {0, 560}, {900, 90}, "Rewarded video", 56,
                                      {1, 1, 1, 0.6f});
    // The text may shrink to size 20 to stay within its 900 by 90 box, so a longer caption still
    // fits.
    caption->SetBestFit(true, 20, 56);
    // The "film": a 16:9 frame with a glowing play mark and the seconds left in a ring.
    UIImage* film = UIBuild::Image(screen, "Film", {0.5f, 0.5f}, {0, 160}, {960, 540}, Rgba::FromHex(0x3a2560),
                                   UIBuild::kRounded, UIBuild::kRoundedBorder);
    film->pixelsPerUnitMultiplier = 0.6f;
    // Offsets are from the film's centre and keep each blob inside the frame: the second reaches
    // 320 + 150 = 470 of the 480 half width and 110 + 150 = 260 of the 270 half height.
    for (auto [x, y, s, col] : {std::tuple{-300.0f, 120.0f, 260.0f, Rgba::FromHex(0xff7aa8, 0.35f)},
                                {320.0f, -110.0f, 300.0f, Rgba::FromHex(0x8fd3fe, 0.3f)},
                                {60.0f, 170.0f, 160.0f, Rgba::FromHex(0xffd166, 0.3f)}})
        UIBuild::Image(film->object(), "Blob", {0.5f, 0.5f}, {x, y}, {s, s}, col, UIBuild::kCircle)->raycastTarget = false;
    UIImage* ring = UIBuild::Image(film->object(), "Ring", {0.5f, 0.5f}, {0, 0}, {250, 250}, {1, 1, 1, 0.18f},
                                   UIBuild::kCircle);
    ring->raycastTarget = false;
    // A smaller disc in the film's own colour covers the middle of the first one, which leaves a
    // rim (250 - 210) / 2 = 20 wide. Change the film's colour and this one has to follow.
    UIImage* inner = UIBuild::Image(ring->object(), "Inner", {0.5f, 0.5f}, {0, 0}, {210, 210},
                                    Rgba::FromHex(0x3a2560), UIBuild::kCircle);
    inner->raycastTarget = false;
    UILabel* countdown = UIBuild::Label(inner->object(), "Countdown", {0.5f, 0.5f}, {0, 4}, {200, 180}, "5", 130, kWhite);
    UIImage* play = UIBuild::Image(film->object(), "Play", {0, 0}, {30, 30}, {70, 70}, {1, 1, 1, 0.7f});
    play->SetSprite(PlaySprite());
    play->raycastTarget = false;

    // Progress along the bottom of the film.
    UIImage* track = UIBuild::Image(screen, "Track", {0.5f, 0.5f}, {0, -170}, {860, 34}, {1, 1, 1, 0.15f},
                                    UIBuild::kRounded, UIBuild::kRoundedBorder);
    track->pixelsPerUnitMultiplier = 2.8f;
    UIImage* fill = UIBuild::Image(track->object(), "Fill", {0, 0.5f}, {0, 0}, {0, 34}, kGold, UIBuild::kRounded,
                                   UIBuild::kRoundedBorder);
    // Same multiplier as the track, so the rounded ends of the two match.
    fill->pixelsPerUnitMultiplier = 2.8f;
    UILabel* hint = UIBuild::Label(screen, "Hint", {0.5f, 0.5f}, {0, -290}, {900, 90},
                                   RewardedVideoView::TEXT_WATCHING, 52, kWhite);
    hint->SetBestFit(true, 20, 52);
    UIButton* close = CandyButton(screen, kVideoCloseButton, {0.5f, 0.5f}, {0, -540}, {520, 170},
                                  RewardedVideoView::TEXT_CLOSE, Rgba::FromHex(0xf25c6e));
    close->cancel = true;

    auto* view = c.AddBehaviour<RewardedVideoView>();
    view->screen = Handle<SceneObject>(&screen);
    view->textCountdown = Handle<UILabel>(countdown);
    view->textHint = Handle<UILabel>(hint);
    view->progressFill = Handle<UIRect>(fill->object().GetBehaviour<UIRect>());
    // The track's width again: the fill starts 0 wide and is full at this value, so change both
    // together.
    view->progressWidth = 860;
    view->buttonClose = Handle<UIButton>(close);
    // Only the "Video" layer is switched off; the canvas with the view on it stays active.
    screen.SetActive(false);
    e.EndBatch();
    return view;
}

}  // namespace sq
