// The tutorial's completion flag in the settings record.
#include "ui/tutorial/tutorial_flag.h"

#include "progress/settings.h"

namespace sq {

bool TutorialFlagIsSet() { return Settings::Instance().tutorial1Complete; }

void StoreTutorialFlag() {
    Settings& settings = Settings::Instance();
    settings.tutorial1Complete = true;
    settings.Save();
}

}  // namespace sq
