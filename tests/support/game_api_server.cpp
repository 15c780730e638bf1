/*
 * Plays the game's account, event and cloud-store services for a client under test. Each request
 * passes through one chain: a scripted reply wins, then a held path, then the body must be a JSON
 * object, and after that cloud paths go to the store while the rest pass the signature and token
 * checks before the fixed game replies. The test's setup calls and the handlers share state under
 * one mutex, which each step takes for itself and releases before the next, since the mutex is not
 * recursive.
 */
#include "support/game_api_server.h"

#include <httplib.h>

#include <algorithm>

#include "engine/services/digest.h"

namespace testsupport {
namespace {
constexpr const char* kCloudPrefix = "/api/velmstore/v2/";
const std::set<std::string> kSignedRoutes = {"/api/game/v1/account/create", "/api/game/v1/token/validate",
                                             "/api/game/v1/account/bindLoginOpenId"};

// A missing member and one that is not a string both read as empty, so callers need only one test
// for either.
std::string Text(const nlohmann::json& body, const char* name) {
    auto it = body.find(name);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Cloud replies carry their result in "msg", whether it is a text or a stored value; there is no
// "data" member as in Envelope.
nlohmann::json CloudReply(int code, nlohmann::json msg) {
    return {{"code", code}, {"msg", std::move(msg)}};
}
}  // namespace

GameApiServer::GameApiServer() {
    auto answer = [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); };
    // Both methods take every path, so routing happens in Answer. A GET without a body gets past
    // the JSON check only if its path is scripted or held.
    server_.Get(R"(/.*)", answer);
    server_.Post(R"(/.*)", answer);
}

GameApiServer::~GameApiServer() {
    // The handlers capture this, so the server is stopped before the members they use are
    // destroyed.
    Stop();
}

bool GameApiServer::Start() {
    return server_.Start();
}

void GameApiServer::Stop() {
    server_.Release();
    server_.Stop();
}

void GameApiServer::Script(const std::string& path, int status, std::string body, std::string contentType) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces any earlier script for the path and stays in force for every request until
    // Unscript.
    scripted_[path] = Scripted{status, std::move(body), std::move(contentType)};
}

void GameApiServer::Unscript(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    scripted_.erase(path);
}

void GameApiServer::Hold(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A script for the same path takes precedence, because Answer looks for scripts first.
    held_.insert(path);
}

std::vector<LoopbackServer::Request> GameApiServer::requests(const std::string& path) const {
    std::vector<LoopbackServer::Request> found;
    for (auto& r : server_.requests())
        if (r.path == path) found.push_back(std::move(r));
    return found;
}

void GameApiServer::ExpectApp(std::string appId, std::string appKey) {
    std::lock_guard<std::mutex> lock(mutex_);
    // While the key is empty, Check accepts every request; setting one turns on both the signature
    // and the token checks.
    appId_ = std::move(appId);
    appKey_ = std::move(appKey);
}

void GameApiServer::AcceptToken(std::string token) {
    std::lock_guard<std::mutex> lock(mutex_);
    tokens_.insert(std::move(token));
}

void GameApiServer::GrantCloudUser(std::string token, std::string userId) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cloud ownership is kept apart from the tokens of AcceptToken: a token accepted there opens
    // no cloud data, and one granted here does not pass Check.
    cloudUsers_[std::move(token)] = std::move(userId);
}

std::string GameApiServer::Sign(const nlohmann::json& body, const std::string& appKey) {
    // nlohmann::json keeps its members in std::map order, which is bytewise on the names.
    std::string text;
    for (const auto& [name, value] : body.items()) {
        // Only values are joined, never names; null and boolean members are left out, as is the
        // signature itself. For {"a": "x", "b": 2, "c": true} and key "k" the hashed text is
        // "x2k".
        if (name == "sign" || value.is_null() || value.is_boolean()) continue;
        // Strings go in raw, since dump would add quotes and escapes; numbers, arrays and objects
        // go in as their JSON text.
        text += value.is_string() ? value.get<std::string>() : value.dump();
    }
    return engine::Digest::Sha1Hex(text + appKey);
}

