/*
 * Hands out the version string compiled in from SQUISH_VERSION, without which compiling stops.
 */
#include "platform/base/version.h"

#ifndef SQUISH_VERSION
#error "SQUISH_VERSION is set by the build for this file"
#endif

namespace sq {

const char* AppVersion() { return SQUISH_VERSION; }

}  // namespace sq
