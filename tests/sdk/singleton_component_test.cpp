// The SDK's once-per-run components: found or made on first use, named after their type, kept across
// scene loads, made fresh after a release, and never unregistered by a duplicate going away.
// Its header first: the header has no .cpp of its own to fail on an include it lacks.
#include "sdk/singleton_component.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "sdk/singleton.h"
#include "support/engine_fixture.h"

using Quillarbor::SingletonComponent;

namespace {
class Probe : public SingletonComponent<Probe> {
public:
    static constexpr std::string_view kTypeName = "Probe";
    static inline int inits = 0;
    void Init() override { ++inits; }
};

class SingletonComponentTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        Probe::ResetForTests();
        Probe::inits = 0;
        for (const char* name : {"First", "Second"})
            engine.scenes().RegisterScene(name, [](engine::Scene&) { return true; });
        engine.scenes().LoadScene("First");
        Frames(1);
    }
    void TearDown() override { Probe::ResetForTests(); }

    engine::Scene* kept() { return engine.scenes().keptScene(); }
    Probe* MadeByHand(bool active) {
        engine::Node* node = engine.CreateNode("by hand");
        node->SetActive(active);
        return node->AddComponent<Probe>();
    }
};
}  // namespace

TEST_F(SingletonComponentTest, TwoUsesGiveTheSameNamedObjectWhichOutlivesASceneChange) {
    Probe* probe = Probe::Instance();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(Probe::Instance(), probe);
    EXPECT_EQ(probe->node()->name(), "Probe");
    EXPECT_EQ(Probe::inits, 1);

    engine::Weak<Probe> alive(probe);
    engine.scenes().LoadScene("Second");
    Frames(2);
    ASSERT_EQ(engine.scenes().activeScene()->name(), "Second");
    EXPECT_TRUE(alive);
    EXPECT_EQ(probe->node()->scene(), kept());
    EXPECT_EQ(Probe::Instance(), probe);
    EXPECT_EQ(Probe::inits, 1);
}

TEST_F(SingletonComponentTest, ReleaseThenInstanceGivesAFreshObjectThatTheOldOnesEndLeavesRegistered) {
    Probe* first = Probe::Instance();
    engine::Weak<Probe> old(first);
    Probe::ReleaseInstance();
    Probe* second = Probe::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(Probe::inits, 2) << "the fresh object has its own creation step";

    Frames(1);  // the released object goes now
    EXPECT_FALSE(old);
    EXPECT_TRUE(Probe::sInstance.Is(second));
    EXPECT_TRUE(Probe::IsCreate);
    EXPECT_EQ(Probe::Instance(), second);
    EXPECT_EQ(Probe::inits, 2);
}

TEST_F(SingletonComponentTest, DuplicatesAreResolved) {
    // Several live before the first use, none of them set up yet: all go, one new object comes.
    {
        SCOPED_TRACE("two asleep before the first use");
        engine::Weak<Probe> a(MadeByHand(false)), b(MadeByHand(false));
        Probe* made = Probe::Instance();
        EXPECT_FALSE(a.Is(made) || b.Is(made));
        EXPECT_EQ(made->node()->name(), "Probe");
        Frames(1);
        EXPECT_FALSE(a);
        EXPECT_FALSE(b);
        EXPECT_EQ(Probe::Instance(), made);
        EXPECT_EQ(Probe::inits, 1);
        Probe::ReleaseInstance();
        Frames(1);
    }
    // A duplicate made by hand next to the instance stays a bystander, and its end changes nothing.
    {
        SCOPED_TRACE("a bystander next to the instance");
        Probe::inits = 0;
        Probe* live = Probe::Instance();
        Probe* bystander = MadeByHand(true);
        EXPECT_EQ(Probe::inits, 1);
        EXPECT_EQ(Probe::Instance(), live);
        engine.Destroy(bystander->node());
        Frames(1);
        EXPECT_TRUE(Probe::sInstance.Is(live));
        EXPECT_TRUE(Probe::IsCreate);
        EXPECT_EQ(Probe::Instance(), live);
        Probe::ReleaseInstance();
        Frames(1);
    }
    // A component made by hand registers itself when it wakes; one still asleep is taken over by the
    // first use: named, kept, and set up once when it wakes.
    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "one awake made by hand" : "one asleep made by hand");
        Probe::ResetForTests();
        Probe::inits = 0;
        Probe* byHand = MadeByHand(active);
        EXPECT_EQ(Probe::Instance(), byHand);
        EXPECT_EQ(Probe::inits, active ? 1 : 0);
        if (!active) {
            EXPECT_EQ(byHand->node()->name(), "Probe");
            EXPECT_EQ(byHand->node()->scene(), kept());
        }
        byHand->node()->SetActive(true);
        EXPECT_EQ(Probe::inits, 1);
        Probe::ReleaseInstance();
        Frames(1);
    }
    // The registered one was destroyed while a bystander lives on: the bystander takes over, set up.
    {
        SCOPED_TRACE("a bystander outlives the instance");
        Probe::inits = 0;
        Probe* live = Probe::Instance();
        Probe* bystander = MadeByHand(true);
        engine.Destroy(live->node());
        Frames(1);
        EXPECT_FALSE(Probe::sInstance);
        EXPECT_EQ(Probe::Instance(), bystander);
        EXPECT_EQ(Probe::inits, 2);
    }
}

TEST_F(SingletonComponentTest, DebugDestroyHidesTheInstanceAndQuittingForgetsIt) {
    Probe::s_debugDestroy = true;
    EXPECT_EQ(Probe::Instance(), nullptr);
    EXPECT_EQ(Probe::inits, 0) << "nothing is made while the switch is on";
    Probe::s_debugDestroy = false;
    Probe* probe = Probe::Instance();
    ASSERT_NE(probe, nullptr);

    engine.Shutdown();
    EXPECT_FALSE(Probe::sInstance);
    EXPECT_FALSE(Probe::IsCreate);
}

namespace {
class Plain : public Quillarbor::Singleton<Plain> {
public:
    std::string steps;
    void PreInit() override { steps += "pre "; }
    void Init() override { steps += "init"; }
};
}  // namespace

TEST(Singleton, MadeOnceOnFirstUseWithItsStepsInOrder) {
    Plain::ResetForTests();
    Plain& first = Plain::Instance();
    EXPECT_EQ(&Plain::Instance(), &first);
    EXPECT_EQ(first.steps, "pre init");
    Plain::ResetForTests();
}
