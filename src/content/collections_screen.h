// The collections screen "Panel-Collections": the shipped levels and every imported collection, each with its
// title, author and what the player has done in it; a row opens the level select on that collection.
#pragma once

namespace sq {

class SceneObject;

namespace collection_names {
inline constexpr const char* kPanel = "Panel-Collections";
inline constexpr const char* kCloseButton = "Button-CollectionsClose";
inline constexpr const char* kMoreButton = "Button-CollectionsMore";
inline constexpr const char* kRowPrefix = "Collection-";  // + the row number, from 1
}  // namespace collection_names

// Under the menu canvas, registered with its panel manager.
void BuildCollectionsPanel(SceneObject& canvas);
// Shows the collections screen (from the menu's collections button).
void ShowCollections();

}  // namespace sq
