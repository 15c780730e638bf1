// Reading controller files: the short one-layer form, and broken entries, each one line that names the
// file and the entry, with the rest of the file still working.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "engine/anim/animator_controller.h"
#include "engine/core/log.h"

using namespace engine;

namespace {

// Text that is not JSON makes parse throw before the controller is reached, so the documents in
// these tests must be well formed and wrong only in what they say.
std::shared_ptr<const AnimatorController> Read(const std::string& text) {
    return AnimatorController::FromJson(nlohmann::json::parse(text), "Animators/test");
}

// Looks in the first layer only, by short name or full path, and gives null when there is no layer
// or no such state. The pointer reaches into the controller and lasts no longer than it does.
const AnimatorStateDef* State(const AnimatorController& c, const char* name) {
    if (c.layers().empty()) return nullptr;
    int i = c.layers()[0].FindState(name);
    return i < 0 ? nullptr : &c.layers()[0].states[static_cast<size_t>(i)];
}

TEST(AnimatorControllerFile, ShortFormIsOneBaseLayer) {
    LogCapture log;
    // A bare string is a state with nothing but a name, so Idle gets the defaults checked below:
    // one second, no loop. Run stands second in the list, hence default state 1.
    auto c =
        Read(R"({"states": ["Idle", {"name": "Run", "length": 0.5, "loop": true}], "defaultState": "Run"})");
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
    ASSERT_EQ(c->layers().size(), 1u);
    const AnimatorLayerDef& base = c->layers()[0];
    EXPECT_EQ(base.name, "Base Layer");
    EXPECT_EQ(base.defaultState, 1);
    const AnimatorStateDef* idle = State(*c, "Idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_FLOAT_EQ(idle->length, 1.f);
    EXPECT_FALSE(idle->loop);
    // The short form names no layer, yet full paths and their hashes are built with "Base Layer"
    // just as in the long form.
    EXPECT_EQ(State(*c, "Base Layer.Run")->fullPathHash, AnimatorHash("Base Layer.Run"));
}

TEST(AnimatorControllerFile, BrokenEntriesAreOneLineEachAndLeftOut) {
    using Check = std::function<void(const AnimatorController&)>;
    // One broken document, a piece of the error it must log, and a look at what is left of the
    // controller afterwards.
    struct Case {
        const char* doc;
        const char* message;
        Check check;
    };
    const std::string drive = R"({"name": "drive", "length": 1, "loop": true})";
    // A bad value falls back to its default: a length to 1, a default state to the first. A bad
    // entry is dropped and its neighbours stay. A transition with a faulty condition goes as a
    // whole, since without that condition it would fire when it should not. Even a document that
    // is not an object gives a controller, one with no layers.
    const Case cases[] = {
        {"[1, 2]", "should be an object",
         [](const AnimatorController& c) { EXPECT_TRUE(c.layers().empty()); }},
        {R"({"states": [{"name": "a", "length": -1}]})", "length should be above 0",
         [](const AnimatorController& c) { EXPECT_FLOAT_EQ(State(c, "a")->length, 1.f); }},
        {R"({"states": [{"name": "a", "length": "long"}]})", "'length' should be a number",
         [](const AnimatorController& c) { EXPECT_FLOAT_EQ(State(c, "a")->length, 1.f); }},
        {R"({"states": ["a", "a", "b"]})", "is there twice",
         [](const AnimatorController& c) { EXPECT_EQ(c.layers()[0].states.size(), 2u); }},
        {R"({"states": ["a", "b"], "defaultState": "c"})", "is not one of its states",
         [](const AnimatorController& c) { EXPECT_EQ(c.layers()[0].defaultState, 0); }},
        {R"({"states": ["a", "b"], "transitions": [{"from": "a", "to": "z", "exitTime": 1},
                                                   {"from": "a", "to": "b", "exitTime": 1}]})",
         "does not have",
         [](const AnimatorController& c) { EXPECT_EQ(State(c, "a")->transitions.size(), 1u); }},
        {R"({"states": ["a", "b"], "transitions": [{"from": "a", "to": "b",
              "conditions": [{"parameter": "Nope", "mode": "If"}]}]})",
         "unknown parameter 'Nope'",
         [](const AnimatorController& c) { EXPECT_TRUE(State(c, "a")->transitions.empty()); }},
        {R"({"parameters": [{"name": "Speed", "type": "Float"}], "states": ["a", "b"],
             "transitions": [{"from": "a", "to": "b", "conditions": [{"parameter": "Speed"}]}]})",
         "does not fit",
         [](const AnimatorController& c) { EXPECT_TRUE(State(c, "a")->transitions.empty()); }},
        {R"({"states": ["a", "b"], "transitions": [{"from": "*", "to": "b"}]})", "would fire at once",
         [](const AnimatorController& c) { EXPECT_TRUE(c.layers()[0].anyState.empty()); }},
        {R"({"parameters": [{"name": "Mode", "type": "Enum"}, {"name": "On", "type": "Bool"}], "states": ["a"]})",
         "none of Float, Int, Bool, Trigger",
         [](const AnimatorController& c) { EXPECT_EQ(c.parameters().size(), 1u); }},
        {R"({"layers": [{"name": "Base Layer", "states": "drive"}]})", "'states' should be a list",
         [](const AnimatorController& c) { EXPECT_TRUE(c.layers()[0].states.empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        // A new capture for each document, so that one case's lines do not count in the next.
        LogCapture log;
        auto controller = Read(c.doc);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message));
        EXPECT_TRUE(log.Contains("Animators/test")) << "the line names the file";
        EXPECT_LE(log.Count(LogLevel::Error), 2u) << "a line per fault, not a cascade";
        // Several checks follow the pointer State gives without testing it, so they also need the
        // named state to have survived the fault beside it.
        c.check(*controller);
    }
}

}  // namespace

