// Compiled against the rules layer's include view by the include_boundary tests: the screens are above the
// rules, so this include must not be found.
#include "ui/panel_manager.h"
