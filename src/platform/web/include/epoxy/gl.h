// The browser build's GL is WebGL 2, which is GL ES 3.0: its headers stand in for the desktop loader's.
#pragma once
#include <GLES3/gl3.h>

inline bool epoxy_is_desktop_gl() { return false; }
