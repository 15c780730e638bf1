// The task list as a player meets it after a death: a race under way, the racer killed, the popup over
// the frozen race, drawn by OpenGL and read back in each shipped language, once with a row collecting
// and once with all three collected and the countdown to new tasks. A few pixels are checked; the
// pictures go to $MC_SCREENSHOT_TASK_DIR (default the working folder) as task_<what>_<language>.png to be
// looked at. On the display when there is one (ctest runs it once more under Xvfb), else SDL's
// offscreen driver.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/state/farsi_shaper.h"
#include "engine/resources/texture.h"
#include "engine/ui/text.h"
#include "features/task_fixture.h"

using namespace engine;

namespace tasktest {
namespace {

struct Picture {
    const char* name;
    const char* appTag;
    bool farsi;
    bool waiting;  // all collected, else a row collecting
};

// gtest shows the case by its name, never by its bytes.
void PrintTo(const Picture& c, std::ostream* os) {
    *os << c.name;
}

using testsupport::Count;
using testsupport::ScreenRect;

class TaskShot : public racetest::RaceSceneShotOf<TaskPanelTest>,
                 public ::testing::WithParamInterface<Picture> {};

TEST_P(TaskShot, ThePopupOverTheFrozenRace) {
    const Picture& p = GetParam();
    if (p.farsi) FarsiShaper::Install();
    clock.Set(21, 14, 30);
    GameScene* scene = RaceAndDie(p.appTag);
    ASSERT_NE(scene, nullptr) << backendError << Errors();
    Put(0, TaskNode::State::getted);
    Put(1, p.waiting ? TaskNode::State::getted : TaskNode::State::processing, 1);
    Put(2, TaskNode::State::completed, 0, 0);
    TaskPanel* panel = AwaitPanel();
    ASSERT_NE(panel, nullptr);
    // Mid-way through the collection, or long after it with the world at a standstill.
    Unscaled(p.waiting ? 2.6 : 0.35);
    auto shot =
        Shoot(nullptr, testsupport::ShotIn("MC_SCREENSHOT_TASK_DIR", std::string("task_") + p.name + ".png"));
    ASSERT_TRUE(shot);
    Node* row0 = panel->mItems.at(0)->node();
    // A collected row green over much of its rect.
    const Rect r = ScreenRect(Named(row0, "bg"));
    EXPECT_GT(Count(shot, r, [](Color c) { return c.g > 0.8f && c.r < 0.6f && c.b < 0.5f; }),
              int(r.width * r.height * 0.4f));
    if (p.waiting) {
        EXPECT_EQ(engine->time().timeScale(), 0.f);
        // Right to left the time may come first; the whole line is shaped as one.
        EXPECT_NE(TextOf(panel->node(), "countdown").find("02:45:30"), std::string::npos);
        const Rect b = ScreenRect(Named(panel->node(), "refresh"));
        EXPECT_GT(Count(shot, b, [](Color c) { return c.b > 0.7f && c.r < 0.5f; }),
                  int(b.width * b.height * 0.3f));
    } else {
        EXPECT_TRUE(panel->mItems.at(2)->collecting());
        EXPECT_TRUE(Visible(panel->mItems.at(1)->node(), "complete"));
    }
    for (const char* key : {"@50005", p.waiting ? "@50049" : "@50050"}) {
        Node* label = Named(panel->node(), key);
        ASSERT_NE(label, nullptr) << key;
        EXPECT_FALSE(label->GetComponent<Text>()->text().empty()) << key;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TaskShot,
                         ::testing::Values(Picture{"collecting_en", "en_gp", false, false},
                                           Picture{"waiting_en", "en_gp", false, true},
                                           Picture{"collecting_zh", "cn_ios", false, false},
                                           Picture{"waiting_zh", "cn_ios", false, true},
                                           Picture{"collecting_fa", "en_arab", true, false},
                                           Picture{"waiting_fa", "en_arab", true, true}),
                         [](const ::testing::TestParamInfo<Picture>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tasktest
