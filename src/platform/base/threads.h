// Whether this build may start threads. The browser build has none (they need cross-origin isolation headers
// that a plain static host does not send), so work made ahead on threads is made when first asked for instead.
#pragma once

namespace sq {

#ifdef __EMSCRIPTEN__
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif

}  // namespace sq
