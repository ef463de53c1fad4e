#include "app/game_application.h"
#include "bridge/host_call.h"
#include "bridge/host_classes.h"

namespace numberzoo {

// The host alone decides whether and when an advertisement shows.
void GameApplication::ShowFullScreenAd() { callHost(host::kBaseActivity, "showInterstitialAd", "()V"); }

}  // namespace numberzoo
