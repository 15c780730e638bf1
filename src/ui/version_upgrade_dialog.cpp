/*
 * Compares the app's version with the one in the remote configuration and, when the remote one is
 * newer, puts up a dialog with its text. Show gathers everything it needs first, and the first
 * problem found ends the attempt with one log line. Only then is the prefab made, filled and given
 * its address; the buttons wired in Awake close it or open that address.
 */
#include "ui/version_upgrade_dialog.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <vector>

#include "data/state/game_platform.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/process_reset.h"
#include "engine/services/device.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "ui/custom_button.h"
#include "ui/text_labels.h"
#include "ui/zp_utils.h"

namespace {

// The parts are views into s and last only as long as its text. Empty parts are kept: "1.2." gives
// "1", "2" and "", and an empty s gives one empty part.
std::vector<std::string_view> Split(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = s.find('.', start);
        parts.push_back(
            s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

bool ParsePart(std::string_view part, long long& out) {
    if (part.empty()) return false;
    // Checked by hand because from_chars would accept a leading minus. A number too large for long
    // long passes here and fails on ec below.
    for (char c : part)
        if (c < '0' || c > '9') return false;
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    return ec == std::errc() && end == part.data() + part.size();
}

// The result points into the document and lives only as long as it does; on null, error holds the
// reason.
const std::string* Member(const nlohmann::json& object, const char* key, std::string& error) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        error = std::string("\"lastVersion\" has no text \"") + key + "\"";
        return nullptr;
    }
    return it->get_ptr<const std::string*>();
}

}  // namespace

int VersionUpgradeDialog::CompareVersion(std::string_view v1, std::string_view v2, std::string* error) {
    // Equal texts are settled before any parsing, so even two equal non-numeric ones give 0
    // without an error.
    if (v1 == v2) return 0;
    std::vector<std::string_view> a = Split(v1), b = Split(v2);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        long long x = 0, y = 0;
        if (!ParsePart(a[i], x) || !ParsePart(b[i], y)) {
            if (error)
                *error =
                    "version part '" + std::string(ParsePart(a[i], x) ? b[i] : a[i]) + "' is not a number";
            return 0;
        }
        // Numbers, not text: "2.9" against "2.10" compares 10 with 9 and gives 1.
        if (x != y) return y > x ? 1 : -1;
    }
    // "1.2" against "1.2.0" gives 1 and the reverse -1. Texts that differ only in leading zeros,
    // such as "1.02" and "1.2", end here too, with -1.
    return b.size() > a.size() ? 1 : -1;
}

void VersionUpgradeDialog::Show() {
    if (hasShowed) return;
    std::string error;
    const nlohmann::json* doc = GamePlatform::Installed().remoteJsonData();
    const nlohmann::json* last = nullptr;
    if (!doc || !doc->is_object()) {
        error = "no remote configuration yet";
    } else if (auto it = doc->find("lastVersion"); it == doc->end() || !it->is_object()) {
        error = "no object \"lastVersion\" in the remote configuration";
    } else {
        last = &*it;
    }
    const std::string *version = nullptr, *content = nullptr, *address = nullptr;
    // The chain stops at the first missing member, so error names that one and address is set only
    // when all three were found.
    if (last && (version = Member(*last, "version", error)) && (content = Member(*last, "content", error)))
        address = Member(*last, "url", error);
    engine::Engine* e = engine::Engine::Current();
    std::string appVersion;
    if (address) {
        if (auto* device = e ? engine::Device::Of(*e) : nullptr)
            appVersion = device->appVersion();
        else
            error = "no device to read the app version from";
    }
    int newer = 0;
    // An empty error means version, content and address are all set, which makes the dereferences
    // here and below valid.
    if (error.empty()) newer = CompareVersion(appVersion, *version, &error);
    if (!error.empty()) {
        LOG_WARN("ui") << "VersionUpgradeDialog => " << error;
        return;
    }
    if (newer != 1) return;
    engine::Node* n = ZPUtils::Instantiate("UI/Prefabs/VersionUpgradeDialog");
    if (!n) return;
    auto* dialog = n->AddComponent<VersionUpgradeDialog>();
    if (engine::Text* text = dialog->ccContent_Text.get()) {
        text->SetText(*content);
        // The preferred height depends on the width the text wraps at, so the layout runs before
        // it is measured.
        if (auto* ui = engine::UiSystem::Of(n->engine())) ui->UpdateLayout();
        if (auto* rect = dialog->ccContent_RectTransform.get())
            rect->SetSizeDelta(engine::Vec2(rect->sizeDelta().x, text->preferredHeight()));
    }
    // Read only on a click of the upgrade button, so setting it after the component is added is in
    // time.
    dialog->url = *address;
    static engine::ProcessResetOnce once;
    once.Arm([] { hasShowed = false; });
    // Set only once the dialog is up: each earlier return leaves the next call free to try again.
    hasShowed = true;
}

void VersionUpgradeDialog::Awake() {
    // The same texts as every other label: shaped for right-to-left editions.
    TextLabels::Fill(node());
    if (!node()->parent()) engine().DontDestroyOnLoad(node());
    if (CustomButton* close = ccclose_CustomButton.get())
        close->onClick.Subscribe([this] { engine().Destroy(node()); }, this);
    if (CustomButton* upgrade = ccupgrade_CustomButton.get())
        upgrade->onClick.Subscribe([this] { Upgrade(); }, this);
}

void VersionUpgradeDialog::Upgrade() {
    // Device::OpenUrl takes only http and https and never goes through a shell: the address is remote data.
    if (auto* device = engine::Device::Of(engine())) {
        if (!device->OpenUrl(url))
            LOG_WARN("ui") << "VersionUpgradeDialog => could not open the download address";
    }
    // The dialog goes whether or not the address could be opened.
    engine().Destroy(node());
}
