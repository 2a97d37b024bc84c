// Building the board's meshes, programs and materials.
#include "board/tiles/board_looks.h"

#include "board/tiles/tile_meshes.h"
#include "platform/base/files.h"

namespace sq {

// Loads the programs and the atlas first, then builds the meshes, then the materials that point at
// them. The order matters because materials take raw pointers to programs and textures owned by
// the same object. A failed load returns null at once, and the partly filled object frees what it
// had already loaded. Goal and plain tiles share a program and differ in one parameter, as do the
// player and the other jellies.
std::unique_ptr<BoardLooks> BoardLooks::Create(std::string* error) {
    std::unique_ptr<BoardLooks> b(new BoardLooks());
    b->topProgram_ = ShaderProgram::Load("tile_top",
                                         {{"_ColorForeground", 4},
                                          {"_ColorBackground", 4},
                                          {"_TileCoords", 4},
                                          {"_TileCoords2", 4},
                                          {"_TileCoords3", 4}},
                                         error);
    if (!b->topProgram_) return nullptr;
    b->bodyProgram_ = ShaderProgram::Load("tile_body", {{"_BaseColor", 4}}, error);
    if (!b->bodyProgram_) return nullptr;
    b->jellyProgram_ = ShaderProgram::Load("jelly",
                                           {{"_Color", 4},
                                            {"_FresnelColor", 4},
                                            {"_Direction", 4},
                                            {"_ElapsedTime", 1},
                                            {"_Duration", 1},
                                            {"_Amplitude", 1},
                                            {"_Frequency", 1},
                                            {"_FresnelPower", 1},
                                            {"_SquashAmount", 1},
                                            {"_Opacity", 1}},
                                           error);
    if (!b->jellyProgram_) return nullptr;
    b->shadowProgram_ = ShaderProgram::Load("shadow", {{"_Color", 4}}, error);
    if (!b->shadowProgram_) return nullptr;
    // Without mipmaps, no smaller level can blend neighbouring atlas cells into each other.
    b->atlas_ = Texture::Load(AssetPath("atlas/tile_faces.png"), {.linear = true, .mipmaps = false}, error);
    if (!b->atlas_) return nullptr;

    // The loop index doubles as the shape's enum value, 0 to 8, which is also how tileTop and
    // tileBody look meshes up. A new shape must keep the values contiguous.
    for (int i = 0; i < kTileShapeCount; ++i) {
        const auto s = TileShape(i);
        b->tops_[size_t(i)] = std::make_unique<Mesh>(std::string(TileShapeName(s)) + ".top", BuildTileTopMesh(s));
        b->bodies_[size_t(i)] = std::make_unique<Mesh>(std::string(TileShapeName(s)) + ".body", BuildTileBodyMesh(s));
    }
    b->jelly_ = std::make_unique<Mesh>("jelly", BuildJellyMesh());
    b->shadow_ = std::make_unique<Mesh>("jelly shadow", BuildShadowQuad());

    b->topMaterial_ = std::make_unique<Material>("tile top", b->topProgram_.get());
    b->topMaterial_->SetTexture("_MainTex", b->atlas_.get());
    b->topMaterial_->params().SetFloat("_Pattern", 0);
    // A default face: cell (0, 0) is the main cell of a tile with four edge neighbours. Tiles
    // replace it with their own coordinates through a per-renderer parameter set.
    b->topMaterial_->params().SetVector("_TileCoords", Vec4(0, 0, 5, 5));
    b->goalMaterial_ = std::make_unique<Material>("goal tile top", b->topProgram_.get());
    b->goalMaterial_->SetTexture("_MainTex", b->atlas_.get());
    b->goalMaterial_->params().SetFloat("_Pattern", 1);
    b->goalMaterial_->params().SetVector("_TileCoords", Vec4(0, 0, 5, 5));
    b->bodyMaterial_ = std::make_unique<Material>("tile body", b->bodyProgram_.get());
    b->jellyMaterial_ = std::make_unique<Material>("jelly", b->jellyProgram_.get());
    b->jellyMaterial_->params().SetVector("_Direction", Vec4(1, 0, 0, 0));
    // Starts far past the duration set below, 1000 against 1.
    b->jellyMaterial_->params().SetFloat("_ElapsedTime", 1000);
    b->jellyMaterial_->params().SetFloat("_Duration", 1);
    b->jellyMaterial_->params().SetFloat("_Amplitude", 1);
    b->jellyMaterial_->params().SetFloat("_Frequency", 2);
    b->jellyMaterial_->params().SetFloat("_FresnelPower", 4);
    b->jellyMaterial_->params().SetFloat("_Face", 0);
    b->jellyMaterial_->params().SetFloat("_Opacity", 1);
    b->playerMaterial_ = std::make_unique<Material>("player jelly", b->jellyProgram_.get());
    // Must follow the jelly's own settings, since it takes over the values present at this point.
    // The player then differs in _Face, so a parameter added to the jelly above reaches both
    // materials.
    b->playerMaterial_->params() = b->jellyMaterial_->params();
    b->playerMaterial_->params().SetFloat("_Face", 1);
    // Blended after the tiles and their shadows, so a jelly faded out at the level's end shows what lies behind it;
    // at full opacity the picture is the same as drawn opaque.
    for (Material* m : {b->jellyMaterial_.get(), b->playerMaterial_.get()}) {
        m->blend = true;
        m->queue = 2;
    }
    b->shadowMaterial_ = std::make_unique<Material>("jelly shadow", b->shadowProgram_.get());
    b->shadowMaterial_->SetColor({0.3f, 0.14f, 0.05f, 0.6f});
    b->shadowMaterial_->blend = true;
    // The shadow is tested against depth but leaves none behind, so the jellies blended later in
    // queue 2 aren't cut off by its quad.
    b->shadowMaterial_->depthWrite = false;
    b->shadowMaterial_->queue = 1;  // over the tiles, after everything opaque
    return b;
}

}  // namespace sq
