#include "engine/input/input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {

namespace {
int Index(Key k) {
    return static_cast<int>(k);
}
int Index(PointerButton b) {
    return static_cast<int>(b);
}
// Keeps button indices within 0 to 2 before they reach the held, down and up arrays.
bool ValidButton(PointerButton b) {
    return Index(b) >= 0 && Index(b) < 3;
}
}  // namespace

Input::Input(Engine& engine) : engine_(engine) {
    phaseToken_ = engine_.AddPhaseHandler(
        Phase::Input, [this] { BeginFrame(); }, PhaseOrder::kInputFrameStart);
}

Input::~Input() {
    engine_.RemovePhaseHandler(phaseToken_);
}

void Input::InjectKey(Key key, bool down) {
    // Checked here because Apply indexes the key arrays with the queued key and doesn't check
    // again.
    if (Index(key) < 0 || Index(key) >= kKeys) return;
    Queued q;
    q.kind = Queued::Kind::Key;
    q.key = key;
    q.down = down;
    queue_.push_back(std::move(q));
}

void Input::InjectMouseMove(Vec2 position) {
    Queued q;
    q.kind = Queued::Kind::MouseMove;
    q.position = position;
    queue_.push_back(std::move(q));
}

void Input::InjectMouseButton(PointerButton button, bool down, Vec2 position) {
    if (!ValidButton(button)) return;
    Queued q;
    q.kind = Queued::Kind::MouseButton;
    q.button = button;
    q.down = down;
    q.position = position;
    queue_.push_back(std::move(q));
}

void Input::InjectTouch(int fingerId, TouchPhase phase, Vec2 position) {
    // Negative ids belong to the mouse buttons in the pointer samples, so a finger may not use
    // one.
    if (fingerId < 0) {
        LOG_WARN("input") << "touch with negative finger id " << fingerId << " ignored";
        return;
    }
    Queued q;
    q.kind = Queued::Kind::Touch;
    q.finger = fingerId;
    q.phase = phase;
    q.position = position;
    queue_.push_back(std::move(q));
}

void Input::InjectText(std::string_view utf8) {
    if (utf8.empty()) return;
    Queued q;
    q.kind = Queued::Kind::Text;
    q.text = std::string(utf8);
    queue_.push_back(std::move(q));
}

void Input::InjectTap(Vec2 position) {
    InjectMouseMove(position);
    InjectMouseButton(PointerButton::Left, true, position);
    InjectMouseButton(PointerButton::Left, false, position);
}

void Input::BeginFrame() {
    std::fill(std::begin(keyDown_), std::end(keyDown_), false);
    std::fill(std::begin(keyUp_), std::end(keyUp_), false);
    std::fill(std::begin(mouseDown_), std::end(mouseDown_), false);
    std::fill(std::begin(mouseUp_), std::end(mouseUp_), false);
    samples_.clear();
    typed_.clear();
    // Touches that ended last frame are gone; the others stand still until they move.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0.f);
    }
    if (touches_.empty()) realTouches_ = false;
    auto queue = std::move(queue_);
    // A moved-from container may hold anything, so it is emptied explicitly before new events are
    // queued.
    queue_.clear();
    for (const Queued& q : queue)
        Apply(q);
}

void Input::Apply(const Queued& q) {
    switch (q.kind) {
        case Queued::Kind::Key: {
            int k = Index(q.key);
            // The edges compare with the held state, so a repeated down while the key is held sets
            // nothing. A down and an up in one frame set both edges and leave the key not held.
            if (q.down && !keyHeld_[k]) keyDown_[k] = true;
            if (!q.down && keyHeld_[k]) keyUp_[k] = true;
            keyHeld_[k] = q.down;
            break;
        }
        case Queued::Kind::MouseMove: {
            if (q.position == mousePosition_) break;
            mousePosition_ = q.position;
            samples_.push_back(PointerSample{kMouseLeft, PointerSample::Action::Move, q.position,
                                             PointerButton::Left, false});
            if (mouseHeld_[0] && !realTouches_) ApplyTouch(0, TouchPhase::Moved, q.position, true);
            break;
        }
        case Queued::Kind::MouseButton: {
            int b = Index(q.button);
            if (q.position != mousePosition_) {
                mousePosition_ = q.position;
                samples_.push_back(PointerSample{kMouseLeft, PointerSample::Action::Move, q.position,
                                                 PointerButton::Left, false});
            }
            if (q.down == mouseHeld_[b]) break;  // a repeated press or a release without a press
            mouseHeld_[b] = q.down;
            (q.down ? mouseDown_ : mouseUp_)[b] = true;
            // Button 0 gets id -1 and button 2 gets -3, clear of finger ids, which start at 0.
            samples_.push_back(PointerSample{-1 - b,
                                             q.down ? PointerSample::Action::Down : PointerSample::Action::Up,
                                             q.position, q.button, false});
            if (b == 0 && !realTouches_)
                ApplyTouch(0, q.down ? TouchPhase::Began : TouchPhase::Ended, q.position, true);
            break;
        }
        case Queued::Kind::Touch: {
            auto it = std::find_if(touches_.begin(), touches_.end(),
                                   [&](const Touch& t) { return t.fingerId == q.finger; });
            // A finger that lifted earlier this frame is still in the list but no longer counts as
            // down, so a new Began with the same id is taken as a new touch and reuses the entry.
            bool known =
                it != touches_.end() && it->phase != TouchPhase::Ended && it->phase != TouchPhase::Canceled;
            if (q.phase == TouchPhase::Began && !known && !multiTouch_) {
                // Only one finger at a time: a second one is not delivered at all, nor its moves and lift.
                bool another = std::any_of(touches_.begin(), touches_.end(), [](const Touch& t) {
                    return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
                });
                if (another) break;
            }
            if (q.phase != TouchPhase::Began && !known) break;
            if (!realTouches_) {
                // Real touches take over from the mouse's stand-in.
                touches_.clear();
                realTouches_ = true;
            }
            ApplyTouch(q.finger, q.phase, q.position, false);
            break;
        }
        case Queued::Kind::Text:
            typed_ += q.text;
            break;
    }
}

