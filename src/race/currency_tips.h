#pragma once
// The small "+N" tip that floats from a racer when a kill is worth currency. A stand-in until the
// race HUD widgets are built: it shows nothing (the coins are paid by the result panel anyway).
namespace engine {
class Node;
}

class CurrencyTips {
public:
    enum class Kind { coin, gem };
    static void Show(int amount, engine::Node* target, Kind kind) { (void)amount, (void)target, (void)kind; }
};
