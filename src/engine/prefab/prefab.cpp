/*
 * Turns a prefab or scene JSON document into a tree of PrefabNode entries. FromJson makes one
 * Parser per document and hands it each root; Node puts the entry's label on the shared path,
 * Fields sorts the keys, and child lists come back through Node. Bad values are logged and their
 * members stay unset, so the instantiator can tell a field that was given from one that was not.
 * Only an entry that is not an object is dropped whole.
 */
#include "engine/prefab/prefab.h"

#include "engine/core/log.h"
#include "engine/prefab/node_path.h"
#include "engine/resources/json_values.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// One parser serves one document. Its path_ always matches the entry being read, because Node is
// the only place that pushes and pops it.
class Parser {
public:
    // Keeps a reference, so the string must outlive the parser.
    explicit Parser(const std::string& file) : file_(file) {}

    // The path text is put together only here, so a file without mistakes never pays for it.
    void Error(const std::string& message) const {
        LOG_ERROR("prefab") << file_ << ": " << path_.Text() << ": " << message;
    }

    // Depth guards against files nested deep enough to blow the stack.
    bool Node(const Json& j, size_t index, PrefabNode& out, int depth) {
        // An unnamed entry is known by its place in the list: the third child without a name shows
        // as "[2]".
        std::string label = "[" + std::to_string(index) + "]";
        // The name is read ahead of the other keys because the path needs it before the first
        // message can be logged. For a non-object both sides are end(), so nothing is
        // dereferenced.
        if (auto it = j.is_object() ? j.find("name") : j.end(); it != j.end() && it->is_string()) {
            out.name = it->get<std::string>();
            label = *out.name;
        }
        // Push and pop sit around the single call to Fields, so its early returns cannot leave a
        // label behind.
        path_.Push(std::move(label));
        bool kept = Fields(j, out, depth);
        path_.Pop();
        return kept;
    }

private:
    // False tells the caller to drop the entry. A bad value inside an object still gives true, and
    // the rest of the node is kept.
    bool Fields(const Json& j, PrefabNode& out, int depth) {
        if (!j.is_object()) {
            Error(std::string("a node is an object, not ") + json::TypeName(j) + "; skipped");
            return false;
        }
        // Roots have depth 0, so a node at depth 64 is still read in full. One at 65 is kept with
        // nothing but its name, and its children are never visited.
        if (depth > 64) {
            Error("nodes nested more than 64 deep; the rest is left out");
            return true;
        }
        for (const auto& [key, v] : j.items()) {
            // Node has already stored a valid name, so only the wrong type is left to report.
            if (key == "name") {
                if (!v.is_string()) Bad(key, "a string", v);
            } else if (key == "active") {
                if (v.is_boolean())
                    out.active = v.get<bool>();
                else
                    Bad(key, "true or false", v);
            } else if (key == "layer") {
                // The range is checked on the wide value before narrowing: 4294967296 is refused
                // here, where a cast to int first could have made it layer 0. A fraction such as
                // 3.0 is refused as well.
                if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 31)
                    out.layer = static_cast<int>(v.get<long long>());
                else
                    Bad(key, "a layer number 0..31", v);
            } else if (key == "tag") {
                if (v.is_string())
                    out.tag = v.get<std::string>();
                else
                    Bad(key, "a string", v);
            } else if (key == "transform") {
                Transform(v, out);
            } else if (key == "rect") {
                Rect(v, out);
            } else if (key == "prefab") {
                // An empty path is refused because an empty string is how PrefabNode says there is
                // no nested prefab.
                if (v.is_string() && !v.get<std::string>().empty())
                    out.prefab = v.get<std::string>();
                else
                    Bad(key, "a prefab resource path", v);
            } else if (key == "model") {
                if (v.is_string() && !v.get<std::string>().empty())
                    out.model = v.get<std::string>();
                else
                    Bad(key, "a model resource path", v);
            } else if (key == "components") {
                Components(v, out);
            } else if (key == "children") {
                if (!v.is_array()) {
                    Bad(key, "a list of nodes", v);
                    continue;
                }
                for (size_t i = 0; i < v.size(); ++i) {
                    PrefabNode child;
                    // The index counts list positions, skipped entries included, so labels in
                    // messages match the file.
                    if (Node(v[i], i, child, depth + 1)) out.children.push_back(std::move(child));
                }
            } else {
                Error("unknown key '" + key + "'; ignored");
            }
        }
        return true;
    }

    // Only logs. The promise that the default is kept holds because callers assign a member only
    // after its value has converted.
    void Bad(const std::string& key, const char* expected, const Json& v) const {
        Error("'" + key + "' should be " + expected + ", not " + json::TypeName(v) + "; default kept");
    }

    void Transform(const Json& v, PrefabNode& out) {
        if (!v.is_object()) return Bad("transform", "an object", v);
        for (const auto& [key, f] : v.items()) {
            if (key == "position") {
                Vec3 p;
                if (json::ToVec3(f, p))
                    out.position = p;
                else
                    Bad("transform.position", "[x, y, z]", f);
            } else if (key == "rotation") {
                Quat q;
                if (json::ToRotation(f, q))
                    out.rotation = q;
                else
                    Bad("transform.rotation", "Euler angles [x, y, z] or a quaternion [x, y, z, w]", f);
            } else if (key == "scale") {
                // Three numbers are tried first, then a single one: 2 goes through Vec3(u) as a
                // uniform scale.
                Vec3 s;
                float u;
                if (json::ToVec3(f, s))
                    out.scale = s;
                else if (json::ToFloat(f, u))
                    out.scale = Vec3(u);
                else
                    Bad("transform.scale", "[x, y, z] or a number", f);
            } else {
                Error("unknown key 'transform." + key + "'; ignored");
            }
        }
    }

    // Reads into a local rect through a table of key names and slots. The rect is stored even when
    // it is empty or every key was bad, so "rect": {} still gives the node a RectTransform when it
    // is built.
    void Rect(const Json& v, PrefabNode& out) {
        if (!v.is_object()) return Bad("rect", "an object", v);
        PrefabRect r;
        const std::pair<const char*, std::optional<Vec2>*> fields[] = {
            {"anchorMin", &r.anchorMin},
            {"anchorMax", &r.anchorMax},
            {"pivot", &r.pivot},
            {"anchoredPosition", &r.anchoredPosition},
            {"sizeDelta", &r.sizeDelta}};
        for (const auto& [key, f] : v.items()) {
            bool known = false;
            for (const auto& [name, slot] : fields) {
                if (key != name) continue;
                known = true;
                Vec2 value;
                if (json::ToVec2(f, value))
                    *slot = value;
                else
                    Bad("rect." + key, "[x, y]", f);
            }
            if (!known) Error("unknown key 'rect." + key + "'; ignored");
        }
        out.rect = r;
    }

    // Entries without a usable type are skipped one by one; the others keep their order, in which
    // they are later added to the node.
    void Components(const Json& v, PrefabNode& out) {
        if (!v.is_array()) return Bad("components", "a list of components", v);
        for (size_t i = 0; i < v.size(); ++i) {
            const Json& c = v[i];
            auto type = c.is_object() ? c.find("type") : c.end();
            if (!c.is_object() || type == c.end() || !type->is_string() || type->get<std::string>().empty()) {
                Error("component " + std::to_string(i) + " needs a \"type\" name; skipped");
                continue;
            }
            PrefabComponent pc;
            pc.type = type->get<std::string>();
            if (auto en = c.find("enabled"); en != c.end()) {
                if (en->is_boolean())
                    pc.enabled = en->get<bool>();
                else
                    Bad(pc.type + ".enabled", "true or false", *en);
            }
            // The entry is copied, so the prefab does not depend on the document afterwards. The
            // two keys handled here are removed, or the reader's check for unread fields would
            // report them as unknown.
            pc.fields = c;
            pc.fields.erase("type");
            pc.fields.erase("enabled");
            out.components.push_back(std::move(pc));
        }
    }

    const std::string& file_;
    NodePath path_;
};

