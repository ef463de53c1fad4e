// Where the four screens differ, as one table of data.
//
// Everything else they share is written once in skeleton.h; each screen's
// own file reads these values instead of repeating the logic with small
// variations.
#pragma once

#include "engine/core/types.h"

namespace numberzoo {

struct SceneTraits {
    const char* className;
    bool locksInputAtInit;       // the activities lock input while they build
    float unlockAfter;           // seconds after the scene starts running
    float backKeyAfter;          // the Back key works from then on
    float adsEvery;              // 0: one request only, at adsOnceAfter
    float adsOnceAfter;
    bool homeRedirectLocks;      // Home_Redirect locks input itself
    bool replaceSceneLocks;      // Replace_Scene locks input itself
    bool promotionBeforeLock;    // the promotion call comes before the lock
    engine::Vec2 soundSwitchAt;  // design point; activities only
};

//                                           class                lock   unlock back  ads/s  once  home   repl.  promo  sound switch
inline constexpr SceneTraits kMainScreenTraits{"MainScreen",        false, 0.8f, 2.0f, 0.f,   1.0f, false, false, true,  {0.f, 0.f}};
inline constexpr SceneTraits kLearnNumbersTraits{"LearnNumbers",    true,  0.8f, 3.0f, 120.f, 0.f,  false, false, false, {960.f, 710.f}};
inline constexpr SceneTraits kLearnJigsawNumberTraits{"LearnJigsawNumber", true, 0.8f, 3.0f, 120.f, 0.f, true, true, true, {70.f, 600.f}};
inline constexpr SceneTraits kLearnJigsawPuzzleTraits{"LearnJigsawPuzzle", true, 0.8f, 3.0f, 120.f, 0.f, false, false, false, {960.f, 710.f}};

}  // namespace numberzoo
