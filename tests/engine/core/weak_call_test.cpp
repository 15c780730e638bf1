// A weak call reaches its object's member with the caller's arguments while the object lives, and does
// nothing once the object is destroyed: a panel's or an event's callback that outlives its scene.
// Its header first: the header has no .cpp of its own to fail on an include it lacks.
#include "engine/core/weak_call.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/node.h"
#include "support/engine_fixture.h"

namespace {

std::vector<std::string> heard;

class Listener : public engine::Component {
public:
    void OnHit(const std::string& what, int count) { heard.push_back(what + " " + std::to_string(count)); }
};

class WeakCallTest : public testsupport::EngineTest {
protected:
    void SetUp() override { heard.clear(); }
};

TEST_F(WeakCallTest, CallsTheMemberWhileTheObjectLivesAndNothingAfter) {
    engine::Node* node = engine.CreateNode("listener");
    Listener* listener = node->AddComponent<Listener>();
    engine::Event<const std::string&, int> onHit;
    onHit.Subscribe(engine::WeakCall(listener, &Listener::OnHit));
    onHit.Raise("gem", 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"gem 2"}));
    engine.Destroy(node);
    Frames(1);
    onHit.Raise("gem", 3);
    EXPECT_EQ(heard, (std::vector<std::string>{"gem 2"}));
}

}  // namespace
