/*
 * Sets up an engine with resources, input and a render system before each test, and turns a built
 * frame into lists of names that can be compared. A test places cameras and boxes, calls Build,
 * and then reads the frame or asks Drawn. There is one frame member and Build fills it anew, so
 * references and pointers into it should not be kept across a second Build.
 */
#pragma once
// A headless engine with the null renderer, content in a temporary folder, and helpers to put cameras
// and boxes in the world and build the frame the renderer would draw.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/engine_components.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/render_frame.h"
#include "engine/render/render_system.h"
#include "engine/resources/material.h"
#include "engine/resources/resources.h"
#include "support/engine_fixture.h"
#include "support/temp_content.h"

namespace rendertest {

class RenderTest : public testsupport::EngineTest {
protected:
    testsupport::TempContent content;
    engine::Resources* res = nullptr;
    engine::RenderSystem* rs = nullptr;
    engine::Input* input = nullptr;
    engine::RenderFrame frame;

    // Resources come first, because registering the components needs them. The engine holds the
    // subsystems; the pointers kept here only refer to them.
    void SetUp() override {
        res = &engine.AddSubsystem<engine::Resources>(engine,
                                                      std::vector<std::filesystem::path>{content.root()});
        engine::RegisterEngineComponents(*res);
        rs = &engine.AddSubsystem<engine::RenderSystem>(engine);
        input = engine::Input::Of(engine);
        // Cameras take their pixel rectangle from this size: one that covers the left half gets
        // 270 by 960.
        input->SetScreenSize(540, 960);
    }

    engine::Camera* MakeCamera(engine::Vec3 pos = engine::Vec3(0, 0, -10),
                               engine::Vec3 euler = engine::Vec3(0.f),
                               const std::string& name = "Main Camera") {
        engine::Node* n = engine.CreateNode(name);
        // Each camera made here gets the main tag, so a test with a second camera has to retag one
        // of them.
        n->SetTag("MainCamera");
        n->transform().SetPosition(pos);
        n->transform().SetEulerAngles(euler);
        return n->AddComponent<engine::Camera>();
    }

    static std::shared_ptr<engine::Material> Mat(const std::string& shader,
                                                 engine::Color c = engine::Color::White()) {
        auto m = std::make_shared<engine::Material>();
        m->SetShader(shader);
        m->SetColor(c);
        return m;
    }

    engine::MeshRenderer* MakeBox(const std::string& name, engine::Vec3 pos,
                                  std::shared_ptr<engine::Material> m = nullptr,
                                  engine::PrimitiveType type = engine::PrimitiveType::Cube) {
        engine::Node* n = engine.CreateNode(name);
        n->transform().SetPosition(pos);
        n->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::PrimitiveMesh(type));
        auto* r = n->AddComponent<engine::MeshRenderer>();
        // Without a material the renderer is left as it was created.
        if (m) r->SetSharedMaterial(std::move(m));
        return r;
    }

    const engine::RenderFrame& Build() {
        rs->BuildFrame(frame);
        return frame;
    }

    // Names of the nodes drawn by camera i, opaque then transparent, in drawing order.
    std::vector<std::string> Drawn(size_t camera = 0) const {
        std::vector<std::string> out;
        // A camera that is not in the frame gives an empty list instead of a failure, so an empty
        // result alone does not prove that a camera saw nothing.
        if (camera >= frame.cameras.size()) return out;
        for (const auto* list : {&frame.cameras[camera].opaque, &frame.cameras[camera].transparent})
            for (const engine::RenderItem& item : *list)
                out.push_back(item.source ? item.source->node()->name() : "?");
        return out;
    }
};

}  // namespace rendertest
