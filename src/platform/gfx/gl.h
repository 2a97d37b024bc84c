// OpenGL through libepoxy, for this module's .cpp files only; nothing outside src/platform/ includes it.
#pragma once
#include <cstdint>

#include <epoxy/gl.h>

namespace sq::gl {

// Every GL object remembers the context generation it was made in. Objects from a context that is
// gone are forgotten instead of deleted (deleting them would call into a dead context).
uint32_t ContextGeneration();  // 0 while no context is current
void SetContextGeneration(uint32_t generation);
inline bool Alive(uint32_t generation) { return generation != 0 && generation == ContextGeneration(); }

// The framebuffer that stands for the window: 0, or the multisampled one the window draws into and resolves when
// it presents.
uint32_t ScreenFramebuffer();
void SetScreenFramebuffer(uint32_t framebuffer);

// True on desktop GL (3.3 core), false on GL ES 3.
bool IsDesktop();

}  // namespace sq::gl
