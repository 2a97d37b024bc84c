// Compiled against the rules layer's include view by the include_boundary tests: the layer's own headers and
// those of the engine layer it links are found.
#include "core/rules/move_rule.h"
#include "platform/engine/engine.h"
#include "platform/store/preference_store.h"
