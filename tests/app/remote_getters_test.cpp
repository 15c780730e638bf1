// The strict remote getters: a value counts only with the getter's own JSON type, an int only within
// 32 bits, a float only when written with a fraction or an exponent.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "app/zp_application_standalone_imp.h"
#include "engine/core/log.h"
#include "support/engine_fixture.h"

namespace {

// Puts documents straight into the application, so the getters are tested without a server or a
// request.
class RemoteGetters : public testsupport::EngineTest {
protected:
    // Declared before app because members are initialized in this order, and the capture must be
    // running when the component is made.
    engine::LogCapture quiet;  // no services here: the request fails at once, and says so
    ZPApplicationStandaloneImp* app = engine.CreateNode()->AddComponent<ZPApplicationStandaloneImp>();

    void Answer(const char* json) {
        // Replaces the former document whole, so no key of an earlier case is left over.
        app->mRemoteJsonData = std::make_unique<nlohmann::json>(nlohmann::json::parse(json));
    }
};

// The default 3 marks a refused value. The limits of int pass and one step beyond them is refused,
// not wrapped: 4294967296 cut to 32 bits would read as 0, and 18446744073709551615 as -1.
TEST_F(RemoteGetters, IntsFitThirtyTwoBitsAndAreWrittenWithoutAFraction) {
    struct Case {
        const char* json;
        int expected;
    } cases[] = {
        {R"({"k": 7})", 7},
        {R"({"k": -7})", -7},
        {R"({"k": 2147483647})", INT_MAX},
        {R"({"k": -2147483648})", INT_MIN},
        {R"({"k": 2147483648})", 3},
        {R"({"k": -2147483649})", 3},
        {R"({"k": 4294967296})", 3},
        {R"({"k": 18446744073709551615})", 3},
        {R"({"k": 1.0})", 3},
        {R"({"k": 1e2})", 3},
        {R"({"k": "5"})", 3},
        {R"({"k": true})", 3},
        {R"({"k": null})", 3},
        {R"({"k": [5]})", 3},
        {R"({"other": 5})", 3},
        {R"({})", 3},
    };
    for (const Case& c : cases) {
        Answer(c.json);
        EXPECT_EQ(app->GetRemoteInt("k", 3), c.expected) << c.json;
    }
}

// The spelling decides: 1.0 and 1e2 count, while a plain 1 is an integer and gives the default
// 0.5. So does 1e300, which is a fraction type in JSON but too large for a float.
TEST_F(RemoteGetters, FloatsAreWrittenWithAFractionOrAnExponent) {
    struct Case {
        const char* json;
        float expected;
    } cases[] = {
        {R"({"k": 1.0})", 1.f},    {R"({"k": 1})", 0.5f},      {R"({"k": 2.25})", 2.25f},
        {R"({"k": 1e2})", 100.f},  {R"({"k": -3E-1})", -0.3f}, {R"({"k": 1e300})", 0.5f},
        {R"({"k": "1.0"})", 0.5f}, {R"({"k": false})", 0.5f},  {R"({})", 0.5f},
    };
    for (const Case& c : cases) {
        Answer(c.json);
        EXPECT_FLOAT_EQ(app->GetRemoteFloat("k", 0.5f), c.expected) << c.json;
    }
}

// The defaults are true and "d". An empty string is a value of its own and does not fall back, and
// keys are case-sensitive, so "K" does not answer for "k".
TEST_F(RemoteGetters, BoolsAndStringsTakeNoOtherKind) {
    struct Case {
        const char* json;
        bool b;
        std::string s;
    } cases[] = {
        {R"({"k": false})", false, "d"},
        {R"({"k": "false"})", true, "false"},
        {R"({"k": 0})", true, "d"},
        {R"({"k": ""})", true, ""},
        {R"({"k": {"a": 1}})", true, "d"},
        {R"({"K": false})", true, "d"},
        {R"({})", true, "d"},
    };
    for (const Case& c : cases) {
        Answer(c.json);
        EXPECT_EQ(app->GetRemoteBool("k", true), c.b) << c.json;
        EXPECT_EQ(app->GetRemoteString("k", "d"), c.s) << c.json;
    }
}

// This is the state before the first answer and after failures: the getters must cope with a null
// document, and the raw accessor returns null.
TEST_F(RemoteGetters, WithoutADocumentEveryGetterAnswersItsDefault) {
    app->mRemoteJsonData.reset();
    EXPECT_TRUE(app->GetRemoteBool("ads", true));
    EXPECT_EQ(app->GetRemoteInt("k", 4), 4);
    EXPECT_FLOAT_EQ(app->GetRemoteFloat("k", 0.25f), 0.25f);
    EXPECT_EQ(app->GetRemoteString("k", "d"), "d");
    EXPECT_EQ(app->GetRemoteOriginalJsonData(), nullptr);
}

}  // namespace
