// The first-level tutorial as the play scene lays it out: its overlay canvas and the controller, wired to the
// board, the swipe layer, the main camera and the settings record's flag.
#pragma once

namespace sq {

class Camera;
class GestureRecogniser;
class LevelGrid;
class TutorialController;
class Engine;

// Call before the play controller is created, so the controller hears level 0's start.
// With enabled false the controller is built switched off: no level start runs the tutorial.
TutorialController* BuildTutorial(Engine& engine, LevelGrid* grid, GestureRecogniser* gestures, Camera* camera,
                                  bool enabled = true);

}  // namespace sq
