// The platform layer without a window: SDL's events become the engine's (the pointer from the lower left
// in drawable pixels, Escape as the back key, focus and minimising reported to components, the close
// button as a quit request), and the main loop runs headless for a number of ticks on the stepped clock.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <csignal>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/platform/main_loop.h"
#include "engine/platform/quit_signals.h"
#include "engine/platform/sdl_events.h"
#include "engine/render/render_system.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// SDL events built by hand go through TranslateEvent into a real engine, and the tests then read
// the state that Input, components and the quit flag show. The fixture holds the Input and the
// window metrics that each Send passes on, so changing the metrics affects the next Send. Pointer,
// key and text results are read after a frame has run, while focus, pause, size and quit are read
// straight after the event. AppListener turns its callbacks into words in arrival order, so one
// comparison covers both count and order. The loop tests send no SDL events and judge MainLoop by
// its return code, frame count and log.
struct AppListener : Component {
    std::vector<std::string> heard;
    void OnApplicationFocus(bool f) override { heard.push_back(f ? "focus" : "blur"); }
    void OnApplicationPause(bool p) override { heard.push_back(p ? "pause" : "resume"); }
};

class SdlEvents : public testsupport::EngineTest {
protected:
    Input* input = nullptr;
    // A window of 270 x 480 units drawn at twice that many pixels, as on a high-density screen.
    WindowMetrics metrics{Vec2(270, 480), Vec2(540, 960)};
    // Send dereferences input, so the subsystem has to exist before a test body runs.
    void SetUp() override { input = &engine.AddSubsystem<Input>(engine); }
    void Send(const SDL_Event& e) { TranslateEvent(e, engine, *input, metrics); }
    // Takes window units from the upper left, as SDL reports them. Motion and button data are
    // different members of the SDL_Event union, so the type decides which one is filled; button is
    // ignored for motion.
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e;
        // The union starts uninitialised; zeroing it keeps stray bytes out of the members that are
        // not set here.
        std::memset(&e, 0, sizeof(e));
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
        }
        return e;
    }
    // Only the keycode and the repeat flag are set; scancode and modifiers stay zero.
    static SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, bool repeat = false) {
        SDL_Event e;
        std::memset(&e, 0, sizeof(e));
        e.type = type;
        e.key.keysym.sym = key;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }
    static SDL_Event WindowEvent(Uint8 what) {
        SDL_Event e;
        std::memset(&e, 0, sizeof(e));
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }
};

TEST_F(SdlEvents, TheMouseIsTheTouchInPixelsFromTheLowerLeft) {
    struct Case {
        int x, y;
        Vec2 pixels;
    };
    // Both axes scale by 2 and y is flipped from the last row, 479: y = 240 gives (479 - 240) * 2
    // = 478, and the top row gives 958, not 960.
    for (const Case& c : {Case{0, 479, {0, 0}}, Case{0, 0, {0, 958}}, Case{135, 240, {270, 478}}}) {
        Send(Mouse(SDL_MOUSEMOTION, c.x, c.y));
        Frames(1);
        EXPECT_EQ(input->mousePosition(), c.pixels) << c.x << "," << c.y;
    }
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 470));
    Frames(1);
    EXPECT_TRUE(input->GetMouseButtonDown(PointerButton::Left));
    ASSERT_EQ(input->touchCount(), 1) << "the held left button is the touch";
    // 10 * 2 = 20 across, and (479 - 470) * 2 = 18 up.
    EXPECT_EQ(input->GetTouch(0).position, Vec2(20, 18));
    // The release and the unmapped press share one frame, so the second must neither hide the
    // first nor show up as the right button.
    Send(Mouse(SDL_MOUSEBUTTONUP, 10, 470));
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 470, SDL_BUTTON_X1));  // no such button here
    Frames(1);
    EXPECT_TRUE(input->GetMouseButtonUp(PointerButton::Left));
    EXPECT_FALSE(input->GetMouseButton(PointerButton::Right));
}

