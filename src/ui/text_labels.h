#pragma once
// Layout labels named after a text key ("@15001") show that key's text in the chosen language, shaped
// like every other text of the game.
namespace engine {
class Node;
}

class TextLabels {
public:
    TextLabels() = delete;
    // Every text at or below root whose node name begins with "@" gets GameManager::GetText(name);
    // returns how many it filled.
    static int Fill(engine::Node* root);
};
