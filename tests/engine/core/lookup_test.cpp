// Component and subsystem lookups keep their answers per dynamic type; these are the cases where a kept
// answer could go wrong: a base that is not the first one (the pointer moves), a type that is only
// asked after another type shared its slot, a subsystem added after a lookup found none, and a
// subsystem asked for while the engine tears the others down.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/node.h"

using namespace engine;

namespace {

struct Tagged {
    virtual ~Tagged() = default;
    std::string tag = "tagged";
};
struct Plain : Component {};
struct Second : Component {};
// Component comes second here: the cast to Tagged and back moves the pointer.
struct Mixed : Tagged, Component {};
struct MixedChild : Mixed {};

TEST(Lookup, AComponentIsFoundByEveryTypeItIsAndByNoOther) {
    Engine e;
    Node* a = e.CreateNode("a");
    Node* b = e.CreateNode("b");
    auto* plain = a->AddComponent<Plain>();
    auto* mixed = a->AddComponent<Mixed>();
    auto* child = b->AddComponent<MixedChild>();
    // Twice over: the first lookup works the answer out, the second reads the kept one.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(a->GetComponent<Plain>(), plain);
        EXPECT_EQ(a->GetComponent<Mixed>(), mixed);
        EXPECT_EQ(a->GetComponent<Tagged>(), static_cast<Tagged*>(mixed));
        EXPECT_EQ(a->GetComponent<Tagged>()->tag, "tagged");
        EXPECT_EQ(a->GetComponent<MixedChild>(), nullptr);
        EXPECT_EQ(a->GetComponent<Second>(), nullptr);
        EXPECT_EQ(b->GetComponent<Mixed>(), static_cast<Mixed*>(child));
        EXPECT_EQ(b->GetComponent<Tagged>(), static_cast<Tagged*>(child));
        EXPECT_EQ(b->GetComponent<Plain>(), nullptr);
        std::vector<Tagged*> all;
        a->GetComponents<Tagged>(all);
        b->GetComponents<Tagged>(all);
        EXPECT_EQ(all, (std::vector<Tagged*>{mixed, child}));
    }
}

struct Late : Subsystem {};
struct Other : Subsystem {};
struct Dying : Subsystem {
    Engine& e;
    bool* sawLate;
    Dying(Engine& engine, bool* saw) : e(engine), sawLate(saw) {}
    ~Dying() override { *sawLate = e.GetSubsystem<Late>() != nullptr; }
};

TEST(Lookup, ASubsystemIsFoundOnlyWhileItIsThere) {
    bool lateSeenByDying = true;
    {
        Engine e;
        e.AddSubsystem<Other>();
        EXPECT_EQ(e.GetSubsystem<Late>(), nullptr);  // a "none" that must not stick
        Late& late = e.AddSubsystem<Late>();
        EXPECT_EQ(e.GetSubsystem<Late>(), &late);
        EXPECT_EQ(e.GetSubsystem<Late>(), &late);
        // Torn down last-first: Late goes before Dying asks for it.
        e.AddSubsystem<Dying>(e, &lateSeenByDying);
        e.AddSubsystem<Late>();
        EXPECT_EQ(e.GetSubsystem<Late>(), &late);  // the first of two
        Engine second;
        EXPECT_EQ(second.GetSubsystem<Late>(), nullptr);  // answers are per engine
    }
    // Dying was made after the first Late, so it goes first and still sees it.
    EXPECT_TRUE(lateSeenByDying);
}

TEST(Lookup, ASubsystemTornDownIsNotFoundByThoseTornDownAfterIt) {
    bool lateSeenByDying = true;
    {
        Engine e;
        e.AddSubsystem<Dying>(e, &lateSeenByDying);
        e.AddSubsystem<Late>();
        ASSERT_NE(e.GetSubsystem<Late>(), nullptr);
    }
    EXPECT_FALSE(lateSeenByDying);
}

}  // namespace
