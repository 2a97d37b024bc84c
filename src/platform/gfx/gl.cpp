// The current context's generation and API flavour.
#include "platform/gfx/gl.h"

namespace sq::gl {
namespace {
uint32_t g_generation = 0;
uint32_t g_screenFramebuffer = 0;
}  // namespace

uint32_t ContextGeneration() { return g_generation; }
void SetContextGeneration(uint32_t generation) { g_generation = generation; }
uint32_t ScreenFramebuffer() { return g_screenFramebuffer; }
void SetScreenFramebuffer(uint32_t framebuffer) { g_screenFramebuffer = framebuffer; }
bool IsDesktop() { return g_generation != 0 && epoxy_is_desktop_gl(); }

}  // namespace sq::gl
