// The SDK's log facade: which lines each level lets through, on which engine level, with which text.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/log.h"
#include "sdk/zp_debug.h"

using Quillarbor::LogLevel;
using Quillarbor::ZPDebug;

namespace {
// Runs the five logging calls at each of the three levels, in and out of the editor, and compares
// what a log capture recorded with a table. The facade's level and editor flag are static and so
// outlive a test; the guard struct here puts them back to VERBOSE and false in its destructor,
// which also runs when a failed ASSERT returns early. The first test reads both values without
// setting them, so it relies on that.
struct RestoreDebug {
    ~RestoreDebug() {
        ZPDebug::SetDebug(LogLevel::VERBOSE);
        ZPDebug::isEditor = false;
    }
};
}  // namespace

TEST(ZPDebug, StartsVerboseOutsideTheEditor) {
    EXPECT_EQ(ZPDebug::logLevel, LogLevel::VERBOSE);
    EXPECT_FALSE(ZPDebug::isEditor);
}

TEST(ZPDebug, LevelOperationAndEditorGiveTextAndEngineLevel) {
    RestoreDebug restore;
    struct Operation {
        const char* name;
        void (*write)();
        // Indexed by the numeric value of the SDK's level, so the columns rely on ERROR, WARN and
        // VERBOSE being 0, 1 and 2. LogSuccess with {false, true, true} is silent at 0 and gives
        // one line at 1 and 2.
        bool shownAt[3];  // ERROR, WARN, VERBOSE
        engine::LogLevel channel;
        const char* onDevice;
        const char* inEditor;
    } operations[] = {
        {"Log",
         [] { ZPDebug::Log("abc"); },
         {false, false, true},
         engine::LogLevel::Info,
         "[ZP]abc",
         "<color=#23a9f2>[ZP]abc</color>"},
        {"LogSuccess",
         [] { ZPDebug::LogSuccess("abc"); },
         {false, true, true},
         engine::LogLevel::Info,
         "[ZP]abc",
         "<color=#66CC66>[ZP]abc</color>"},
        {"LogWarning",
         [] { ZPDebug::LogWarning("abc"); },
         {false, true, true},
         engine::LogLevel::Warning,
         "[ZP]abc",
         "<color=#d0b132>[ZP]abc</color>"},
        {"LogError",
         [] { ZPDebug::LogError("abc"); },
         {true, true, true},
         engine::LogLevel::Error,
         "[ZP]abc",
         "[ZP]abc"},
        {"LogException",
         [] { ZPDebug::LogException(std::runtime_error("abc")); },
         {true, true, true},
         engine::LogLevel::Error,
         "abc",
         "abc"},
    };
    for (LogLevel level : {LogLevel::ERROR, LogLevel::WARN, LogLevel::VERBOSE}) {
        for (bool editor : {false, true}) {
            for (const Operation& op : operations) {
                SCOPED_TRACE(::testing::Message() << op.name << " at level " << static_cast<int>(level)
                                                  << (editor ? " in the editor" : " on a device"));
                ZPDebug::SetDebug(level);
                ZPDebug::isEditor = editor;
                // Made anew for each combination, so the count below covers a single write.
                engine::LogCapture log;
                op.write();
                if (!op.shownAt[static_cast<int>(level)]) {
                    EXPECT_TRUE(log.records().empty());
                    continue;
                }
                // Has to stop the test on failure, since front() on an empty list is undefined.
                ASSERT_EQ(log.records().size(), 1u);
                const engine::LogRecord& line = log.records().front();
                EXPECT_EQ(line.message, editor ? op.inEditor : op.onDevice);
                EXPECT_EQ(line.level, op.channel);
                EXPECT_EQ(line.tag, ZPDebug::kTag);
            }
        }
    }
}
