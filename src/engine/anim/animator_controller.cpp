/*
 * Turns the JSON text of an animator controller into an AnimatorController: parameters first, then
 * layer by layer the states, the default state and the transitions. AnimatorControllerReader
 * drives this and fills the controller directly, while Entry does the typed reads and logs each
 * problem with the place it occurred. Names are resolved while reading, so conditions hold
 * parameter indices and transitions hold state indices; this is why the reading order matters. A
 * faulty piece is logged and then left out or given its default, and the rest of the document is
 * still read.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/resources/json_values.h"
#include "engine/resources/text_asset.h"

namespace engine {

using Json = nlohmann::json;

// 32-bit FNV-1a over the bytes of the text. The result is an id, not an index: about half of all
// values come out negative after the cast, so a negative id is no sign of failure. Upper and lower
// case give different ids.
int AnimatorHash(std::string_view text) {
    uint32_t h = 2166136261u;
    for (char c : text) {
        // Without the cast to uint8_t, a byte above 127 would be sign-extended where char is
        // signed and flip the upper 24 bits too, so UTF-8 names would hash differently from
        // platform to platform.
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// Scans in order and returns the first state that matches either way; -1 when none does.
// StateIndex::Find has to give the same answers, so change the two together.
int AnimatorLayerDef::FindState(std::string_view nameOrFullPath) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == nameOrFullPath || states[i].fullPath == nameOrFullPath)
            return static_cast<int>(i);
    return -1;
}

// Compares hashes only, never names. In a controller read from JSON the hit is unique, because
// ReadParameters leaves out a second parameter with the same hash.
int AnimatorController::FindParameter(int hash) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].hash == hash) return static_cast<int>(i);
    return -1;
}

namespace {

// Typed reads of one JSON object; a value of the wrong kind is one line and keeps the default.
class Entry {
public:
    Entry(const Json& j, std::string where) : j_(&j), where_(std::move(where)) {}

    void Error(const std::string& message) const { LOG_ERROR("animator") << where_ << ": " << message; }
    // Null for a missing key and also when the value is not an object at all, so callers need no
    // check of their own. A key that is present with a JSON null is returned, and the typed reads
    // then report it as the wrong kind.
    const Json* Get(const char* key) const {
        if (!j_->is_object()) return nullptr;
        auto it = j_->find(key);
        return it == j_->end() ? nullptr : &*it;
    }
    // False means either missing, which is silent, or of the wrong kind, which is logged. In both
    // cases out keeps what it held, so callers put the default there first. The other typed reads
    // follow the same scheme.
    bool Text(const char* key, std::string& out) const {
        const Json* v = Get(key);
        if (!v) return false;
        if (v->is_string()) {
            out = v->get<std::string>();
            return true;
        }
        return Wrong(key, "a string", *v);
    }
    bool Number(const char* key, float& out) const {
        const Json* v = Get(key);
        if (!v) return false;
        float f = 0.f;
        // Read into a local first, so out stays untouched on failure. The finite test keeps
        // infinity and NaN out of the fields read through here.
        if (json::ToFloat(*v, f) && std::isfinite(f)) {
            out = f;
            return true;
        }
        return Wrong(key, "a number", *v);
    }
    bool Whole(const char* key, int& out) const {
        const Json* v = Get(key);
        if (!v) return false;
        // 3.0 is refused, since the JSON library holds it as a floating-point number, and
        // 3000000000 is refused because it exceeds INT32_MAX; the cast below would otherwise wrap
        // it.
        if (v->is_number_integer() && v->get<long long>() >= INT32_MIN && v->get<long long>() <= INT32_MAX) {
            out = static_cast<int>(v->get<long long>());
            return true;
        }
        return Wrong(key, "a whole number", *v);
    }
    bool Flag(const char* key, bool& out) const {
        const Json* v = Get(key);
        if (!v) return false;
        if (v->is_boolean()) {
            out = v->get<bool>();
            return true;
        }
        return Wrong(key, "true or false", *v);
    }
    bool Vector(const char* key, Vec3& out) const {
        const Json* v = Get(key);
        if (!v) return false;
        if (json::ToVec3(*v, out)) return true;
        return Wrong(key, "[x, y, z]", *v);
    }
    const std::string& where() const { return where_; }

private:
    // Returns false in every case, so that a typed read can log and fail in one return statement.
    bool Wrong(const char* key, const char* expected, const Json& got) const {
        Error(std::string("'") + key + "' should be " + expected + ", not " + json::TypeName(got) +
              "; default kept");
        return false;
    }
    // A pointer rather than a reference, so that an Entry can be assigned anew once a better label
    // is known. The JSON value must outlive the Entry.
    const Json* j_;
    std::string where_;
};

// The spellings the file may use, matched exactly: "float" or "equals" in lower case is not
// recognized.
struct Names {
    std::pair<const char*, AnimatorParameterType> types[4] = {{"Float", AnimatorParameterType::Float},
                                                              {"Int", AnimatorParameterType::Int},
                                                              {"Bool", AnimatorParameterType::Bool},
                                                              {"Trigger", AnimatorParameterType::Trigger}};
    std::pair<const char*, AnimatorConditionMode> modes[6] = {
        {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
        {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
        {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual}};
};

// Float has no equality modes, Int takes the four comparisons, Bool takes If and IfNot, and a
// Trigger can only be tested for being set. Equals on a Float therefore costs the whole transition
// in ReadConditions.
bool ModeFits(AnimatorParameterType type, AnimatorConditionMode mode) {
    switch (type) {
        case AnimatorParameterType::Float:
            return mode == AnimatorConditionMode::Greater || mode == AnimatorConditionMode::Less;
        case AnimatorParameterType::Int:
            return mode != AnimatorConditionMode::If && mode != AnimatorConditionMode::IfNot;
        case AnimatorParameterType::Bool:
            return mode == AnimatorConditionMode::If || mode == AnimatorConditionMode::IfNot;
        case AnimatorParameterType::Trigger:
            return mode == AnimatorConditionMode::If;
    }
    return false;
}

}  // namespace

// Made for one controller and one Read. parameterByHash_ serves the whole document, whereas
// states_ is started afresh for each layer.
class AnimatorControllerReader {
public:
    AnimatorControllerReader(AnimatorController& c, std::string where) : c_(c), where_(std::move(where)) {}

    void Read(const Json& doc) {
        if (!doc.is_object()) {
            LOG_ERROR("animator") << where_ << ": should be an object of parameters and layers; no states";
            return;
        }
        // Must come before the layers: conditions look their parameter up in parameterByHash_, and
        // with that map still empty every transition with a condition would be left out.
        if (auto it = doc.find("parameters"); it != doc.end()) ReadParameters(*it);
        auto layers = doc.find("layers");
        if (layers == doc.end()) {
            // One layer written at the top of the file.
            ReadLayer(doc, 0);
        } else if (!layers->is_array()) {
            LOG_ERROR("animator") << where_ << ": 'layers' should be a list; no states";
        } else {
            for (size_t i = 0; i < layers->size(); ++i)
                ReadLayer((*layers)[i], i);
        }
    }

private:
    void ReadParameters(const Json& list) {
        if (!list.is_array()) {
            LOG_ERROR("animator") << where_ << ": 'parameters' should be a list; none read";
            return;
        }
        Names names;
        for (size_t i = 0; i < list.size(); ++i) {
            Entry e(list[i], where_ + ": parameter " + std::to_string(i));
            AnimatorParameter p;
            std::string type;
            if (!e.Text("name", p.name) || p.name.empty()) {
                e.Error("has no name; left out");
                continue;
            }
            // From here on messages name the parameter instead of giving its position in the list.
            e = Entry(list[i], where_ + ": parameter '" + p.name + "'");
            p.hash = AnimatorHash(p.name);
            // Duplicates are judged by hash, because that is how parameters are looked up. Two
            // different names that happened to share a hash would be reported here too.
            if (parameterByHash_.count(p.hash)) {
                e.Error("is there twice; the second is left out");
                continue;
            }
            e.Text("type", type);
            bool known = false;
            for (const auto& [n, t] : names.types)
                if (type == n) p.type = t, known = true;
            if (!known) {
                e.Error("type '" + type + "' is none of Float, Int, Bool, Trigger; left out");
                continue;
            }
            // Bool and Trigger share defaultBool. A default of the wrong kind is logged, but the
            // parameter itself is still added.
            if (e.Get("default")) {
                if (p.type == AnimatorParameterType::Float)
                    e.Number("default", p.defaultFloat);
                else if (p.type == AnimatorParameterType::Int)
                    e.Whole("default", p.defaultInt);
                else
                    e.Flag("default", p.defaultBool);
            }
            // The size before the push is the index the parameter is about to get. It counts
            // accepted entries only: if entry 0 of the list was left out, entry 1 gets index 0.
            parameterByHash_.emplace(p.hash, static_cast<int>(c_.parameters_.size()));
            c_.parameters_.push_back(std::move(p));
        }
    }

    // Reads in the order name, states, default state, transitions. The name goes into each state's
    // full path, and the last two steps look states up in states_, so none of these can move ahead
    // of what it depends on.
    void ReadLayer(const Json& j, size_t index) {
        AnimatorLayerDef layer;
        // Drops the previous layer's states; otherwise a transition here could resolve to an index
        // that belongs to another layer.
        states_ = {};
        layer.name = index == 0 ? "Base Layer" : "Layer " + std::to_string(index);
        Entry e(j, where_ + ": layer " + std::to_string(index));
        if (!j.is_object()) {
            e.Error("should be an object; left out");
            return;
        }
        e.Text("name", layer.name);
        // Every state's and transition's messages start with this; a long name is cut short there.
        e = Entry(j, where_ + ": layer '" +
                         (layer.name.size() <= 64 ? layer.name : layer.name.substr(0, 64) + "…") + "'");
        e.Number("weight", layer.weight);
        // The first layer weighs 1 whatever the file says; for the others 1.7 becomes 1 and -0.2
        // becomes 0.
        layer.weight = index == 0 ? 1.f : math::Clamp01(layer.weight);
        e.Flag("ikPass", layer.ikPass);
        if (const Json* states = e.Get("states")) {
            if (!states->is_array())
                e.Error("'states' should be a list; no states");
            else
                for (const Json& s : *states)
                    ReadState(s, layer, e.where());
        }
        // Logged, but the layer is still added, so the layers after it keep their indices.
        if (layer.states.empty()) e.Error("has no states; it plays nothing");
        std::string def;
        // Accepts the plain name or the full path, such as "Idle" or "Base Layer.Idle".
        if (e.Text("defaultState", def)) {
            int found = states_.Find(def);
            if (found < 0)
                e.Error("default state '" + def + "' is not one of its states; the first plays");
            else
                layer.defaultState = found;
        }
        // Read only after all states are in, so a transition may lead to a state listed later than
        // its source.
        if (const Json* list = e.Get("transitions")) {
            if (!list->is_array())
                e.Error("'transitions' should be a list; none read");
            else
                for (size_t i = 0; i < list->size(); ++i)
                    ReadTransition((*list)[i], i, layer, e.where());
        }
        c_.layers_.push_back(std::move(layer));
    }

    // A state may be just a string: "Idle" gives a state of that name with every other value at
    // its default.
    void ReadState(const Json& j, AnimatorLayerDef& layer, const std::string& at) {
        AnimatorStateDef s;
        if (j.is_string()) {
            s.name = j.get<std::string>();
        } else if (j.is_object()) {
            Entry(j, at).Text("name", s.name);
        }
        if (s.name.empty()) {
            LOG_ERROR("animator") << at << ": a state without a name; left out";
            return;
        }
        // Find also matches full paths, so in "Base Layer" a state called "Base Layer.Run" is
        // refused once "Run" is there.
        if (states_.Find(s.name) >= 0) {
            LOG_ERROR("animator") << at << ": state '" << s.name
                                  << "' is there twice; the second is left out";
            return;
        }
        if (j.is_object()) {
            Entry e(j, at + ": state '" + s.name + "'");
            // A local copy, so that a refused length of 0 or below does not overwrite the default.
            float length = s.length;
            if (e.Number("length", length)) {
                if (length > 0.f)
                    s.length = length;
                else
                    e.Error("length should be above 0; 1 s kept");
            }
            e.Flag("loop", s.loop);
            e.Number("speed", s.speed);
            e.Vector("rootMotion", s.rootMotion);
            std::string clip;
            // A single clip is stored as one motion at threshold 0. A valid blend read after it
            // replaces it; a blend that is left out leaves this clip in place.
            if (e.Text("clip", clip)) s.motions.push_back({0.f, clip});
            if (const Json* blend = e.Get("blend")) ReadBlend(*blend, s, e.where());
        }
        s.fullPath = layer.name + "." + s.name;
        s.nameHash = AnimatorHash(s.name);
        s.fullPathHash = AnimatorHash(s.fullPath);
        // Must precede the push, which moves s and its strings away; the size at this point is the
        // state's index.
        states_.Add(s, static_cast<int>(layer.states.size()));
        layer.states.push_back(std::move(s));
    }

    // {"parameter": "TurnValue", "clips": [[-1, "Models/x:left"], [0, "Models/x:drive"], ...]}
    void ReadBlend(const Json& j, AnimatorStateDef& s, const std::string& at) {
        Entry e(j, at + ": blend");
        std::string parameter;
        const Json* clips = e.Get("clips");
        if (!j.is_object() || !e.Text("parameter", parameter) || !clips || !clips->is_array() ||
            clips->empty()) {
            e.Error("should be {\"parameter\": name, \"clips\": [[threshold, clip], ...]}; left out");
            return;
        }
        // Collected aside and handed over only at the end, so one bad clip drops the whole blend
        // and the state is left as it was.
        std::vector<AnimatorMotion> motions;
        for (const Json& c : *clips) {
            float threshold = 0.f;
            if (!c.is_array() || c.size() != 2 || !json::ToFloat(c[0], threshold) || !c[1].is_string()) {
                e.Error("a clip should be [threshold, \"model:clip\"]; left out");
                return;
            }
            // Strictly ascending: -1, 0, 1 passes, while -1, 0, 0 is refused for its equal
            // neighbours.
            if (!motions.empty() && threshold <= motions.back().threshold) {
                e.Error("thresholds should ascend; left out");
                return;
            }
            motions.push_back({threshold, c[1].get<std::string>()});
        }
        s.motions = std::move(motions);
        s.blendParameter = parameter;
        s.blendParameterHash = AnimatorHash(parameter);
    }

    void ReadTransition(const Json& j, size_t index, AnimatorLayerDef& layer, const std::string& at) {
        Entry e(j, at + ": transition " + std::to_string(index));
        if (!j.is_object()) {
            e.Error("should be an object; left out");
            return;
        }
        std::string from, to;
        e.Text("from", from);
        e.Text("to", to);
        // "*" makes the transition start from any state. A state that is itself called "*" can be
        // a source only through its full path.
        const bool any = from == "*";
        int fromIndex = any ? -1 : states_.Find(from);
        AnimatorTransition t;
        t.to = states_.Find(to);
        // Relabelled before the check below, so that the message shows which two names were asked
        // for.
        e = Entry(j, at + ": transition " + (any ? std::string("any state") : "'" + from + "'") + " -> '" +
                         to + "'");
        if ((!any && fromIndex < 0) || t.to < 0) {
            e.Error("names a state the layer does not have; left out");
            return;
        }
        // Only a readable exit time sets the flag. One of the wrong kind counts as absent, and
        // without conditions the transition is then left out further down.
        if (e.Number("exitTime", t.exitTime)) t.hasExitTime = true;
        if (t.exitTime < 0.f) t.exitTime = 0.f;
        e.Number("duration", t.duration);
        if (t.duration < 0.f) t.duration = 0.f;
        e.Flag("fixedDuration", t.fixedDuration);
        e.Number("offset", t.offset);
        if (!ReadConditions(e, t)) return;
        if (t.conditions.empty() && !t.hasExitTime) {
            e.Error("has neither conditions nor an exit time and would fire at once every frame; left out");
            return;
        }
        // File order is kept within each list, but any-state transitions are held by the layer and
        // the others by their source state, so the order between the two kinds is not recorded.
        if (any)
            layer.anyState.push_back(std::move(t));
        else
            layer.states[static_cast<size_t>(fromIndex)].transitions.push_back(std::move(t));
    }

    // A transition with a condition it cannot read is left out whole, or it would fire when it should not.
    bool ReadConditions(const Entry& e, AnimatorTransition& t) {
        // Having no conditions is no error here; ReadTransition decides afterwards whether an exit
        // time makes up for it.
        const Json* list = e.Get("conditions");
        if (!list) return true;
        if (!list->is_array()) {
            e.Error("'conditions' should be a list; left out");
            return false;
        }
        Names names;
        for (const Json& cj : *list) {
            Entry ce(cj, e.where());
            std::string param, mode;
            ce.Text("parameter", param);
            auto found = parameterByHash_.find(AnimatorHash(param));
            if (found == parameterByHash_.end()) {
                e.Error("condition on unknown parameter '" + param + "'; left out");
                return false;
            }
            AnimatorCondition c;
            // Holds the position in parameters_, which stays valid because nothing is added there
            // once the layers are being read.
            c.parameter = found->second;
            const AnimatorParameterType type = c_.parameters_[static_cast<size_t>(found->second)].type;
            // Conditions on a Bool or Trigger may omit the mode. On a Float or Int this fallback
            // fails ModeFits, so those must name theirs.
            if (!ce.Text("mode", mode)) mode = "If";
            bool known = false;
            for (const auto& [n, m] : names.modes)
                if (mode == n) c.mode = m, known = true;
            if (!known || !ModeFits(type, c.mode)) {
                e.Error("condition mode '" + mode + "' does not fit parameter '" + param + "'; left out");
                return false;
            }
            ce.Number("threshold", c.threshold);
            t.conditions.push_back(c);
        }
        return true;
    }

    // The layer's states by name and by full path, as AnimatorLayerDef::FindState finds them: its scan
    // per state and per transition made a big file take the square of its size.
    struct StateIndex {
        std::unordered_map<std::string, int> names, fullPaths;
        void Add(const AnimatorStateDef& s, int index) {
            // emplace keeps an entry that already exists, so for equal keys the lowest index wins,
            // as in a scan from the front.
            names.emplace(s.name, index);
            fullPaths.emplace(s.fullPath, index);
        }
        int Find(const std::string& nameOrFullPath) const {
            auto n = names.find(nameOrFullPath), f = fullPaths.find(nameOrFullPath);
            // A name and a full path can coincide: in "Base Layer", state 0 named "Base Layer.Run"
            // and state 1 named "Run" both answer to "Base Layer.Run". Here a is 0 and b is 1, and
            // the smaller one is what the scan would meet first.
            int a = n == names.end() ? -1 : n->second, b = f == fullPaths.end() ? -1 : f->second;
            return a < 0 ? b : b < 0 ? a : std::min(a, b);
        }
    };

    AnimatorController& c_;
    std::string where_;
    std::unordered_map<int, int> parameterByHash_;
    StateIndex states_;  // of the layer being read
};

// The result is not null even for an unusable document: a top level that is not an object gives a
// controller without parameters or layers, plus one log line.
std::shared_ptr<const AnimatorController> AnimatorController::FromJson(const Json& doc,
                                                                       const std::string& where) {
    auto c = std::make_shared<AnimatorController>();
    AnimatorControllerReader(*c, where).Read(doc);
    return c;
}

// The path serves only as the label in front of log messages; data without a path gets a general
// one.
std::shared_ptr<const AnimatorController> AnimatorController::FromData(const AnimatorControllerData& data) {
    return FromJson(data.json(), data.path().empty() ? std::string("animator controller") : data.path());
}

}  // namespace engine
