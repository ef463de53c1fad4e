// SDL events into engine input and lifecycle calls: events are pushed into
// SDL's own queue and go through pollEvents as a user's would.
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "sdl_fixture.h"

namespace nz::platformtest {
namespace {

using engine::Vec2;

// Writes lifecycle calls down in order, so a test can check their sequence as well as their
// number.
class CountingApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { journal.push_back("background"); }
    void applicationWillEnterForeground() override { journal.push_back("foreground"); }
    std::vector<std::string> journal;
};

class InputTest : public SdlTest {
protected:
    // A half-size window showing the full 1024 x 768 design.
    void SetUp() override {
        // Window size first, then design size. The factor of two between them makes a missed
        // conversion show up in the expected points.
        open(512, 384, 1024, 768);
        scene_ = runScene();
        auto* touches = engine::EventListenerTouchOneByOne::create();
        // Makes a recording callback for one kind of event. The inner lambda copies this and the
        // pointer to the literal, so it stays valid after note itself is gone at the end of SetUp.
        auto note = [this](const char* what) {
            return [this, what](engine::Touch* t, engine::Event*) {
                seen.push_back({what, t->getId(), t->getLocation()});
            };
        };
        // Written out because this callback returns a bool, which note's callbacks do not.
        touches->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
            seen.push_back({"began", t->getId(), t->getLocation()});
            return true;
        };
        touches->onTouchMoved = note("moved");
        touches->onTouchEnded = note("ended");
        touches->onTouchCancelled = note("cancelled");
        eng().eventDispatcher().addEventListenerWithSceneGraphPriority(touches, scene_);
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](int code, engine::Event*) { pressed.push_back(code); };
        keys->onKeyReleased = [this](int code, engine::Event*) { released.push_back(code); };
        eng().eventDispatcher().addEventListenerWithSceneGraphPriority(keys, scene_);
    }

    Uint32 windowId() { return SDL_GetWindowID(platform().window()); }
    // SDL copies the event into its queue, so the local one may end here. The result is 1 when it
    // was queued, 0 when a filter dropped it and negative on an error, hence the exact comparison.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Positions are window pixels counted from the top left. SDL_Event is a union, so only the
    // member belonging to the type may be filled in; the button is ignored for motion.
    void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = windowId();
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = windowId();
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        push(e);
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, not in pixels, with y
    // going down.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    // Only the key symbol is set and the scancode stays 0, so the code under test is driven by the
    // symbol alone.
    void key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = windowId();
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        push(e);
    }
    void window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId();
        e.window.event = event;
        push(e);
    }
    void app(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        push(e);
    }
    // Delivers what was pushed; true while the program may go on.
    bool pump() {
        const bool running = platform().pollEvents(&lifecycle);
        eng().tick();
        return running;
    }

    // Copies taken during the callback, so nothing here depends on the touch object afterwards.
    struct Seen {
        std::string what;
        int id;
        Vec2 at;
    };
    // These lists grow over all pumps of a test and are not cleared, so expected sizes count from
    // SetUp.
    std::vector<Seen> seen;
    std::vector<int> pressed, released;
    CountingApp lifecycle;
    engine::Scene* scene_ = nullptr;
};

// Six events go in and three come out: motion before the press and after the release is dropped,
// and so is the right button.
TEST_F(InputTest, MouseIsOneTouchAtTheDesignPointUnderIt) {
    mouse(SDL_MOUSEMOTION, 10, 10);  // no button held: no touch
    mouse(SDL_MOUSEBUTTONDOWN, 128, 96);
    mouse(SDL_MOUSEMOTION, 256, 192);
    mouse(SDL_MOUSEBUTTONUP, 384, 288);
    mouse(SDL_MOUSEMOTION, 400, 300);
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT);
    ASSERT_TRUE(pump());
    ASSERT_EQ(seen.size(), 3u);
    // Half-size window: a pixel is two design units, y counted from the bottom.
    EXPECT_EQ(seen[0].what, "began");
    // Pixel (128, 96) doubles to (256, 192), and y turned over is 768 - 192 = 576.
    EXPECT_EQ(seen[0].at, Vec2(256, 576));
    EXPECT_EQ(seen[1].what, "moved");
    EXPECT_EQ(seen[1].at, Vec2(512, 384));
    EXPECT_EQ(seen[2].what, "ended");
    EXPECT_EQ(seen[2].at, Vec2(768, 192));
    EXPECT_EQ(seen[0].id, 0);
}

// Fractions go straight to the design size: (0.25, 0.5) is x 0.25 * 1024 = 256 and y 768 - 0.5 *
// 768 = 384.
TEST_F(InputTest, FingersAreTouchesOfTheirOwn) {
    finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f);
    finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f);
    finger(SDL_FINGERUP, 77, 0.75f, 0.25f);
    finger(SDL_FINGERMOTION, 99, 0.1f, 0.1f);  // a finger never put down
    ASSERT_TRUE(pump());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].at, Vec2(256, 384));
    EXPECT_EQ(seen[1].at, Vec2(512, 384));
    EXPECT_EQ(seen[2].what, "ended");
    EXPECT_EQ(seen[2].at, Vec2(768, 576));
    // Id 0 is the mouse's, so a finger must get another one, and keep it from press to release.
    EXPECT_NE(seen[0].id, 0);
    EXPECT_EQ(seen[0].id, seen[2].id);
}

