#pragma once
// The "drag to steer" hint shown while a paused race waits for the next touch. A stand-in until the
// race HUD widgets are built: it counts how often it was asked, so the wait can be seen in tests.
class DragToControlPanel {
public:
    static inline bool shown = false;
    static void Show() { shown = true; }
    static void Hide() { shown = false; }
};
