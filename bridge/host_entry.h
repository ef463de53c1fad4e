// What the Java host's four native calls do, as plain functions run on the
// game's thread: the JNI exports (entry_points.h) read their arguments and
// hand these to it, and hosts without a Java VM (the desktop launcher,
// scripted runs, the browser) call them there directly.
#pragma once

namespace numberzoo {

// Leading blanks and a sign, then digits up to the first other character;
// no digits (or no text at all) gives 0, and a number beyond int saturates.
int parseHostNumber(const char* textOrNull);

void hostScaleMyView(const char* textOrNull);
// ScaleMyView with the host's text already read as n.
void hostScaleMyViewNumber(int n);
// What ScaleMyView means while no game runs: the two globals change, and
// nothing else happens (no scene, no store, no log line).
void hostScaleMyViewWithoutGame(int n);
void hostIsAdColonyAdAvailable();
void hostAdColonyVideoShown();
void hostSaveShareCallback();

}  // namespace numberzoo
