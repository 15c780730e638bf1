#pragma once
// The challenge's nine-level strip under the race's level bar. A stand-in until the challenge's
// progress bar is built: an empty node under the parent, and one log line.
namespace engine {
class Node;
}

class ChallengeLevelsInfo {
public:
    ChallengeLevelsInfo() = delete;
    // An empty node under parent; none without a parent.
    static engine::Node* Create(engine::Node* parent);
};