// Returns null when the request may go on, otherwise the refusal to send.
nlohmann::json GameApiServer::Check(const httplib::Request& req, const nlohmann::json& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (appKey_.empty()) return nullptr;
    auto refuse = [](int code, const char* msg) {
        return nlohmann::json::parse(Envelope(code, msg, nullptr));
    };
    if (kSignedRoutes.count(req.path)) {
        // A wrong app id and a wrong signature get the same refusal code.
        const bool ours = Text(body, "app") == appId_;
        if (!ours || Text(body, "sign") != Sign(body, appKey_)) return refuse(kBadSign, "sign error");
    }
    const bool carries = req.has_header("token");
    // A token header must be known on whichever route it arrives, account creation included. Its
    // absence is refused only for binding, and validation reads its token from the body instead.
    if (carries && !tokens_.count(req.get_header_value("token"))) return refuse(kBadToken, "token invalid");
    if (req.path == "/api/game/v1/account/bindLoginOpenId" && !carries) return refuse(kBadToken, "no token");
    if (req.path == "/api/game/v1/token/validate" && !tokens_.count(Text(body, "token")))
        return refuse(kBadToken, "token invalid");
    return nullptr;
}

std::string GameApiServer::Envelope(int code, const std::string& msg, const nlohmann::json& data) {
    nlohmann::json reply = {{"code", code}, {"msg", msg}};
    // Null data leaves the member out altogether instead of sending "data": null.
    if (!data.is_null()) reply["data"] = data;
    return reply.dump();
}

void GameApiServer::Answer(const httplib::Request& req, httplib::Response& res) {
    bool held = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = scripted_.find(req.path);
        if (it != scripted_.end()) {
            res.status = it->second.status;
            res.set_content(it->second.body, it->second.contentType);
            return;
        }
        // Only the flag leaves the locked scope, so the wait below does not keep other requests
        // from the mutex.
        held = held_.count(req.path) > 0;
    }
    if (held) {
        server_.WaitForRelease();
        // A held request never gets its normal reply, even after the release.
        res.status = 503;
        return;
    }
    nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        // The 400 is the envelope's code; the HTTP status is not set here.
        res.set_content(Envelope(400, "the body is not a JSON object", nullptr), "application/json");
        return;
    }
    // Cloud paths branch off before Check because Cloud tests ownership of the token itself.
    if (req.path.rfind(kCloudPrefix, 0) == 0) {
        const std::string operation = req.path.substr(std::char_traits<char>::length(kCloudPrefix));
        const std::string token = req.has_header("token") ? req.get_header_value("token") : std::string();
        res.set_content(Cloud(operation, token, body).dump(), "application/json");
        return;
    }
    if (nlohmann::json refused = Check(req, body); !refused.is_null()) {
        res.set_content(refused.dump(), "application/json");
        return;
    }
    const nlohmann::json reply = GameApi(req.path, body);
    // Null from GameApi means an unknown path, and here the HTTP status and the envelope both say
    // 404.
    if (reply.is_null()) {
        res.status = 404;
        res.set_content(Envelope(404, "no such route", nullptr), "application/json");
        return;
    }
    res.set_content(reply.dump(), "application/json");
}

nlohmann::json GameApiServer::GameApi(const std::string& path, const nlohmann::json& body) {
    auto ok = [](const nlohmann::json& data) { return nlohmann::json::parse(Envelope(0, "success", data)); };
    const nlohmann::json login = {{"account_id", "acc-1001"},
                                  {"userId", "u-1001"},
                                  {"token", kLoginToken},
                                  {"bind", false},
                                  {"expire", 7200.0},
                                  {"is_adult", true},
                                  {"is_real_name_verified", false},
                                  {"verified", ""},
                                  {"phone", ""},
                                  {"sid", kSessionId}};
    if (path == "/api/game/v1/heartbeat/getinterval") return ok({{"interval", "60"}});
    if (path == "/api/game/v1/account/create" || path == "/api/game/v1/token/validate") {
        std::lock_guard<std::mutex> lock(mutex_);
        // Registers the token handed out in the reply, so the client's next requests pass Check
        // when they carry it. Validation returns this same login, whichever accepted token was
        // sent.
        tokens_.insert(kLoginToken);
        return ok(login);
    }
    if (path == "/api/game/v1/account/bindLoginOpenId") return ok("bound");
    if (path == "/api/sdk/v1/event") {
        std::string trackId = Text(body, "user_id");
        // A client that already has an id gets it back; otherwise the counter is raised first and
        // then used, so a count of 4 gives "trk-5".
        if (trackId.empty()) {
            std::lock_guard<std::mutex> lock(mutex_);
            trackId = "trk-" + std::to_string(++trackIds_);
        }
        return ok({{"user_id", trackId}});
    }
    if (path == "/api/game/v1/thirdparty/tarnwick/getopenid") return ok(nlohmann::json::object());
    if (path == "/api/game/v1/thirdparty/tarnwick/task_complete")
        return ok({{"coin", "10"}, {"total_coin", "110"}});
    if (path == "/api/game/v1/thirdparty/tarnwick/getgold") return ok({{"total_coin", "100"}});
    return nullptr;
}

