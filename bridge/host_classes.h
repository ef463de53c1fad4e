// The Java host's classes and the methods the game calls on them, by role:
// data that every implementation of the host services shares, so that a host
// with a Java VM and one without name the same calls. The native entry
// points' exported names follow the bridge class (see entry_points.cpp);
// host/java/ holds the desktop host with these paths.
#pragma once

namespace numberzoo::host {

constexpr const char* kActivity = "org/numberzoo/host/HostActivity";
constexpr const char* kBaseActivity = "org/numberzoo/host/HostBaseActivity";
constexpr const char* kView = "org/numberzoo/host/HostView";
constexpr const char* kJniBridge = "org/numberzoo/host/HostJniBridge";
constexpr const char* kVideoAdActivity = "org/numberzoo/host/HostVideoAdActivity";

// The static methods that hand back the host activity object.
constexpr const char* kReturnsActivity = "()Lorg/numberzoo/host/HostActivity;";
constexpr const char* kTakesText = "(Ljava/lang/String;)V";

struct Method {
    const char* classPath;
    const char* name;
    const char* signature;
};

constexpr Method kShowInterstitialAd{kBaseActivity, "showInterstitialAd", "()V"};
constexpr Method kShowVideoAd{kVideoAdActivity, "showAdColonyVideoAd", "()V"};
// Static; its result is the activity object the banner methods are called on.
constexpr Method kGetAd{kActivity, "getAd", kReturnsActivity};
constexpr Method kAdShow{kActivity, "adshow", "()V"};
constexpr Method kAdHide{kActivity, "adhide", "()V"};

constexpr Method kMainScreenTrue{kActivity, "mainScreenTrue", kReturnsActivity};
constexpr Method kMainScreenFalse{kActivity, "mainScreenFalse", kReturnsActivity};
constexpr Method kShowMore{kActivity, "showMore", kReturnsActivity};
constexpr Method kHideMore{kActivity, "hideMore", kReturnsActivity};

constexpr Method kShareImage{kJniBridge, "SaveImageAndroidJNI", kTakesText};
constexpr Method kSaveToGallery{kJniBridge, "SaveImageToGallery", kTakesText};
// The picture the share sheet offers.
constexpr const char* kShareImageFile = "Image_Save.png";

constexpr Method kMultiTouchOn{kView, "multitouchon", "()V"};
constexpr Method kMultiTouchOff{kView, "multitouchoff", "()V"};
constexpr Method kLanguageCode{kActivity, "call_multilang", kTakesText};

}  // namespace numberzoo::host
