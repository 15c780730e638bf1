#pragma once
// Where content sits in a rect: text in its box, a grid's cells in its area.
namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// 0 left .. 1 right, and 0 top .. 1 bottom.
inline float AnchorX(TextAnchor a) {
    return float(static_cast<int>(a) % 3) * 0.5f;
}
inline float AnchorFromTop(TextAnchor a) {
    return float(static_cast<int>(a) / 3) * 0.5f;
}

}  // namespace engine
