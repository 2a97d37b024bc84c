// The menu's imports: the collections button, and levels imported by Ctrl+V, a dropped file or the file chooser.
#pragma once

namespace sq {

class SceneObject;

// Adds the button and the import line to the menu's canvas; ends imported and daily play.
void AddMenuExtras(SceneObject& canvas);

}  // namespace sq