TEST_F(InputTest, BackKeysAreCodeSixOtherKeysKeepTheirOwn) {
    const struct {
        SDL_Keycode sym;
        int code;
    } cases[] = {
        {SDLK_ESCAPE, engine::kKeyBack}, {SDLK_BACKSPACE, engine::kKeyBack}, {SDLK_AC_BACK, engine::kKeyBack},
        {SDLK_a, 'a'},                   {SDLK_RETURN, '\r'},                {SDLK_LEFT, int(SDLK_LEFT)},
    };
    for (const auto& c : cases) {
        // Each key sends two downs and one up, but the sizes below allow one press and one release
        // per key.
        key(SDL_KEYDOWN, c.sym);
        key(SDL_KEYDOWN, c.sym, true);  // held: the repeats are not new presses
        key(SDL_KEYUP, c.sym);
    }
    ASSERT_TRUE(pump());
    ASSERT_EQ(pressed.size(), std::size(cases));
    ASSERT_EQ(released.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(pressed[i], cases[i].code) << "key " << SDL_GetKeyName(cases[i].sym);
        EXPECT_EQ(released[i], cases[i].code);
        // SDL sets a high bit in the symbols of keys without a character, such as the left arrow.
        // It is below the sign bit, so the code stays positive as an int.
        EXPECT_GT(pressed[i], 0);
        if (cases[i].code != engine::kKeyBack) {
            EXPECT_NE(pressed[i], engine::kKeyBack);
        }
    }
}

TEST_F(InputTest, F11TogglesFullscreenAndReachesNoListener) {
    // The starting state is read, not assumed, and the second toggle has to lead back to it.
    const bool before = platform().isFullscreen();
    key(SDL_KEYDOWN, SDLK_F11);
    key(SDL_KEYUP, SDLK_F11);
    ASSERT_TRUE(pump());
    EXPECT_NE(platform().isFullscreen(), before);
    key(SDL_KEYDOWN, SDLK_F11);
    key(SDL_KEYUP, SDLK_F11);
    ASSERT_TRUE(pump());
    EXPECT_EQ(platform().isFullscreen(), before);
    EXPECT_TRUE(pressed.empty());
    EXPECT_TRUE(released.empty());
}

// Pairs of events that say the same thing must give one call. Minimized reports background and
// hidden adds nothing; restored reports foreground and shown adds nothing; the app events then
// give one more of each, with the second foreground ignored. That makes four entries.
TEST_F(InputTest, BackgroundAndForegroundOncePerRealChange) {
    window(SDL_WINDOWEVENT_SHOWN);  // already in front: nothing to report
    window(SDL_WINDOWEVENT_MINIMIZED);
    window(SDL_WINDOWEVENT_HIDDEN);
    // Pumped halfway to look at the state between the changes. It has to outlast the pump, or the
    // restore would not count as a change.
    ASSERT_TRUE(pump());
    EXPECT_TRUE(platform().isInBackground());
    window(SDL_WINDOWEVENT_RESTORED);
    window(SDL_WINDOWEVENT_SHOWN);
    app(SDL_APP_WILLENTERBACKGROUND);
    app(SDL_APP_DIDENTERFOREGROUND);
    app(SDL_APP_DIDENTERFOREGROUND);
    ASSERT_TRUE(pump());
    EXPECT_EQ(lifecycle.journal,
              (std::vector<std::string>{"background", "foreground", "background", "foreground"}));
    EXPECT_FALSE(platform().isInBackground());
}

TEST_F(InputTest, GoingToTheBackgroundCancelsAHeldTouch) {
    mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    window(SDL_WINDOWEVENT_MINIMIZED);
    mouse(SDL_MOUSEBUTTONUP, 100, 100);  // the release after coming back is not an end
    // All three events are in this one poll, so the cancel has to happen while the queue is being
    // read: the release behind it must already find no held touch.
    ASSERT_TRUE(pump());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].what, "began");
    EXPECT_EQ(seen[1].what, "cancelled");
}

TEST_F(InputTest, ResizingKeepsTheViewAndTouchesInStep) {
    SDL_SetWindowSize(platform().window(), 1024, 768);
    // The new size arrives as an event, so the view and the renderer follow only once it has been
    // polled.
    ASSERT_TRUE(pump());
    EXPECT_EQ(eng().sceneManager().getView()->getFrameSize(), engine::Size(1024, 768));
    EXPECT_EQ(platform().renderer()->outputWidth(), 1024);
    mouse(SDL_MOUSEBUTTONDOWN, 128, 96);
    ASSERT_TRUE(pump());
    ASSERT_EQ(seen.size(), 1u);
    // Window and design are now the same size, so x stays 128 and y is 768 - 96 = 672. With the
    // old scale the same pixel would give (256, 576).
    EXPECT_EQ(seen[0].at, Vec2(128, 672));
}

TEST_F(InputTest, ClosingTheWindowOrQuittingEndsTheLoop) {
    window(SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(pump());
    // A close request is reported by one poll and not remembered: with nothing new in the queue
    // the next poll says go on.
    ASSERT_TRUE(pump());
    app(SDL_QUIT);
    EXPECT_FALSE(pump());
}

}  // namespace
}  // namespace nz::platformtest
