// The map at play: the finish and progress, waking in file order, removal behind the player, recycling
// of the road, ranking and the racers' registration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/map_element.h"
#include "world/motorcycle_ai.h"
#include "world/world_fixture.h"

namespace {

using worldtest::WorldTest;

// Each test loads a small track, places the host and steps frames one by one, because the map does
// much of its work a step per frame and the exact frame is what is checked. Racers are moved by
// setting their position, not by driving.
class MapPlay : public WorldTest {
protected:
    MotorcycleHost* host = nullptr;

    // The host at z, the map playing, one frame run.
    void PlayWith(float z = 0.f) {
        // The host is added before Play, and the one frame already counts: when this returns, the
        // map may have woken an element or moved segments forward.
        host = AddHost(z);
        map->Play();
        Frames(1);
    }
    // The map reacts to the new position only in the next frame, so a Frames call has to follow
    // before anything is checked.
    void MoveHost(float z) { host->transform().SetLocalPosition({0.f, 0.f, z}); }
    std::vector<float> WokenZ() const {
        std::vector<float> z;
        // Entries whose element is gone are skipped; the rest keep the list's order, so
        // comparisons check the order of waking as well as the set.
        for (const auto& e : map->activateds())
            if (e) z.push_back(e->transform().localPosition().z);
        return z;
    }
};

TEST_F(MapPlay, NoElementsGivesTheLargestFloatFinishAndNoProgress) {
    ASSERT_TRUE(Load(Track({Segment(-40), Segment(0), Segment(40)}, {})));
    EXPECT_EQ(map->length, GameWorldMap::kNoFinish);
    // The length is where the last segment ends, 40 + 40 = 80, not the 120 covered from -40
    // onwards.
    EXPECT_EQ(map->mapLength, 80.f);
    int completed = 0;
    map->onGameCompleted.Subscribe([&] { ++completed; });
    PlayWith(0.f);
    MoveHost(5000.f);
    Frames(3);
    // Progress is the host's z over the length, here 5000 / 3.4e38 or about 1.5e-35, so no
    // reachable z can finish such a track.
    EXPECT_LT(map->gameProgress, 1e-30f);
    EXPECT_EQ(completed, 0);
}

TEST_F(MapPlay, TwoFinishLinesEndOneBeyondTheNearer) {
    // The farther line is listed first, so the result, 200 + 1 = 201, shows that the nearest
    // decides and not the file order.
    ASSERT_TRUE(Load(Track({Segment(-40), Segment(0)},
                           {Element("Terminal/finish", "300.0"), Element("Terminal/finish", "200.0")})));
    EXPECT_EQ(map->length, 201.f);
}

TEST_F(MapPlay, ProgressOfExactlyOneDoesNotCompleteAndBeyondItCompletesOnceWhenTheHandlerStops) {
    ASSERT_TRUE(Load(Track({Segment(-40), Segment(0)}, {Element("Terminal/finish", "99.0")})));
    ASSERT_EQ(map->length, 100.f);
    int completed = 0;
    map->onGameCompleted.Subscribe([&] {
        ++completed;
        // Stopping in the handler is what limits the event to one raise; the next test shows it
        // repeating otherwise.
        map->Stop();
    });
    PlayWith(50.f);
    EXPECT_FLOAT_EQ(map->gameProgress, 0.5f);
    MoveHost(100.f);
    Frames(2);
    EXPECT_EQ(map->gameProgress, 1.f);
    EXPECT_EQ(completed, 0) << "at the finish z, not beyond it";
    // 100.01 / 100 is just above 1, which raises the event; with a subscriber present the progress
    // then reads exactly 1.
    MoveHost(100.01f);
    Frames(3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(map->gameProgress, 1.f);
    EXPECT_FALSE(map->isPlaying());
}

TEST_F(MapPlay, WithoutAStopTheFinishIsRaisedEveryFrameAndWithoutSubscribersProgressPassesOne) {
    ASSERT_TRUE(Load(Track({Segment(-40), Segment(0)}, {Element("Terminal/finish", "99.0")})));
    PlayWith(150.f);
    EXPECT_FLOAT_EQ(map->gameProgress, 1.5f) << "no subscriber: nothing clamps it";
    int completed = 0;
    // PlayWith's frame ran before this subscription, so only the three frames below are counted.
    map->onGameCompleted.Subscribe([&] { ++completed; });
    Frames(3);
    EXPECT_EQ(completed, 3);
}

TEST_F(MapPlay, ElementsWakeOneAFrameInFileOrderAndNeverPastAnUnwokenOne) {
    ASSERT_TRUE(Load(Track({Segment(-40), Segment(0)},
                           {Element("Accelerator/ribbon", "10.0"), Element("Accelerator/ribbon", "20.0"),
                            Element("Obstacle/barrel", "80.0"), Element("Accelerator/ribbon", "30.0")})));
    // PlayWith's own frame wakes the first element, so each count below is one more than the
    // Frames calls suggest.
    PlayWith(0.f);
    EXPECT_EQ(WokenZ(), (std::vector<float>{10.f}));
    Frames(1);
    EXPECT_EQ(WokenZ(), (std::vector<float>{10.f, 20.f}));
    Frames(3);
    EXPECT_EQ(WokenZ(), (std::vector<float>{10.f, 20.f})) << "z 30 waits for z 80, 80 ahead";
    EXPECT_FALSE(map->mapElements()[3]->isRunning);
    // At 30.5 the barrel is 49.5 ahead and wakes. The ribbon at 30 is already 0.5 behind the host
    // by then, yet still gets its turn in the following frame.
    MoveHost(30.5f);
    Frames(1);
    EXPECT_EQ(WokenZ(), (std::vector<float>{10.f, 20.f, 80.f}));
    EXPECT_TRUE(map->mapElements()[2]->isRunning);
    Frames(1);
    EXPECT_EQ(WokenZ(), (std::vector<float>{10.f, 20.f, 80.f, 30.f}));
}

TEST_F(MapPlay, WokenElementsGoMoreThan25BehindOneAFrameObstaclesAfter175SlowZonesNever) {
    ASSERT_TRUE(Load(Track({Segment(-40), Segment(0)},
                           {Element("Accelerator/ribbon", "10.0"), Element("Accelerator/ribbon", "12.0"),
                            Element("Obstacle/barrel", "14.0"), Element("SlowZone/mud", "16.0")})));
    PlayWith(0.f);
    // Together with PlayWith's frame this makes four, one for each element.
    Frames(3);
    ASSERT_EQ(WokenZ().size(), 4u);
    // A weak handle taken before the removal tells whether the node itself was destroyed, not
    // merely dropped from the list.
    engine::Weak<engine::Node> first = map->mapElements()[0]->node();
    MoveHost(35.f);
    Frames(2);
    EXPECT_EQ(WokenZ().size(), 4u) << "25 behind is not more than 25";
    // Both ribbons are now too far back, by 27.5 and 25.5, but a frame takes only one.
    MoveHost(37.5f);
    Frames(1);
    EXPECT_EQ(WokenZ(), (std::vector<float>{12.f, 14.f, 16.f})) << "one removal a frame";
    EXPECT_FALSE(first);
    Frames(1);
    EXPECT_EQ(WokenZ(), (std::vector<float>{14.f, 16.f}));
    // 184 - 14 = 170 keeps the barrel; at 190 below it is 176 behind, past its limit of 175, and
    // goes.
    MoveHost(184.f);
    Frames(2);
    EXPECT_EQ(WokenZ(), (std::vector<float>{14.f, 16.f})) << "an obstacle 170 behind stays";
    MoveHost(190.f);
    Frames(1);
    EXPECT_EQ(WokenZ(), (std::vector<float>{16.f}));
    // The mud is 4984 behind and still stays.
    MoveHost(5000.f);
    Frames(3);
    EXPECT_EQ(WokenZ(), (std::vector<float>{16.f}));
}

TEST_F(MapPlay, AnElementDestroyedByItsOwnLogicLeavesTheWokenList) {
    ASSERT_TRUE(Load(Track({Segment(-40), Segment(0)}, {Element("Vehicle/car", "10.0", R"(, "ry": 0)"),
                                                        Element("Accelerator/ribbon", "12.0")})));
    PlayWith(0.f);
    Frames(1);
    ASSERT_EQ(WokenZ().size(), 2u);
    engine.Destroy(map->mapElements()[0]->node());
    Frames(2);
    EXPECT_EQ(WokenZ(), (std::vector<float>{12.f}));
}

TEST_F(MapPlay, NothingHappensWhileNotPlayingOrWithoutAHost) {
    ASSERT_TRUE(Load(Track({Segment(-40), Segment(0)}, {Element("Accelerator/ribbon", "10.0")})));
    host = AddHost(0.f);
    Frames(2);
    EXPECT_TRUE(map->activateds().empty()) << "not playing";
    map->Play();
    // This leaves the fixture's host pointer dangling until AddHost assigns it again below.
    engine.DestroyImmediate(host->node());
    Frames(2);
    EXPECT_TRUE(map->activateds().empty()) << "no host";
    // The road still ends at 40, less than 100 ahead of where the host stood, so a recycling map
    // would have lengthened it.
    EXPECT_EQ(map->cycleMapFillLength(), 40.f);
    host = AddHost(0.f);
    Frames(1);
    EXPECT_EQ(map->activateds().size(), 1u) << "resumes when one registers";
}

TEST_F(MapPlay, SegmentsComeRoundAgainInFileOrderWhileTheRoadEndsLessThan100Ahead) {
    ASSERT_TRUE(Load(Track({Segment(-40), Segment(0), Segment(40)}, {})));
    engine::Node* segments = mapRoot->Find(GameWorldMap::kSegmentsNodeName);
    ASSERT_EQ(segments->childCount(), 3u);
    // The index is the child position, which does not change when a segment moves, so z(0) is the
    // file's first segment throughout.
    auto z = [&](size_t i) { return segments->child(i)->transform().localPosition().z; };
    PlayWith(0.f);
    // 80 < 100: the first segment moves forward at once, though the racer stands on it.
    EXPECT_EQ(z(0), 80.f);
    // One move of 40 takes the end from 80 to 120, which is no longer less than 100 ahead, so the
    // frame stops there.
    EXPECT_EQ(map->cycleMapFillLength(), 120.f);
    // The end at 120 is now less than 30 + 100, so the second segment goes to 120 and the end to
    // 160.
    MoveHost(30.f);
    Frames(1);
    EXPECT_EQ(z(1), 120.f);
    // One frame moves two segments here: 160 < 201 puts the third at 160 and the end at 200, and
    // 200 < 201 brings the first round to 200 with the end at 240. At exactly 100 the second move
    // would not happen.
    MoveHost(101.f);
    Frames(1);
    EXPECT_EQ(z(2), 160.f);
    EXPECT_EQ(z(0), 200.f) << "round again: file index 0 after 2";
    EXPECT_EQ(map->cycleMapFillLength(), 240.f);
}

TEST_F(MapPlay, RacersAreRankedByWorldZTheFarthestFirst) {
    ASSERT_TRUE(Load(Track({Segment(0)}, {})));
    host = AddHost(10.f);
    // Kept in the order of creation, host 10, then 30, 5 and 20, so the expected ranking by z is
    // indices 1, 3, 0, 2.
    std::vector<Motorcycle*> racers{host};
    for (float z : {30.f, 5.f, 20.f}) {
        engine::Node* n = mapRoot->CreateChild("rival");
        n->transform().SetLocalPosition({0.f, 0.f, z});
        auto* rival = n->AddComponent<MotorcycleAI>();
        rival->Init(map);
        racers.push_back(rival);
    }
    EXPECT_EQ(host->rank, 99) << "unranked until sorted";
    // No frame is run, so the ranks come from this call alone.
    map->SortPlayerRank();
    EXPECT_EQ(map->players(), (std::vector<Motorcycle*>{racers[1], racers[3], racers[0], racers[2]}));
    EXPECT_EQ(racers[1]->rank, 0);
    EXPECT_EQ(host->rank, 2);
    EXPECT_EQ(racers[2]->rank, 3);
}

TEST_F(MapPlay, ARivalRegisteredBeforeTheHostGetsItWhenItRegistersAndLosesItWithIt) {
    ASSERT_TRUE(Load(Track({Segment(0)}, {})));
    auto* rival = mapRoot->CreateChild("rival")->AddComponent<MotorcycleAI>();
    rival->Init(map);
    EXPECT_FALSE(rival->host);
    EXPECT_EQ(rival->groupID, 1);
    host = AddHost(0.f);
    EXPECT_EQ(rival->host.get(), host);
    auto* late = mapRoot->CreateChild("late")->AddComponent<MotorcycleAI>();
    late->Init(map);
    EXPECT_EQ(late->host.get(), host);

    // A revive: the old racer leaves on its destruction, the new one takes its place.
    engine.DestroyImmediate(host->node());
    EXPECT_EQ(map->host(), nullptr);
    EXPECT_EQ(map->players().size(), 2u);
    MotorcycleHost* revived = AddHost(0.f);
    EXPECT_EQ(rival->host.get(), revived);
    EXPECT_EQ(map->players().size(), 3u);
}

TEST_F(MapPlay, HitsOnARivalReachTheMapsEventUntilTheRivalLeaves) {
    ASSERT_TRUE(Load(Track({Segment(0)}, {})));
    host = AddHost(0.f);
    auto* rival = mapRoot->CreateChild("rival")->AddComponent<MotorcycleAI>();
    rival->Init(map);
    std::vector<int> combos;
    map->onAIBeAttacked.Subscribe([&](Motorcycle* victim, Motorcycle* aggressor, int combo) {
        EXPECT_EQ(victim, rival);
        EXPECT_EQ(aggressor, host);
        combos.push_back(combo);
    });
    // The events are raised directly, without a fight or a frame, so the test covers only the
    // map's forwarding. Of the combos 2, 5 and 3 just the first may arrive: 5 is on the host, and
    // 3 comes after the rival was removed.
    rival->onBeAttacked.Raise(rival, host, 2);
    host->onBeAttacked.Raise(host, rival, 5);  // the player's own hits are not the map's to tell
    map->RemovePlayer(rival);
    rival->onBeAttacked.Raise(rival, host, 3);
    EXPECT_EQ(combos, (std::vector<int>{2}));
}

TEST_F(MapPlay, PlayAndStopReachEveryRacer) {
    ASSERT_TRUE(Load(Track({Segment(0)}, {})));
    host = AddHost(0.f);
    auto* rival = mapRoot->CreateChild("rival")->AddComponent<MotorcycleAI>();
    rival->Init(map);
    // Both racers are registered before Play, so this covers the map passing the state on to the
    // racers it already holds.
    map->Play();
    EXPECT_TRUE(host->isPlaying());
    EXPECT_TRUE(rival->isPlaying());
    map->Stop();
    EXPECT_FALSE(host->isPlaying());
    EXPECT_FALSE(rival->isPlaying());
}

}  // namespace
