// OS events into the engine, through a real window of the SDL offscreen driver.
#include <cstdlib>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Platform.h"
#include "support/TestWorld.h"

namespace {

// Holds the window for one test. The destructor shuts the platform down on every way out of the
// test, a failed ASSERT included.
struct OffscreenWindow {
    bool ok = false;
    OffscreenWindow()
    {
        gh::Status s = grimhold::test::OpenOffscreenWindow(64, 64, "Grimhold", "1.2.3");
        ok = s.ok();
        if (!ok) ADD_FAILURE() << "no window: " << s.error();
    }
    ~OffscreenWindow() { gh::Platform::Shutdown(); }
};

void Push(SDL_Event e) { SDL_PushEvent(&e); }

SDL_Event Key(SDL_Keycode k, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = k;
    return e;
}

SDL_Event WindowEvent(uint8_t what)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

} // namespace

// A macro and not a function, because GTEST_SKIP and ASSERT_TRUE return from the function they
// stand in, which must be the test itself. The window is declared before the test's world, so it
// is destroyed after it.
#define NEED_WINDOW()                                                                 \
    if (std::getenv("GRIMHOLD_NO_GL")) { GTEST_SKIP() << "GRIMHOLD_NO_GL is set"; }   \
    OffscreenWindow window;                                                           \
    ASSERT_TRUE(window.ok)

TEST(Platform, KeysAndMouseFeedInputForOneFrame)
{
    NEED_WINDOW();
    EXPECT_EQ(gh::Application::version(), "1.2.3");
    grimhold::test::TestWorld w;
    ASSERT_TRUE(gh::InstallPlatform(w.engine(), {}).ok());

    Push(Key(SDLK_w, true));
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.xrel = 30;
    // SDL counts y downwards, so -10 is a move up, and "Mouse Y" is expected as plus 10 times the
    // scale.
    move.motion.yrel = -10;
    Push(move);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    Push(click);
    // Queued events take effect only when a frame runs, so each push is followed by a step before
    // Input is read.
    w.Step();
    EXPECT_TRUE(gh::Input::GetKeyDown(gh::KeyCode::W));
    EXPECT_TRUE(gh::Input::GetKeyDown(gh::KeyCode::Mouse0));
    EXPECT_FLOAT_EQ(gh::Input::GetAxis("Mouse X"), 30 * gh::Platform::mouseAxisScale);
    EXPECT_FLOAT_EQ(gh::Input::GetAxis("Mouse Y"), 10 * gh::Platform::mouseAxisScale);

    w.Step(); // no motion: the look axes fall back to zero, the key stays held
    EXPECT_TRUE(gh::Input::GetKey(gh::KeyCode::W));
    EXPECT_FALSE(gh::Input::GetKeyDown(gh::KeyCode::W));
    EXPECT_FLOAT_EQ(gh::Input::GetAxis("Mouse X"), 0);

    Push(Key(SDLK_w, false));
    w.Step();
    EXPECT_TRUE(gh::Input::GetKeyUp(gh::KeyCode::W));
    // Input is reached through static calls, so it is cleared here to keep held keys out of the
    // next test.
    gh::Input::Reset();
}

TEST(Platform, ListenersSeeEventsFirstAndMayConsumeThem)
{
    NEED_WINDOW();
    grimhold::test::TestWorld w;
    ASSERT_TRUE(gh::InstallPlatform(w.engine(), {}).ok());
    int seen = 0;
    // Returning true consumes the event and keeps it from Input; false lets it through. E is
    // therefore seen but not held, while Space is both.
    int id = gh::Platform::AddEventListener([&](const SDL_Event& e) {
        if (e.type != SDL_KEYDOWN) return false;
        ++seen;
        return e.key.keysym.sym == SDLK_e; // the UI took this one
    });
    Push(Key(SDLK_e, true));
    Push(Key(SDLK_SPACE, true));
    w.Step();
    EXPECT_EQ(seen, 2);
    EXPECT_FALSE(gh::Input::GetKey(gh::KeyCode::E));
    EXPECT_TRUE(gh::Input::GetKey(gh::KeyCode::Space));
    gh::Platform::RemoveEventListener(id);
    Push(Key(SDLK_e, true));
    w.Step();
    // The count stays at 2 because the listener is gone, and the same key now reaches Input.
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(gh::Input::GetKey(gh::KeyCode::E));
    gh::Input::Reset();
}

// Losing focus must show in both Platform and Application. Closing the window only raises a quit
// request, which the test reads from the engine.
TEST(Platform, FocusAndCloseReachTheEngine)
{
    NEED_WINDOW();
    grimhold::test::TestWorld w;
    ASSERT_TRUE(gh::InstallPlatform(w.engine(), {}).ok());
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    w.Step();
    EXPECT_FALSE(gh::Platform::focused());
    EXPECT_FALSE(gh::Application::isFocused());
    Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    w.Step();
    EXPECT_TRUE(gh::Platform::focused());
    EXPECT_FALSE(w.engine().quitRequested());
    Push(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    w.Step();
    EXPECT_TRUE(w.engine().quitRequested());
}

TEST(Platform, ClipboardKeepsText)
{
    NEED_WINDOW();
    gh::Platform::SetClipboardText("4 2 7 1");
    // The offscreen driver may have no clipboard; when it has one, the text comes back.
    if (SDL_HasClipboardText()) {
        EXPECT_EQ(gh::Platform::clipboardText(), "4 2 7 1");
    }
}
