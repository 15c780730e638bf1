#pragma once
// What the player state shows and cannot show by itself: instances of the packaged effects, the
// currency that flies to the currency bar, the room a native card makes on its panel and the rating
// question. main installs the richest one the folders above draw (the result popups' ResultsPresentation,
// on the UI kit and the world's flying effects), a test's fixture its own; until one is installed
// nothing is shown and the rating question is taken as an unlike.
#include <functional>
#include <string_view>

namespace engine {
class Node;
}

class GamePresentation {
public:
    enum class Currency { coin, gem, flag };

    virtual ~GamePresentation() = default;

    // The installed presentation, else this base.
    static GamePresentation& Installed();
    // Not owned; none goes back to the base. It outlives process resets: a fixture takes its own out.
    static void Install(GamePresentation* presentation);

    // An instance of the packaged template at path under parent (the top of the scene without one).
    virtual engine::Node* Instantiate(std::string_view path, engine::Node* parent);
    // Sound "1010" and the effect at path flying from begin to end; gone after 2 s.
    virtual engine::Node* PlayFlyEffect(std::string_view path, engine::Node* begin, engine::Node* end);
    // The currency's flying effect from begin to its icon on the currency bar; nothing without a bar.
    virtual void FlyCurrency(Currency currency, engine::Node* begin);
    // The scale factor of the root canvas; 1 without one.
    virtual float RootCanvasScale();
    // A native card is shown: the panel's root goes up, and with buttonsBelow its buttons go below
    // the card.
    virtual void MakeRoomForNativeCard(engine::Node* window, bool buttonsBelow);
    // The rating question; choose runs once with the answer (like or not).
    virtual void AskRating(std::function<void(bool)> choose);
};
