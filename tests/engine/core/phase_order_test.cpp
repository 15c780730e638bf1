// The engine's own frame handlers run at the places PhaseOrder names, each at an order of its own, so
// their order within a phase never comes from which service happened to be made first.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/anim/animators.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/worker.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particles.h"
#include "engine/render/render_system.h"
#include "engine/resources/resources.h"
#include "engine/services/http_client.h"
#include "engine/tween/tweens.h"
#include "engine/ui/ui_system.h"

using namespace engine;

namespace {

using Make = std::function<void(Engine&)>;

// Every service of the engine that hangs a handler on the frame, in the order the game makes them.
const std::vector<Make>& Services() {
    static const std::vector<Make> services{
        [](Engine& e) { e.AddSubsystem<Resources>(e, std::vector<std::filesystem::path>{}); },
        [](Engine& e) { e.AddSubsystem<HttpClient>(e); },
        [](Engine& e) { e.AddSubsystem<AudioSystem>(e); },
        [](Engine& e) {
            if (!Input::Of(e)) e.AddSubsystem<Input>(e);
        },
        [](Engine& e) { e.AddSubsystem<RenderSystem>(e); },
        [](Engine& e) { e.AddSubsystem<UiSystem>(e); },
        [](Engine& e) { Tweens::Of(e); },
        [](Engine& e) { PhysicsWorld::Of(e); },
        [](Engine& e) { Particles::Of(e); },
        [](Engine& e) { Animators::Of(e); },
        [](Engine& e) { Worker::Of(e); },
    };
    return services;
}

TEST(PhaseOrders, EveryEngineHandlerRunsAtItsOwnNamedOrderWhicheverServiceIsMadeFirst) {
    using O = PhaseOrder;
    struct Case {
        Phase phase;
        const char* name;
        std::vector<int> expected;  // in the order they run
    };
    const Case cases[] = {
        {Phase::Input,
         "input",
         {O::kInputFrameStart, O::kAudioStep, O::kHttpPoll, O::kUiInput, O::kWorkerDelivery,
          O::kResourcePump}},
        {Phase::FixedStep, "fixed step", {O::kPhysicsStep}},
        {Phase::Animate, "animate", {O::kTweens, O::kParticles, O::kAnimators}},
        {Phase::Render, "render", {O::kUiLayout, O::kPhysicsDraw, O::kRender, O::kPhysicsUndraw}},
    };
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "made backwards" : "made as the game makes them");
        Engine engine;
        std::vector<Make> services = Services();
        if (backwards) std::reverse(services.begin(), services.end());
        for (const Make& make : services)
            make(engine);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::vector<int> orders = engine.PhaseOrders(c.phase);
            EXPECT_EQ(orders, c.expected);
            EXPECT_EQ(std::adjacent_find(orders.begin(), orders.end()), orders.end())
                << "two handlers share an order: which runs first is which service was made first";
            EXPECT_EQ(std::count(orders.begin(), orders.end(), O::kDefault), 0) << "kDefault is the game's";
        }
    }
}

}  // namespace
