// The game's calls into the Java host. Every operation is static; a host
// class or method that cannot be found makes the call do nothing.
#pragma once

#include <string>

namespace numberzoo {

class demoClass {
public:
    // Asks the application object to request a full-screen advertisement.
    static void ShowFullScreenAd();
    static void QuilPromotion_ShowHomeScreenPopup(bool onHomeScreen);
    // Squeezes the running scene to the host's ScalePixels, top edge fixed.
    static void ScaleMyView_Global();

    // Present for the Java host; nothing in the game calls them.
    static void LoadQuilPromotion();
    static void QuilPromotion_ShowMoreButton();
    static void QuilPromotion_HideMoreButton();
    static void setMultiTouchOn(bool on);
    static void Initialize_AdmobBanner();
    static void Show_Banner();
    static void Hide_Banner();
    static bool isAdVisible();
    static void My_LanguageCodeIs(int code);
    static void Open_Share_Sheet();
    static void StartAnimation();
    static void StopAnimation();
    static void ConfigureAdColony();
    static void ShowAdColonyAd();
    static bool isValidForAdColonyAd();
    static bool isAdcolonyAdAvailable();
    static bool CheckInternetConnection();
    static bool isGameAvailable(const char* name);
    static void ResumeGame();
    static void Photo_Save();
    static void saveToGallry(const std::string& path);
};

}  // namespace numberzoo