TEST_F(SdlEvents, EscapeIsTheBackKeyAndAHeldKeyIsOnePress) {
    Send(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    Send(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE, true));
    Frames(1);
    EXPECT_TRUE(input->GetKeyDown(Key::Escape));
    // This repeat arrives in a later frame than the press, so counting it as a press would show
    // here.
    Send(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE, true));
    Frames(1);
    EXPECT_FALSE(input->GetKeyDown(Key::Escape)) << "holding it is no second press";
    Send(KeyEvent(SDL_KEYUP, SDLK_ESCAPE));
    Frames(1);
    EXPECT_TRUE(input->backKeyUp());
    // Escape was released above, so the back key makes a fresh press of the same engine key.
    Send(KeyEvent(SDL_KEYDOWN, SDLK_AC_BACK));
    Send(KeyEvent(SDL_KEYDOWN, SDLK_KP_ENTER));
    Send(KeyEvent(SDL_KEYDOWN, SDLK_F13));  // nothing the game listens to
    Frames(1);
    EXPECT_TRUE(input->GetKeyDown(Key::Escape)) << "a device's back key too";
    EXPECT_TRUE(input->GetKeyDown(Key::Return));
    SDL_Event text;
    std::memset(&text, 0, sizeof(text));
    text.type = SDL_TEXTINPUT;
    // SDL2's text field is a fixed 32-byte array; in UTF-8 this string needs three bytes and the
    // terminator.
    std::strcpy(text.text.text, "é1");
    Send(text);
    Frames(1);
    EXPECT_EQ(input->inputString(), "é1");
}

TEST_F(SdlEvents, FocusMinimisingResizingAndClosingReachTheEngine) {
    auto* listener = engine.CreateNode("app")->AddComponent<AppListener>();
    for (Uint8 w : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_MINIMIZED,
                    SDL_WINDOWEVENT_RESTORED})
        Send(WindowEvent(w));
    // Each event must cause exactly one callback: a minimise that also reported a blur would fail.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"blur", "focus", "pause", "resume"}));
    // The event itself carries a zero size, so the new size can only come from the metrics.
    metrics.drawableSize = Vec2(720, 1280);
    Send(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
    EXPECT_EQ(input->screenSize(), Vec2(720, 1280));
    EXPECT_FALSE(engine.quitRequested());
    SDL_Event quit;
    std::memset(&quit, 0, sizeof(quit));
    quit.type = SDL_QUIT;
    Send(quit);
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(SdlEvents, HeadlessTheLoopRunsItsTicksOnTheSteppedClockAndCannotTakeScreenshots) {
    engine.AddSubsystem<RenderSystem>(engine);
    MainLoop loop(engine, nullptr);
    LoopOptions o;
    o.ticks = 90;
    EXPECT_EQ(loop.Run(o), 0);
    EXPECT_EQ(loop.framesRun(), 90);
    EXPECT_NEAR(engine.time().time(), 1.5, 1e-6) << "90 steps of a sixtieth";
    EXPECT_EQ(RenderSystem::Of(engine)->stats().frames, 90);

    LogCapture log;
    MainLoop again(engine, nullptr);
    o.ticks = 1;
    o.screenshot = "/nonexistent/never.png";
    EXPECT_EQ(again.Run(o), 1) << "asked for a picture it could not make";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no screenshot"));

    engine.RequestQuit();
    MainLoop stopped(engine, nullptr);
    o.ticks = 10;
    // Left set, the path would ask for a picture again, and that made the previous run return 1.
    o.screenshot.clear();
    EXPECT_EQ(stopped.Run(o), 0);
    EXPECT_EQ(stopped.framesRun(), 0) << "a quit request ends the loop";
}

// The signal a terminal's Ctrl-C or a system shutdown sends: the run ends through the engine's quit,
// at the frame after, and the process's own handlers are back afterwards.
struct SignalsItself : Component {
    int signal = 0;
    int frames = 0;
    void Update() override {
        // raise returns only after the handler has run, so the quit is requested inside the fifth
        // update; that frame still counts, hence 5 frames below.
        if (++frames == 5) ::raise(signal);
    }
};

TEST(MainLoopSignals, SigintAndSigtermEndTheRunThroughTheEnginesQuit) {
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction before {};
        // A null new action only queries the current handler, to compare with after the run.
        sigaction(signal, nullptr, &before);
        Engine engine;
        engine.AddSubsystem<RenderSystem>(engine, nullptr);
        int quitting = 0;
        engine.quitting.Subscribe([&] { ++quitting; });
        engine.CreateNode("self")->AddComponent<SignalsItself>()->signal = signal;
        LogCapture log;
        MainLoop loop(engine, nullptr);
        LoopOptions o;
        // Far more ticks than a test could wait for, so only the signal can end the run.
        o.ticks = 1'000'000'000;
        EXPECT_EQ(loop.Run(o), 0);
        EXPECT_EQ(loop.framesRun(), 5) << QuitSignals::Name(signal);
        EXPECT_TRUE(engine.quitRequested());
        EXPECT_TRUE(log.Contains(LogLevel::Info, QuitSignals::Name(signal)));
        engine.Shutdown();
        // Counted after Shutdown, so a second notification from there would show too.
        EXPECT_EQ(quitting, 1);
        struct sigaction after {};
        sigaction(signal, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler) << "the previous handler is back";
    }
}

}  // namespace