// Updates the touch list and, for a real finger, adds a pointer sample. Calls for the mouse return
// before that, because Apply has already written the mouse's own sample and a second one would
// double the event.
void Input::ApplyTouch(int finger, TouchPhase phase, Vec2 position, bool fromMouse) {
    auto it =
        std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == finger; });
    if (phase == TouchPhase::Began) {
        if (it == touches_.end())
            it = touches_.insert(touches_.end(), Touch{finger, position, Vec2(0.f), phase});
        it->position = position;
        it->deltaPosition = Vec2(0.f);
        it->phase = TouchPhase::Began;
    } else if (it != touches_.end()) {
        // Deltas add up over the frame, as BeginFrame zeroes them. Moves from x 0 to 3 and then to
        // 5 add 3 and 2, giving 5. The old position is needed for this, so it is overwritten
        // afterwards.
        it->deltaPosition += position - it->position;
        it->position = position;
        // A touch that began this frame stays Began until the next one, unless it ends.
        if (phase != TouchPhase::Moved || it->phase != TouchPhase::Began) it->phase = phase;
    }
    if (fromMouse) return;
    using A = PointerSample::Action;
    A action = phase == TouchPhase::Began                                      ? A::Down
               : (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) ? A::Up
                                                                               : A::Move;
    // The choice above would turn a Stationary event into a Move, so it leaves here without a
    // sample.
    if (phase == TouchPhase::Stationary) return;
    samples_.push_back(PointerSample{finger, action, position, PointerButton::Left, true});
}

// The key and button getters answer false for a value out of range instead of reading past their
// arrays.
bool Input::GetKey(Key key) const {
    return Index(key) >= 0 && Index(key) < kKeys && keyHeld_[Index(key)];
}
bool Input::GetKeyDown(Key key) const {
    return Index(key) >= 0 && Index(key) < kKeys && keyDown_[Index(key)];
}
bool Input::GetKeyUp(Key key) const {
    return Index(key) >= 0 && Index(key) < kKeys && keyUp_[Index(key)];
}

bool Input::GetMouseButton(PointerButton b) const {
    return ValidButton(b) && mouseHeld_[Index(b)];
}
bool Input::GetMouseButtonDown(PointerButton b) const {
    return ValidButton(b) && mouseDown_[Index(b)];
}
bool Input::GetMouseButtonUp(PointerButton b) const {
    return ValidButton(b) && mouseUp_[Index(b)];
}

Touch Input::GetTouch(int index) const {
    // An index out of range gives a default Touch, so a caller should check touchCount() to tell
    // it from a real one.
    if (index < 0 || index >= touchCount()) return {};
    return touches_[static_cast<size_t>(index)];
}

void Input::SetScreenSize(int width, int height) {
    if (width < 1 || height < 1) {
        LOG_ERROR("input") << "screen size " << width << "x" << height << " refused; keeping " << screenWidth_
                           << "x" << screenHeight_;
        return;
    }
    // Setting the same size again raises nothing. Otherwise both sides are stored before the
    // event, so its handlers read the new size.
    if (width == screenWidth_ && height == screenHeight_) return;
    screenWidth_ = width;
    screenHeight_ = height;
    screenChanged.Raise();
}

Rect Input::safeArea() const {
    Rect screen(0, 0, float(screenWidth_), float(screenHeight_));
    if (!safeAreaSet_) return screen;
    // Kept as set, cut to the screen should the screen have shrunk since.
    Vec2 min = glm::clamp(safeArea_.min(), screen.min(), screen.max());
    // The lower bound is the min already cut, so the size can't go negative. An area from x 900 to
    // 1000 on a screen 800 wide gives 800 for both, a rect of width 0.
    Vec2 max = glm::clamp(safeArea_.max(), min, screen.max());
    return Rect::MinMax(min, max);
}

void Input::SetSafeArea(const Rect& area) {
    bool finite = std::isfinite(area.x) && std::isfinite(area.y) && std::isfinite(area.width) &&
                  std::isfinite(area.height);
    // An area of zero width or height goes back to the whole screen quietly; a negative or
    // non-finite one does the same with a warning.
    if (!finite || area.width <= 0.f || area.height <= 0.f) {
        if (!finite || area.width < 0.f || area.height < 0.f)
            LOG_WARN("input") << "safe area (" << area.x << ", " << area.y << ", " << area.width << ", "
                              << area.height << ") is not a rect; using the whole screen";
        safeAreaSet_ = false;
        screenChanged.Raise();
        return;
    }
    Rect screen(0, 0, float(screenWidth_), float(screenHeight_));
    if (area.x < 0 || area.y < 0 || area.xMax() > screen.width || area.yMax() > screen.height)
        LOG_WARN("input") << "safe area (" << area.x << ", " << area.y << ", " << area.width << ", "
                          << area.height << ") reaches past the " << screenWidth_ << "x" << screenHeight_
                          << " screen; cut to it";
    // Stored uncut, since safeArea() cuts at each read. An area 1000 wide set on a screen 800 wide
    // reads as 800, and as 1000 once the screen has grown to 1200.
    safeArea_ = area;
    safeAreaSet_ = true;
    screenChanged.Raise();
}

}  // namespace engine
