// The tutorial's completion flag, kept in the settings record.
#pragma once

namespace sq {

bool TutorialFlagIsSet();
// Sets the flag and saves the record, which flushes the preference store: the finish survives a quit.
void StoreTutorialFlag();

}  // namespace sq
