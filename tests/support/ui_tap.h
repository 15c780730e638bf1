#pragma once
// A tap on a named node as a finger makes it: pressed and released at the centre of its rect, one
// frame each, through the engine's UI input, so that whatever lies on top there takes it instead.
#include <gtest/gtest.h>

#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace testsupport {

// The node of that name at or below root, depth first; none when there is none.
inline engine::Node* FindNamed(engine::Node* root, std::string_view name) {
    if (!root) return nullptr;
    if (root->name() == name) return root;
    for (size_t i = 0; i < root->childCount(); ++i)
        if (engine::Node* found = FindNamed(root->child(i), name)) return found;
    return nullptr;
}

inline engine::Vec2 ScreenCenter(engine::Engine& engine, engine::Node* n) {
    if (auto* ui = engine::UiSystem::Of(engine)) ui->UpdateLayout();
    engine::Vec3 c[4];
    engine::UiSystem::GetWorldCorners(n->GetComponent<engine::RectTransform>(), c);
    return engine::Vec2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
}

inline void TapNode(engine::Engine& engine, engine::Node* n, double frame = kFrame) {
    ASSERT_NE(n, nullptr);
    ASSERT_NE(n->GetComponent<engine::RectTransform>(), nullptr) << n->name() << " is no UI node";
    engine::Input* input = engine::Input::Of(engine);
    ASSERT_NE(input, nullptr);
    const engine::Vec2 at = ScreenCenter(engine, n);
    input->InjectMouseMove(at);
    input->InjectMouseButton(engine::PointerButton::Left, true, at);
    engine.Step(frame);
    input->InjectMouseButton(engine::PointerButton::Left, false, at);
    engine.Step(frame);
}

// Taps the node of that name at or below root.
inline void TapNamed(engine::Engine& engine, engine::Node* root, std::string_view name,
                     double frame = kFrame) {
    engine::Node* n = FindNamed(root, name);
    ASSERT_NE(n, nullptr) << "no node \"" << name << "\"";
    TapNode(engine, n, frame);
}

}  // namespace testsupport