TEST(AnimatorControllerFile, ReadsInTimeLinearInItsSize) {
    // 60,000 states and 20,000 parameters and transitions: looked up one by one, this took the square.
    const int states = 60000, links = 20000;
    using Json = nlohmann::json;
    Json doc = {{"parameters", Json::array()}, {"states", Json::array()}, {"transitions", Json::array()}};
    for (int i = 0; i < states; ++i)
        doc["states"].push_back("s" + std::to_string(i));
    // A repeat of the very first name, at the far end of the list. It must be found out and
    // dropped, and "s0" must go on meaning index 0.
    doc["states"].push_back("s0");
    for (int i = 0; i < links; ++i) {
        const std::string id = std::to_string(i);
        doc["parameters"].push_back({{"name", "p" + id}, {"type", "Bool"}});
        // The ends run towards each other: link 0 goes from s59999 to s0, link 1 from s59998 to
        // s1. Json::array makes it plain that the conditions are a list, which braces around a
        // single object may not.
        doc["transitions"].push_back({{"from", "s" + std::to_string(states - 1 - i)},
                                      {"to", "s" + id},
                                      {"conditions", Json::array({{{"parameter", "p" + id}}})}});
    }
    // The default is given by full path and is the last state, so that lookup too has the whole
    // list to get through.
    doc["defaultState"] = "Base Layer.s" + std::to_string(states - 1);
    LogCapture log;
    auto c = AnimatorController::FromJson(doc, "Animators/big");
    ASSERT_EQ(c->layers().size(), 1u);
    const AnimatorLayerDef& base = c->layers()[0];
    ASSERT_EQ(base.states.size(), size_t(states));
    ASSERT_EQ(c->parameters().size(), size_t(links));
    EXPECT_EQ(base.defaultState, states - 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "state 's0' is there twice"));
    // The last state is where link 0 starts, so its one transition leads to state 0 on parameter
    // 0.
    const AnimatorStateDef& last = base.states.back();
    ASSERT_EQ(last.transitions.size(), 1u);
    EXPECT_EQ(last.transitions[0].to, 0);
    ASSERT_EQ(last.transitions[0].conditions.size(), 1u);
    EXPECT_EQ(last.transitions[0].conditions[0].parameter, 0);
}
