/*
 * Checks how friction or bounce values of two surfaces are mixed when their rules differ, and how
 * a material read from JSON copes with missing, wrong or unreadable content.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/physic_material.h"

using namespace engine;
using C = PhysicMaterial::Combine;

namespace {

TEST(PhysicMaterial, StrongerRuleDecides) {
    struct Case {
        C a, b;
        float expected;
    };
    // With 0.2 and 0.8, Average gives 0.5, Minimum 0.2, Multiply 0.16 and Maximum 0.8. Each mixed
    // pair shows which rule wins, so the order from weakest is Average, Minimum, Multiply,
    // Maximum.
    for (Case c : {Case{C::Average, C::Average, 0.5f},
                   {C::Average, C::Minimum, 0.2f},
                   {C::Multiply, C::Minimum, 0.16f},
                   {C::Average, C::Maximum, 0.8f},
                   {C::Maximum, C::Multiply, 0.8f}})
        EXPECT_FLOAT_EQ(PhysicMaterial::CombineValues(0.2f, c.a, 0.8f, c.b), c.expected)
            << int(c.a) << " with " << int(c.b);
}

TEST(PhysicMaterial, ReadsJsonAndKeepsDefaultsForWhatIsMissingOrWrong) {
    auto m = PhysicMaterial::FromJson(R"({"friction": 0.05, "frictionCombine": "Minimum"})", "slippy");
    ASSERT_TRUE(m);
    EXPECT_FLOAT_EQ(m->friction, 0.05f);
    EXPECT_FLOAT_EQ(m->bounciness, 0.f);
    EXPECT_EQ(m->frictionCombine, C::Minimum);
    EXPECT_EQ(m->bounceCombine, C::Average);

    LogCapture log;
    auto odd =
        PhysicMaterial::FromJson(R"({"friction": "lots", "bounciness": 7, "bounceCombine": "Sum"})", "odd");
    ASSERT_TRUE(odd);
    EXPECT_FLOAT_EQ(odd->friction, 0.6f);
    EXPECT_FLOAT_EQ(odd->bounciness, 1.f) << "clamped into 0..1";
    EXPECT_EQ(odd->bounceCombine, C::Average);
    EXPECT_TRUE(log.Contains("'friction' is not a number"));
    EXPECT_TRUE(log.Contains("unknown 'bounceCombine'"));

    // Valid JSON is not enough: a list at the root gives no material, just as cut-off text does.
    EXPECT_FALSE(PhysicMaterial::FromJson("[1, 2]", "list"));
    EXPECT_FALSE(PhysicMaterial::FromJson("{", "cut"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cut"));
}

}  // namespace
