#pragma once
// The gift-code box under the root canvas. The codes and their rewards come from the remote document's
// "redeemInfo", read once when the box opens; each pays once per device, in coins or gems, through the
// reward box. The code is marked used in the reward box's own grant, in the same save as the balance:
// a kill with the reward box still open leaves the code unused and the balance as it was.
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "ui/bound.h"
#include "ui/custom_button.h"
#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class InputField;
class Text;
}  // namespace engine

class RedeemBox : public PopupPanel {
public:
    static constexpr const char* kLayout = "UI/Prefabs/RedeemBox";

    struct RedeemCode {
        std::string code;  // lower-cased
        bool isGem = false;
        int count = 0;

        // Used on this device: the stored int of "__RedeemCodeGetted" + code is 1.
        bool getted() const;
        // Stored and saved at once (held back with the rest inside a save scope).
        void SetGetted(bool value) const;
    };

    // The remote bool "redeem": the settings panel shows its redeem row by it.
    static bool canRedeem();

    // Opened under the root canvas; none, logged, without one or without its layout.
    static RedeemBox* Create() { return factory(); }

    // The one lower-casing of both the listed codes and the typed text: ASCII letters only, whatever
    // the process locale, so a look-alike letter of another script never matches.
    static std::string LowerCase(std::string_view text);

    // The codes of a remote document by the strict rules: a document without "redeemInfo", one that
    // is no array, or any element that is no object, lacks a field, holds null in one or has a
    // "count" that is no JSON integer gives no code at all. `why` says what was wrong.
    static std::map<std::string, RedeemCode> ReadCodes(const nlohmann::json* document, std::string* why);

    void OnClickConfirm();
    void OnClickCancel();

    const std::map<std::string, RedeemCode>& codes() const { return mRedeemCodes; }

    Bound<engine::InputField> ccInputField_InputField{this, "InputField"};
    Bound<engine::Text> ccPlaceholder_Text{this, "Placeholder"};
    Bound<CustomButton> ccconfirm_CustomButton{this, "confirm"};
    Bound<CustomButton> cccancel_CustomButton{this, "cancel"};

protected:
    void Awake() override;

private:
    std::map<std::string, RedeemCode> mRedeemCodes;
    // Set on the confirm that opens the reward box: a second confirm in the same frame opens none.
    bool redeemed_ = false;

    static RedeemBox* Build();

public:
    static inline PanelFactory<RedeemBox*()> factory{&Build};
};
