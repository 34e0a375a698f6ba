// SDL events become input events in reference pixels, through a real (or offscreen) window.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/sdl/window.h"

namespace salvo {
namespace {

// Each test gets its own window, pushes hand-built SDL events into SDL's queue, and lets
// PumpEvents turn them into Input state. Snapshot must follow PumpEvents before the frame's
// presses, releases and touches are read.
class WindowEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowOptions options;
        options.vsync = false;
        options.samples = 0;
        window = std::make_unique<Window>(options);
        // Whatever the display sent on opening (focus, a first motion) goes first.
        Input drain;
        window->PumpEvents(drain);
    }

    // SDL_PushEvent copies the event and returns 1 once it is queued, 0 if a filter dropped it and
    // a negative number on error. A failed ASSERT here leaves only Push, so the calling test still
    // runs on.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Only the button member of the event union is filled, so this suits button presses and
    // releases, not motion. Coordinates are window pixels with y down.
    static SDL_Event Mouse(Uint32 type, Uint32 which, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, not as pixels.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Key(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        return e;
    }

    std::unique_ptr<Window> window;
};

TEST_F(WindowEvents, MouseIsThePointerInReferencePixels) {
    Input input;
    // Halfway across gives 1080 / 2 = 540. A quarter down leaves three quarters below, and y
    // points up in reference pixels, so 1920 * 0.75 = 1440.
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 0, 270, 240));  // a quarter down a 540 x 960 window
    ASSERT_TRUE(window->PumpEvents(input));
    input.Snapshot();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_FLOAT_EQ(input.MousePosition().x, 540.0f);
    EXPECT_FLOAT_EQ(input.MousePosition().y, 1440.0f);

    Push(Mouse(SDL_MOUSEBUTTONUP, 0, 0, 960));
    ASSERT_TRUE(window->PumpEvents(input));
    input.Snapshot();
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_FLOAT_EQ(input.MousePosition().x, 0.0f);
    EXPECT_FLOAT_EQ(input.MousePosition().y, 0.0f);
}

// A finger feeds a touch; the mouse events SDL makes from it are dropped, so a tap is one press.
TEST_F(WindowEvents, FingersAreTouchesAndTheirMouseCopiesAreIgnored) {
    Input input;
    Push(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f));
    // The same point as the finger in window pixels: 0.25 * 540 = 135 and 0.5 * 960 = 480. Only
    // the SDL_TOUCH_MOUSEID in `which` tells it from a real mouse.
    Push(Mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 135, 480));
    ASSERT_TRUE(window->PumpEvents(input));
    input.Snapshot();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 7);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(input.GetTouch(0).position.x, 270.0f);
    EXPECT_FLOAT_EQ(input.GetTouch(0).position.y, 960.0f);

    // The finger moves a quarter of the width, so the delta is 0.25 * 1080 = 270 reference pixels.
    Push(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
    Push(Mouse(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 270, 480));
    ASSERT_TRUE(window->PumpEvents(input));
    input.Snapshot();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(input.GetTouch(0).deltaPosition.x, 270.0f);
    EXPECT_FALSE(input.GetMouseButtonUp(0)) << "the copied mouse release must not count";
    EXPECT_TRUE(input.GetMouseButton(0)) << "the finger still holds the pointer";

    // No mouse event is pushed this time, so the button release checked below can come only from
    // the finger.
    Push(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
    ASSERT_TRUE(window->PumpEvents(input));
    input.Snapshot();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(input.GetMouseButtonUp(0));
}

TEST_F(WindowEvents, BackKeysOverlayKeyAndClose) {
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        // A fresh Input for each key, so that a press left from Escape cannot pass for the second
        // key.
        Input input;
        Push(Key(key));
        ASSERT_TRUE(window->PumpEvents(input));
        input.Snapshot();
        EXPECT_TRUE(input.BackPressed()) << SDL_GetKeyName(key);
    }
    Input input;
    EXPECT_FALSE(window->OverlayVisible());
    Push(Key(SDLK_F1));
    // The overlay flag is kept by the window, not by Input, so no Snapshot is needed before
    // reading it.
    window->PumpEvents(input);
    EXPECT_TRUE(window->OverlayVisible());
    Push(Key(SDLK_F1));
    window->PumpEvents(input);
    EXPECT_FALSE(window->OverlayVisible());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // A false result is how PumpEvents reports that the program should close.
    EXPECT_FALSE(window->PumpEvents(input));
}

}  // namespace
}  // namespace salvo

namespace salvo {
namespace {

TEST(WindowSamples, ChosenForTheRenderer) {
    struct Case {
        const char* renderer;
        bool software;
    } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                 {"softpipe", true},
                 {"Google SwiftShader", true},
                 {"Mali-G78", false},
                 {"Adreno (TM) 650", false},
                 {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false}};
    // The Radeon string names LLVM although it is a hardware driver, so a match on "LLVM" alone
    // would give the wrong answer.
    for (const Case& c : cases) EXPECT_EQ(IsSoftwareRenderer(c.renderer), c.software) << c.renderer;

    WindowOptions options;
    options.vsync = false;
    options.samples = kChooseSamples;
    Window chosen(options);
    // The expected count is worked out from the renderer found at run time, so the test holds on
    // machines with and without a GPU.
    EXPECT_EQ(chosen.Samples(), IsSoftwareRenderer(chosen.RendererName()) ? 0 : kChosenSamples)
        << chosen.RendererName();
    options.samples = 4;
    Window asked(options);
    EXPECT_EQ(asked.Samples(), 4) << "what is asked for is kept";
}

}  // namespace
}  // namespace salvo
