/*
 * Sends the player's cloud requests and hands the replies back through callbacks. Each operation
 * starts a body with Base, adds its own members and passes it to Send, which checks the bridge,
 * token and address before starting the web coroutine on this object. The bridge is static and
 * shared, so it has to be set through Init before the first operation. SaveLocalPrefs also
 * remembers the last confirmed text to skip saves that would change nothing.
 */
#include "sdk/zp_cloud.h"

#include "engine/services/service_settings.h"
#include "sdk/zp_application_bridge.h"
#include "sdk/zp_local_prefs.h"

namespace Quillarbor {
namespace {
// Invalid UTF-8 is replaced, since the default handler would throw out of the send.
std::string Dump(const nlohmann::ordered_json& body) {
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
}  // namespace

void ZPCloud::Init(std::shared_ptr<ZPBridge> bridge) {
    ZPDebug::Log("ZPCloud Init imp");
    if (!bridge) ZPDebug::LogError("[ZPCloud] Init without a bridge: nothing can be sent");
    // Needed here because the bridge can be set before any instance exists, and the reset has to
    // clear it as well. A null bridge replaces an earlier one, after which Send refuses every
    // request.
    ArmReset();
    sBridge = std::move(bridge);
}

void ZPCloud::Init(ZPApplication* bridge) {
    if (!bridge) ZPDebug::LogError("[ZPCloud] Init: no application object");
    // The bridge made here stays tied to this application and does not move on to a later one.
    Init(bridge ? std::make_shared<ZPApplicationBridge>(bridge) : std::shared_ptr<ZPBridge>());
}

void ZPCloud::Init() {
    node()->SetName(kObjectName);
}

// Hides the base's version, which knows nothing of the bridge; the armed reset calls this one
// through the derived type.
void ZPCloud::ResetForTests() {
    SingletonComponent<ZPCloud>::ResetForTests();
    sBridge.reset();
}

std::optional<std::string> ZPCloud::NativeValue(const char* key, const char* missingLine) {
    std::optional<std::string> value = sBridge ? sBridge->GetKeyValueFromNativeCode(key) : std::nullopt;
    // An empty value is logged but still returned, so callers see the difference: Base writes it
    // as an empty text, while Send refuses an empty token.
    if (!value || value->empty()) ZPDebug::LogError(missingLine);
    return value;
}

std::optional<std::string> ZPCloud::GetUserId() {
    return NativeValue("zp_user_id", "user id is null! ");
}
std::optional<std::string> ZPCloud::GetAppId() {
    return NativeValue("zp_app_id", "app id is null! ");
}
std::optional<std::string> ZPCloud::GetToken() {
    return NativeValue("zp_user_token", "token is null! ");
}

// Reading and saving the preferences both use this path; a changed result would no longer find
// what was saved before.
std::string ZPCloud::PreferencePath() {
    return std::string("ZPLocalPrefs") + FMD5;
}

ZPCloud::Body ZPCloud::Base(const std::string& space, const std::string& userId) {
    Body body;
    body["namespace"] = space;
    const std::optional<std::string> appId = GetAppId();
    body["app_id"] = appId ? Body(*appId) : Body(nullptr);
    // With a native id of "42", an empty userId gives "42" and a userId of "7" gives "7". In the
    // second case the native id is not asked for, so its absence logs nothing.
    const std::optional<std::string> id = userId.empty() ? GetUserId() : std::optional<std::string>(userId);
    body["id"] = id ? Body(*id) : Body(nullptr);
    return body;
}

void ZPCloud::Send(const char* route, const Body& body, ZPNet::CloudCallback callback) {
    // Holds the callback by reference, which is sound because it is used only before Send returns.
    auto refuse = [&callback](const std::string& why) {
        ZPDebug::LogError(std::string("[ZPCloud] not sent: ") + why);
        if (callback) callback(false, std::nullopt);
    };
    if (!sBridge) return refuse("ZPCloud Init has not run");
    // A request without a token could only be refused by the store; it is not worth sending.
    const std::optional<std::string> token = GetToken();
    if (!token || token->empty()) return refuse("no token");
    const auto* settings = engine::ServiceSettings::Of(engine());
    const bool debug = sBridge->debug();
    // The bridge's debug flag picks the test address. Missing settings give an empty base, which
    // is refused below like an unset address.
    const std::string base = settings ? (debug ? settings->cloudApiTest : settings->cloudApi) : std::string();
    if (base.empty())
        return refuse(std::string("no cloud store address is set (") +
                      (debug ? "--cloud-api-test" : "--cloud-api") + ")");
    // The callback is passed on without a move, because refuse may still have to call it when the
    // coroutine does not start.
    auto sequence =
        ZPNet::runCloudWebRequest(base + route, *token, "POST", Dump(body), std::nullopt, callback, true);
    // Only an object on its way out refuses; its caller still hears back once.
    if (!StartCoroutine(std::move(sequence)).valid()) refuse("the cloud object is inactive or going away");
}

ZPNet::CloudCallback ZPCloud::PassOk(Completed completed) {
    // Drops the reply's value and accepts an empty callback, so callers may save without waiting
    // for the outcome.
    return [completed = std::move(completed)](bool ok, const std::optional<nlohmann::json>&) {
        if (completed) completed(ok);
    };
}

void ZPCloud::GetSingleObject(const std::string& space, const std::string& path, TextCompleted completed) {
    Body body = Base(space, "");
    body["path"] = path;
    Send(kRetrievePath, body,
         [completed = std::move(completed)](bool ok, const std::optional<nlohmann::json>& value) {
             if (!completed) return;
             // A successful reply with no value or a null one is reported as false, unlike in
             // GetField, which passes the reply on untouched.
             if (ok && value && !value->is_null())
                 completed(true, value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
             else
                 completed(false, std::nullopt);
         });
}

void ZPCloud::GetField(const std::string& space, const std::string& path, ValueCompleted completed) {
    GetField(space, "", path, std::move(completed));
}

void ZPCloud::GetField(const std::string& space, const std::string& userId, const std::string& path,
                       ValueCompleted completed) {
    Body body = Base(space, userId);
    body["path"] = path;
    Send(kRetrievePath, body, std::move(completed));
}

void ZPCloud::DeleteField(const std::string& space, const std::string& path, Completed completed) {
    Body body = Base(space, "");
    body["path"] = path;
    // The body carries no "value" member, and that alone sets this request apart from a save to
    // the same route.
    Send(kSavePath, body, PassOk(std::move(completed)));
}

void ZPCloud::GetLocalPrefs(bool /*isCover*/, ValueCompleted completed) {
    Body body = Base("", "");
    body["path"] = PreferencePath();
    Send(kRetrievePath, body, std::move(completed));
}

void ZPCloud::SaveLocalPrefs(Completed completed) {
    std::string text = ZPLocalPrefs::ToJson();
    // Before the first confirmed save lastData_ is none, which equals no text, so even empty
    // preferences are sent once. Afterwards an unchanged text completes with true inside this call
    // and sends nothing.
    if (lastData_ == text) {
        if (completed) completed(true);
        return;
    }
    Body body = Base("", "");
    body["path"] = PreferencePath();
    body["value"] = ZPLocalPrefs::ToData();
    // The reply may come after this object is gone. The weak reference then skips the bookkeeping,
    // while the caller is still told the result.
    engine::Weak<ZPCloud> self(this);
    // Only what was sent, and only once the store has it, counts as saved.
    Send(kSavePath, body,
         [self, sent = std::move(text), completed = std::move(completed)](
             bool ok, const std::optional<nlohmann::json>&) {
             if (ZPCloud* cloud = self.get(); cloud && ok) cloud->lastData_ = sent;
             // Called after lastData_ is updated, so a save started from inside this callback
             // already compares with the text just confirmed.
             if (completed) completed(ok);
         });
}

}  // namespace Quillarbor
