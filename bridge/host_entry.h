// What the Java host's four native calls do, as plain functions: the JNI
// exports (entry_points.h) read their arguments and come here, and hosts
// without a Java VM (the desktop launcher, scripted runs, the browser) call
// them directly.
#pragma once

namespace numberzoo {

// Leading blanks and a sign, then digits up to the first other character;
// no digits (or no text at all) gives 0, and a number beyond int saturates.
int parseHostNumber(const char* textOrNull);

void hostScaleMyView(const char* textOrNull);
void hostIsAdColonyAdAvailable();
void hostAdColonyVideoShown();
void hostSaveShareCallback();

}  // namespace numberzoo
