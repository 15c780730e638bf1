/*
 * Reads the list of gift codes from the remote document and pays the one the player types. Awake
 * fills a map keyed by lower-cased code; confirm lower-cases the input the same way, looks it up,
 * checks the stored used mark and opens a reward box. The mark is written from that box's grant
 * event, not from the tap, so control passes to the reward box while this one closes.
 */
#include "features/redeem_box.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "app/game_application.h"
#include "data/state/game_manager.h"
#include "data/state/game_platform.h"
#include "data/state/player_store.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "results/reward_box.h"
#include "ui/text_labels.h"
#include "ui/tips.h"
#include "ui/zp_utils.h"

namespace {

// Part of the stored key: the code "Gift1" is kept under "__RedeemCodeGettedgift1". Changing the
// prefix or the lower-casing would make used codes payable again.
constexpr const char* kGettedPrefix = "__RedeemCodeGetted";

void Toast(const char* key) {
    Tips::Show(GameManager::GetText(key), 500.f, 32, 2.f);
}

}  // namespace

bool RedeemBox::RedeemCode::getted() const {
    return GameManager::store().GetInt(kGettedPrefix + code, 0) == 1;
}

void RedeemBox::RedeemCode::SetGetted(bool value) const {
    GameManager::store().SetInt(kGettedPrefix + code, value ? 1 : 0);
}

bool RedeemBox::canRedeem() {
    return GameManager::platform().GetRemoteBool("redeem", false);
}

std::string RedeemBox::LowerCase(std::string_view text) {
    std::string out(text);
    // The bytes of a multi-byte UTF-8 character all lie outside A to Z, so other scripts pass
    // through unchanged.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::map<std::string, RedeemBox::RedeemCode> RedeemBox::ReadCodes(const nlohmann::json* document,
                                                                  std::string* why) {
    std::map<std::string, RedeemCode> codes;
    auto fail = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return std::map<std::string, RedeemCode>{};
    };
    if (!document) return fail("no remote document");
    if (!document->is_object() || !document->contains("redeemInfo")) return fail("no \"redeemInfo\"");
    const nlohmann::json& list = (*document)["redeemInfo"];
    if (!list.is_array()) return fail("\"redeemInfo\" is no array");
    for (size_t i = 0; i < list.size(); ++i) {
        const nlohmann::json& e = list[i];
        const std::string at = "element " + std::to_string(i) + " ";
        if (!e.is_object()) return fail(at + "is no object");
        // Checked before the reads below, because operator[] on a const json object has undefined
        // behavior for a missing key.
        for (const char* field : {"code", "type", "count"})
            if (!e.contains(field) || e[field].is_null()) return fail(at + "has no \"" + field + "\"");
        const nlohmann::json& code = e["code"];
        const nlohmann::json& type = e["type"];
        const nlohmann::json& count = e["count"];
        if (!code.is_string() && !code.is_number())
            return fail(at + "has a \"code\" that is no text or number");
        if (!count.is_number_integer()) return fail(at + "has a \"count\" that is no integer");
        // A negative reward would take currency away; an amount past an int cannot be paid.
        const bool inRange =
            count.is_number_unsigned()
                ? count.get<uint64_t>() <= uint64_t(std::numeric_limits<int>::max())
                : count.get<int64_t>() >= 0 && count.get<int64_t>() <= std::numeric_limits<int>::max();
        // Each integer kind was compared in its own type, so a huge unsigned value cannot wrap to
        // a negative one first. A count of 3000000000 exceeds 2147483647 and rejects the whole
        // list; 0 passes.
        if (!inRange) return fail(at + "has a \"count\" out of range");
        RedeemCode entry;
        // A code written as a JSON number becomes its text: 1234 is stored as "1234" and matches
        // those typed digits.
        entry.code = LowerCase(code.is_string() ? code.get<std::string>() : code.dump());
        // Only the exact, case-sensitive text "gem" pays gems; any other type that is not null,
        // even a number, pays coins.
        entry.isGem = type.is_string() && type.get<std::string>() == "gem";
        entry.count = static_cast<int>(count.get<int64_t>());
        // When two elements share a code after lower-casing, the later one replaces the earlier.
        codes[entry.code] = entry;
    }
    return codes;
}

RedeemBox* RedeemBox::Build() {
    engine::Canvas* canvas = ZPUtils::RootCanvas();
    if (!canvas) {
        LOG_ERROR("ui") << "RedeemBox: no root canvas to open under";
        return nullptr;
    }
    engine::Node* n = ZPUtils::Instantiate(kLayout, canvas->node());
    if (!n) {
        LOG_ERROR("ui") << "RedeemBox: no layout " << kLayout;
        return nullptr;
    }
    return n->AddComponent<RedeemBox>();
}

void RedeemBox::Awake() {
    PopupPanel::Awake();
    TextLabels::Fill(node());
    if (CustomButton* b = ccconfirm_CustomButton.get())
        b->onClick.Subscribe([this] { OnClickConfirm(); }, this);
    if (CustomButton* b = cccancel_CustomButton.get())
        b->onClick.Subscribe([this] { OnClickCancel(); }, this);
    if (engine::Text* hint = ccPlaceholder_Text.get()) hint->SetText(GameManager::GetText("@3010"));
    const GameApplication* bridge = GameApplication::Instance();
    std::string why;
    // With no application instance or a rejected document the map stays empty, so the box still
    // opens but each confirm ends in the "@3016" toast.
    mRedeemCodes = ReadCodes(bridge ? bridge->GetRemoteOriginalJsonData() : nullptr, &why);
    if (!why.empty()) LOG_INFO("ui") << "RedeemBox: no code is listed: " << why;
}

void RedeemBox::OnClickConfirm() {
    if (redeemed_ || closing()) return;
    engine::InputField* input = ccInputField_InputField.get();
    // No spaces are trimmed here, so a blank typed before or after the code makes the lookup miss.
    const std::string key = LowerCase(input ? input->text() : std::string());
    auto it = mRedeemCodes.find(key);
    if (it == mRedeemCodes.end()) {
        Toast("@3016");
        return;
    }
    const RedeemCode code = it->second;
    if (code.getted()) {
        Toast("@3015");
        return;
    }
    // Opened before anything is marked: if this fails, redeemed_ is still false and the player can
    // confirm again.
    RewardBox* box = RewardBox::Create(code.isGem ? RewardBox::RewardType::gem : RewardBox::RewardType::coin,
                                       code.count, "@3013", "", "redeem");
    if (!box) {
        LOG_ERROR("ui") << "RedeemBox: the reward box did not open; the code stays unused";
        return;
    }
    // From here this box takes no more confirms. The handler below captures a copy of the code and
    // not this, since the grant may come after this box has closed.
    redeemed_ = true;
    // Inside the reward box's save with the balance: the mark and the coins reach the disk together.
    box->onGranted.Subscribe([code] {
        code.SetGetted(true);
        GameManager::Track("gt_redeemcode", "redeemcode", code.code);
    });
    Close();
}

void RedeemBox::OnClickCancel() {
    Close();
}
