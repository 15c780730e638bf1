#pragma once
// Layout labels named after a text key ("@15001") show that key's text in the chosen language, shaped
// like every other text of the game.
namespace engine {
class Node;
class Text;
}  // namespace engine

class TextLabels {
public:
    TextLabels() = delete;
    // Every text at or below root whose node name begins with "@" gets GameManager::GetText(name);
    // returns how many it filled.
    static int Fill(engine::Node* root);
    // A one-line label wider than its laid-out box takes the largest font size, down to minSize, at which
    // it fits, as a label longer in one language than in another must; false when even minSize does not.
    // A box not laid out yet is left as it is.
    static bool FitWidth(engine::Text& label, int minSize);
};
