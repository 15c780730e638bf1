#include "engine/prefab/node_path.h"

namespace engine {

std::string NodePath::Text() const {
    // Gather from the end, so a message costs the same however deep or long-named the path is.
    size_t first = labels_.size(), length = 0;
    while (first > 0 && length + labels_[first - 1].size() + 1 <= kShown + 1) {
        --first;
        length += labels_[first].size() + 1;
    }
    std::string out;
    if (first > 0) {
        out = "…";
        // Even the last label alone is too long: its start stands for it.
        if (first == labels_.size()) return labels_.back().substr(0, kShown) + out;
    }
    for (size_t i = first; i < labels_.size(); ++i) {
        if (!out.empty()) out += '/';
        out += labels_[i];
    }
    return out;
}

}  // namespace engine