nlohmann::json GameApiServer::Cloud(const std::string& operation, const std::string& token,
                                    const nlohmann::json& body) {
    // Held for the whole operation, because the references and iterators below point into the
    // shared store.
    std::lock_guard<std::mutex> lock(mutex_);
    const auto owner = cloudUsers_.find(token);
    // The token must be granted to exactly the id in the body. This comes before the operation is
    // looked at, so even an unknown operation is refused as not owned.
    if (token.empty() || owner == cloudUsers_.end() || !body.contains("id") || !body["id"].is_string() ||
        owner->second != body["id"].get<std::string>())
        return CloudReply(kCloudNotOwner, "the token does not belong to the id");
    // The line breaks keep neighbouring parts apart: app "ab" with namespace "c" would otherwise
    // share a key with "a" and "bc".
    const std::string space = Text(body, "app_id") + "\n" + Text(body, "namespace");
    auto& paths = store_[space + "\n" + Text(body, "id")];
    const std::string path = Text(body, "path");
    const auto value = body.find("value");
    // Presence decides, not content: an explicit null is stored as a value, and only a missing
    // member deletes.
    if (operation == "save") {
        // A save without a value deletes.
        if (value == body.end())
            paths.erase(path);
        else
            paths[path] = *value;
        return CloudReply(0, "saved");
    }
    if (operation == "push") {
        if (value == body.end()) return CloudReply(400, "push without value");
        nlohmann::json& list = paths[path];
        // A new path starts as null and becomes an empty list; a stored value that is not a list
        // is discarded in the same way.
        if (!list.is_array()) list = nlohmann::json::array();
        list.push_back(*value);
        return CloudReply(0, "pushed");
    }
    if (operation == "retrieve") {
        auto it = paths.find(path);
        if (it == paths.end()) return CloudReply(505, "key not found");
        return CloudReply(0, it->second);
    }
    if (operation == "query_namespace") {
        // Every user's value under the path in this namespace, sorted by a member.
        std::vector<nlohmann::json> found;
        for (const auto& [key, held] : store_) {
            // The closing line break makes the match end with the namespace, so "cup" does not
            // pick up "cup2".
            if (key.rfind(space + "\n", 0) != 0) continue;
            for (const auto& [name, stored] : held)
                if (path.empty() || name == path) found.push_back(stored);
        }
        const std::string orderBy = Text(body, "order_by");
        const bool desc = body.value("desc", false);
        auto rank = [&](const nlohmann::json& v) {
            // Values that are not objects, or lack a numeric member of that name, rank as 0:
            // descending, 5, unranked and -1 come out in that order.
            return v.is_object() && v.contains(orderBy) && v[orderBy].is_number() ? v[orderBy].get<double>()
                                                                                  : 0.0;
        };
        // A stable sort keeps values of equal rank in the order they were collected, so pages do
        // not shift between identical queries.
        std::stable_sort(found.begin(), found.end(), [&](const nlohmann::json& a, const nlohmann::json& b) {
            return desc ? rank(a) > rank(b) : rank(a) < rank(b);
        });
        // Clamped to the range of the results: a negative start becomes 0 and one past the end
        // gives an empty page. With five values, start 3 and limit 10 return the last two.
        const size_t start = std::min<size_t>(found.size(), std::max(0, body.value("start_at", 0)));
        // A missing, zero or negative limit returns an empty list, not everything.
        const size_t limit = static_cast<size_t>(std::max(0, body.value("limit", 0)));
        nlohmann::json list = nlohmann::json::array();
        for (size_t i = start; i < found.size() && list.size() < limit; ++i)
            list.push_back(found[i]);
        return CloudReply(0, list);
    }
    return CloudReply(404, "no such operation");
}

}  // namespace testsupport
