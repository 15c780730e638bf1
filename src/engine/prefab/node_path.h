#pragma once
// The path of the prefab entry being read or built ("Root/Panel/[2]"), for messages. It keeps one label
// per level and is written out only for a message, and then only its end: a path copied into every node
// made a deep file with long names cost the square of its size.
#include <string>
#include <vector>

namespace engine {

class NodePath {
public:
    void Push(std::string label) { labels_.push_back(std::move(label)); }
    void Pop() { labels_.pop_back(); }
    bool empty() const { return labels_.empty(); }
    // The labels joined by '/', elided in front ("…/") past kShown characters.
    std::string Text() const;

    static constexpr size_t kShown = 160;

private:
    std::vector<std::string> labels_;
};

}  // namespace engine
