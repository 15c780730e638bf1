// The state machine: the order of enter, update and exit, requests that replace and cancel each other,
// the time spent in a state on the owner's scaled clock, and requests it cannot carry out.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/lite_fsm.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "support/engine_fixture.h"

namespace {

// A machine whose states write what happens to them into one journal.
struct Journal {
    LiteFSM fsm;
    std::vector<std::string> lines;

    // The callbacks capture this, so a Journal must stay where it is once states have been added;
    // a copy would go on writing into the first one.
    void AddStates(std::initializer_list<const char*> names) {
        for (const char* name : names)
            fsm.Add(
                name, [this](LiteFSMState& s) { lines.push_back("enter " + s.Name); },
                [this](LiteFSMState& s) { lines.push_back("update " + s.Name); },
                [this](LiteFSMState& s) { lines.push_back("exit " + s.Name); });
    }
    // Hands out the lines and leaves the journal empty, so each call shows only what happened
    // since the one before.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    // The result of Get is used without a null check, so the name must be one that was added.
    float TickOf(const std::string& name) const { return fsm.Get(name)->TickTime; }
};

using Lines = std::vector<std::string>;

TEST(LiteFSM, RequestsAreReplacedByLaterOnesAndCancelledByTheActiveStatesOwnName) {
    Journal j;
    j.AddStates({"A", "B", "C"});
    EXPECT_EQ(j.fsm.activeState(), nullptr);
    j.fsm.Update(0.1f);
    EXPECT_EQ(j.Take(), Lines{}) << "no state until the first request";

    j.fsm.SetNextState("A");
    j.fsm.SetNextState("B");
    // A request only notes a name; the change of state, with its callbacks, happens inside Update.
    j.fsm.Update(0.1f);
    EXPECT_EQ(j.Take(), Lines{"enter B"}) << "the last request before an update wins; A never runs";
    j.fsm.Update(0.1f);
    j.fsm.Update(0.2f);
    EXPECT_EQ(j.Take(), (Lines{"update B", "update B"}));
    // The entering update of 0.1 is left out, and the two after it give 0.1 + 0.2.
    EXPECT_FLOAT_EQ(j.TickOf("B"), 0.3f);

    j.fsm.SetNextState("C");
    j.fsm.SetNextState("B");
    EXPECT_FALSE(j.fsm.pendingState().has_value());
    j.fsm.Update(0.1f);
    EXPECT_EQ(j.Take(), Lines{"update B"}) << "asking for the active state cancels, and does not re-enter";
    // The cancelled request leaves the running time alone: 0.3 + 0.1.
    EXPECT_FLOAT_EQ(j.TickOf("B"), 0.4f);

    j.fsm.SetNextState("A");
    j.fsm.Update(0.1f);
    j.fsm.Update(0.5f);
    j.fsm.SetNextState("B");
    j.fsm.Update(0.1f);
    // Update drives one step per call: either a change of state or an update of the active one. A
    // therefore gets one update, and its time is that update's 0.5 without the 0.1 before and
    // after it.
    EXPECT_EQ(j.Take(), (Lines{"exit B", "enter A", "update A", "exit A", "enter B"}));
    EXPECT_FLOAT_EQ(j.TickOf("B"), 0.f) << "re-entering starts the state's time again";
    EXPECT_FLOAT_EQ(j.TickOf("A"), 0.5f) << "the entering update does not count towards the time";
    j.fsm.Update(0.25f);
    EXPECT_FLOAT_EQ(j.TickOf("B"), 0.25f);
    EXPECT_FLOAT_EQ(j.fsm.Get("B")->DeltaTime, 0.25f);
}

// The owner drives its machine every frame with the scaled frame time, as the racers do.
struct Owner : engine::Component {
    LiteFSM fsm;
    std::vector<std::string> lines;
    // Starts at a value no state time can have, so a test can tell that the callback really ran.
    float tickSeenOnEnter = -1.f;
    float tickSeenOnExit = -1.f;
    void Update() override { fsm.Update(engine().time().deltaTime()); }
};

class LiteFSMOwned : public testsupport::EngineTest {
protected:
    Owner* owner = nullptr;
    void SetUp() override {
        owner = engine.CreateNode("racer")->AddComponent<Owner>();
        // A local copy of the pointer lets the callbacks capture the owner itself rather than the
        // fixture.
        Owner* o = owner;
        o->fsm.Add(
            "running", [o](LiteFSMState& s) { o->lines.push_back("enter " + s.Name); },
            [o](LiteFSMState& s) { o->lines.push_back("update " + s.Name); },
            [o](LiteFSMState& s) {
                // Read inside the callback, to show that the time spent in the state is still
                // there when it is left.
                o->tickSeenOnExit = s.TickTime;
                o->lines.push_back("exit " + s.Name);
            });
        o->fsm.Add(
            "jumping",
            [o](LiteFSMState& s) {
                o->tickSeenOnEnter = s.TickTime;
                o->lines.push_back("enter " + s.Name);
            },
            [o](LiteFSMState& s) { o->lines.push_back("update " + s.Name); }, nullptr);
        // Only a request: the state is entered in the first frame the engine steps.
        o->fsm.SetNextState("running");
    }
};

TEST_F(LiteFSMOwned, ATransitionUpdateRunsExitThenEnterAndNoUpdateAndTheTimeFollowsTheScaledClock) {
    Frames(1, 0.25);
    EXPECT_EQ(owner->lines, Lines{"enter running"});
    // The frame that entered the state left its time at 0, so two frames of 0.25 give 0.5.
    Frames(2, 0.25);
    EXPECT_FLOAT_EQ(owner->fsm.Get("running")->TickTime, 0.5f);

    owner->lines.clear();
    owner->fsm.SetNextState("jumping");
    Frames(1, 0.25);
    EXPECT_EQ(owner->lines, (Lines{"exit running", "enter jumping"}));
    EXPECT_FLOAT_EQ(owner->tickSeenOnExit, 0.5f);
    EXPECT_FLOAT_EQ(owner->tickSeenOnEnter, 0.f);
    EXPECT_FLOAT_EQ(owner->fsm.Get("jumping")->TickTime, 0.f) << "0 until the next update";

    owner->lines.clear();
    engine.time().SetTimeScale(0.5f);
    // Two frames of 0.25 at half speed add 0.125 each, 0.25 together.
    Frames(2, 0.25);
    EXPECT_EQ(owner->lines, (Lines{"update jumping", "update jumping"}));
    EXPECT_FLOAT_EQ(owner->fsm.Get("jumping")->TickTime, 0.25f) << "slow motion: time grows slower";
    engine.time().SetTimeScale(0.f);
    Frames(4, 0.25);
    EXPECT_FLOAT_EQ(owner->fsm.Get("jumping")->TickTime, 0.25f) << "frozen: time stands still";
}

// Entering A asks for B, which must wait for the next update instead of nesting a second change in
// the first. Leaving B asks for C while the change to A is still under way, so A is entered first
// and C follows one update later.
TEST(LiteFSM, RequestsMadeByCallbacksAreCarriedOutAtTheNextUpdate) {
    LiteFSM fsm;
    std::vector<std::string> lines;
    bool firstEntry = true;
    fsm.Add(
        "A",
        [&](LiteFSMState& s) {
            lines.push_back("enter A");
            // Performer is the machine the state belongs to. The flag matters at the second entry:
            // without it A would ask for B again and replace the request for C that leaving B has
            // just made.
            if (firstEntry) s.Performer->SetNextState("B");
            firstEntry = false;
        },
        nullptr, [&](LiteFSMState&) { lines.push_back("exit A"); });
    fsm.Add(
        "B", [&](LiteFSMState&) { lines.push_back("enter B"); }, nullptr,
        [&](LiteFSMState& s) {
            lines.push_back("exit B");
            // For this request to survive, the machine must take the old one out before it runs
            // the exit callback; clearing it afterwards would drop C.
            s.Performer->SetNextState("C");
        });
    fsm.Add(
        "C", [&](LiteFSMState&) { lines.push_back("enter C"); }, nullptr, nullptr);

    fsm.SetNextState("A");
    fsm.Update(0.1f);
    EXPECT_EQ(lines, Lines{"enter A"});
    fsm.Update(0.1f);
    EXPECT_EQ(lines, (Lines{"enter A", "exit A", "enter B"}));
    fsm.SetNextState("A");
    fsm.Update(0.1f);
    ASSERT_TRUE(fsm.pendingState().has_value()) << "the request made on the way out is kept";
    EXPECT_EQ(*fsm.pendingState(), "C");
    fsm.Update(0.1f);
    EXPECT_EQ(fsm.activeState()->Name, "C");
}

// A state class of its own, overriding the notifications instead of setting callbacks.
struct CountingState : LiteFSMState {
    int enters = 0, updates = 0, exits = 0;
    void OnNotifyEnter() override { ++enters; }
    void OnNotifyUpdate() override { ++updates; }
    void OnNotifyExit() override { ++exits; }
};

TEST(LiteFSM, UnknownNamesAndNamesAddedTwiceAreLoggedAndChangeNothing) {
    engine::LogCapture log;
    LiteFSM fsm;
    // The machine takes over the state and hands back a plain pointer of the state's own type,
    // which stays usable here because fsm outlives the checks.
    CountingState* walking = fsm.Add("walking", std::make_unique<CountingState>());
    ASSERT_NE(walking, nullptr);
    EXPECT_EQ(walking->Name, "walking");
    EXPECT_EQ(walking->Performer, &fsm);
    EXPECT_EQ(LiteFSMState().Name, "None");

    // The two forms of Add answer a repeated name differently: this one returns null, the one with
    // callbacks returns the state already there.
    EXPECT_EQ(fsm.Add("walking", std::make_unique<CountingState>()), nullptr);
    LiteFSMState* again = fsm.Add("walking", nullptr, nullptr, nullptr);
    EXPECT_EQ(again, walking) << "the first state stays";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'walking' is added twice"));

    fsm.SetNextState("walking");
    fsm.Update(0.1f);
    fsm.SetNextState("flying");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no state 'flying'"));
    fsm.Update(0.1f);
    EXPECT_EQ(fsm.activeState(), walking);
    EXPECT_EQ(walking->enters, 1);
    // The first update only entered the state. The one after the refused request ran as usual, so
    // that request neither stopped nor left it.
    EXPECT_EQ(walking->updates, 1);
    EXPECT_EQ(walking->exits, 0);

    // An unknown name leaves an earlier request standing.
    fsm.Add("idle", nullptr, nullptr, nullptr);
    fsm.SetNextState("idle");
    fsm.SetNextState("flying");
    fsm.Update(0.1f);
    EXPECT_EQ(fsm.activeState()->Name, "idle");
    EXPECT_EQ(walking->exits, 1);
}

}  // namespace
