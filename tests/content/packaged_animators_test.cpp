// Every packaged animator controller against the models its clips come from and the templates that play
// it: each state plays clips that exist and last as long as the state the timing was tuned with, and
// each clip moves only nodes the playing template has, so a renamed node or a dropped clip shows here
// rather than as a figure standing still in the race.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/content_fixture.h"
#include "data/tables/motorcycle_template.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/node.h"
#include "engine/engine_components.h"
#include "engine/resources/model.h"
#include "engine/resources/text_asset.h"

using namespace contenttest;

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The rider's template: the code gives it the controller its vehicle's row names.
constexpr const char* kRiderTemplate = "Entities/Player/player";

const fs::path& Content() {
    static const fs::path content = fs::path(MC_SOURCE_DIR) / "content";
    return content;
}

std::string ResourcePath(const fs::path& file) {
    return fs::relative(file, Content()).replace_extension().generic_string();
}

std::vector<std::string> Files(const char* folder, const char* extension) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(Content() / folder))
        if (entry.path().extension() == extension) out.push_back(ResourcePath(entry.path()));
    std::sort(out.begin(), out.end());
    return out;
}

void ControllersNamedIn(const Json& entry, std::set<std::string>& out) {
    if (!entry.is_object()) return;
    for (const Json& c : entry.value("components", Json::array()))
        if (c.is_object() && c.value("type", "") == "Animator" && c.contains("controller"))
            out.insert(c["controller"].get<std::string>());
    for (const Json& child : entry.value("children", Json::array()))
        ControllersNamedIn(child, out);
}

class PackagedAnimators : public PackagedContent {
protected:
    void SetUp() override {
        PackagedContent::SetUp();
        engine::RegisterEngineComponents(*resources);
    }

    // "Models/Boss/beast_motion:run" → the clip, or null with a fault.
    const engine::AnimationClip* Clip(const std::string& name, std::shared_ptr<engine::Model>& keep,
                                      Faults& faults, const std::string& where) {
        const size_t colon = name.rfind(':');
        if (colon == std::string::npos) {
            faults.At(where) << "clip '" << name << "' names no model (model:clip)";
            return nullptr;
        }
        keep = resources->Load<engine::Model>(name.substr(0, colon));
        if (!keep) {
            faults.At(where) << "clip '" << name << "': its model does not load";
            return nullptr;
        }
        const engine::AnimationClip* clip = keep->FindClip(name.substr(colon + 1));
        if (!clip) faults.At(where) << "clip '" << name << "' is not in its model";
        return clip;
    }

    // Which templates play each controller: those naming it on an animator, and the rider for the
    // controllers the vehicle rows name.
    std::map<std::string, std::set<std::string>> Players() {
        std::map<std::string, std::set<std::string>> out;
        for (const std::string& path : Files("Entities", ".prefab")) {
            std::ifstream in(Content() / (path + ".prefab"));
            std::stringstream text;
            text << in.rdbuf();
            std::set<std::string> named;
            ControllersNamedIn(Json::parse(text.str(), nullptr, false), named);
            for (const std::string& controller : named)
                out[controller].insert(path);
        }
        for (MotorcycleTemplate* row : MotorcycleTemplate::Dic())
            out[row->animatorPath].insert(kRiderTemplate);
        return out;
    }
};

}  // namespace

TEST_F(PackagedAnimators, EveryStateOfEveryControllerPlaysClipsThatExistAndLastAsLongAsTheState) {
    const std::vector<std::string> controllers = Files("Animators", ".controller");
    ASSERT_FALSE(controllers.empty());
    Faults faults;
    for (const std::string& path : controllers) {
        auto data = resources->Load<engine::AnimatorControllerData>(path);
        if (!data) {
            faults.At(path) << "does not load";
            continue;
        }
        auto controller = engine::AnimatorController::FromData(*data);
        for (const engine::AnimatorLayerDef& layer : controller->layers()) {
            for (const engine::AnimatorStateDef& state : layer.states) {
                const std::string where = path + " " + state.fullPath;
                if (state.motions.empty()) faults.At(where) << "plays no clip";
                for (const engine::AnimatorMotion& motion : state.motions) {
                    std::shared_ptr<engine::Model> model;
                    const engine::AnimationClip* clip = Clip(motion.clip, model, faults, where);
                    // A blend's outer clips hold a pose (a lean); its middle one keeps the state's time.
                    if (!clip || (!state.blendParameter.empty() && motion.threshold != 0.f)) continue;
                    if (std::abs(clip->length - state.length) > 1e-4f)
                        faults.At(where) << "'" << motion.clip << "' lasts " << clip->length
                                         << " s, the state " << state.length << " s";
                }
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

TEST_F(PackagedAnimators, EveryControllerIsPlayedAndItsClipsMoveOnlyNodesItsTemplatesHave) {
    const std::map<std::string, std::set<std::string>> players = Players();
    Faults faults;
    for (const std::string& path : Files("Animators", ".controller")) {
        auto found = players.find(path);
        if (found == players.end()) {
            faults.At(path) << "no template or vehicle row plays it";
            continue;
        }
        auto data = resources->Load<engine::AnimatorControllerData>(path);
        if (!data) continue;  // the other test says so
        auto controller = engine::AnimatorController::FromData(*data);
        for (const std::string& templatePath : found->second) {
            const std::string where = path + " in " + templatePath;
            engine::Node* root = resources->Instantiate(templatePath);
            if (!root) {
                faults.At(where) << "the template does not instantiate";
                continue;
            }
            // The animator that plays it: the one given this controller, else (the rider) the first.
            std::vector<engine::Animator*> animators;
            root->GetComponentsInChildren(animators, true);
            engine::Animator* player = animators.empty() ? nullptr : animators.front();
            for (engine::Animator* a : animators)
                if (a->runtimeAnimatorController() == data) player = a;
            if (!player) {
                faults.At(where) << "the template has no animator";
                engine.DestroyImmediate(root);
                continue;
            }
            for (const engine::AnimatorLayerDef& layer : controller->layers())
                for (const engine::AnimatorStateDef& state : layer.states)
                    for (const engine::AnimatorMotion& motion : state.motions) {
                        std::shared_ptr<engine::Model> model;
                        Faults ignored;  // a missing clip is the other test's fault
                        const engine::AnimationClip* clip = Clip(motion.clip, model, ignored, where);
                        if (!clip) continue;
                        std::set<std::string> missing;
                        for (const engine::ClipCurve& curve : clip->curves)
                            if (!player->node()->FindDeep(curve.node)) missing.insert(curve.node);
                        for (const std::string& node : missing)
                            faults.At(where)
                                << "'" << motion.clip << "' moves '" << node << "', which the template lacks";
                    }
            engine.DestroyImmediate(root);
        }
    }
    EXPECT_TRUE(faults.empty()) << faults;
}