// Counts the node and everything below it. An entry that refers to a nested prefab or a model
// counts as one, since references are not opened here.
size_t Count(const PrefabNode& n) {
    size_t c = 1;
    for (const auto& ch : n.children)
        c += Count(ch);
    return c;
}

}  // namespace

size_t Prefab::nodeCount() const {
    size_t c = 0;
    for (const auto& r : roots_)
        c += Count(r);
    return c;
}

// A scene is made as a SceneAsset so that kind() answers Scene. Null comes back for a scene
// without a "roots" list or a prefab that is not an object; a scene with an empty list is a valid
// asset with no roots.
std::shared_ptr<Prefab> Prefab::FromJson(const nlohmann::json& doc, const std::string& file, bool scene) {
    Parser parser(file);
    std::shared_ptr<Prefab> out = scene ? std::make_shared<SceneAsset>() : std::make_shared<Prefab>();
    out->file_ = file;
    if (scene) {
        auto roots = doc.is_object() ? doc.find("roots") : doc.end();
        if (roots == doc.end() || !roots->is_array()) {
            LOG_ERROR("prefab") << file << ": a scene is {\"roots\": [nodes]}";
            return nullptr;
        }
        for (size_t i = 0; i < roots->size(); ++i) {
            PrefabNode n;
            // A bad root is dropped alone and the other roots still load.
            if (parser.Node((*roots)[i], i, n, 0)) out->roots_.push_back(std::move(n));
        }
        return out;
    }
    PrefabNode root;
    if (!parser.Node(doc, 0, root, 0)) return nullptr;
    out->roots_.push_back(std::move(root));
    return out;
}

}  // namespace engine
