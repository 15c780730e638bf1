#pragma once
// The publisher's game API and cloud object store on loopback (127.0.0.1, a free port, stopped with
// the object), answering as the SDK expects: the {code, msg, data} envelope under "/api/game/v1/"
// and "/api/sdk/v1/event", and the cloud store's {code, msg} under "/api/velmstore/v2/" with 505
// for a key it does not hold. Tests may script the answer of any path or hold it for time-outs.
// Nothing asks for a Content-Type: the heartbeat-interval request comes without any header.
// A tracking report without a tracking id is given a new one ("trk-1", "trk-2", ...).
//
// Once told the app with ExpectApp, the server checks as the real one does: the signed routes
// (account/create, token/validate, account/bindLoginOpenId) must carry that app and the "sign" it
// recomputes, and a call that carries a "token" header must carry a token the server handed out
// (or was told to accept); binding needs one, and a token login must name one.
//
// The cloud store keeps values per app id, namespace, user id and path, and answers a request only
// when its "token" header belongs to the body's "id" (GrantCloudUser); anything else gets
// kCloudNotOwner, as the real store must refuse what a client could ask for any id.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/loopback_server.h"

namespace testsupport {

class GameApiServer {
public:
    // What the login routes hand out; a test looks for it in the log.
    static constexpr const char* kLoginToken = "tok-3f9a1c";
    static constexpr const char* kSessionId = "sid-77e2";
    // The envelope codes of the refusals.
    static constexpr int kBadSign = 1001;
    static constexpr int kBadToken = 4010;
    static constexpr int kCloudNotOwner = 401;

    GameApiServer();
    ~GameApiServer();
    GameApiServer(const GameApiServer&) = delete;
    GameApiServer& operator=(const GameApiServer&) = delete;

    bool Start();
    void Stop();

    // The base address of both services (ServiceSettings::gameApi and cloudApi in tests).
    std::string Base() const { return server_.Url(""); }
    std::string Url(const std::string& path) const { return server_.Url(path); }

    // Every later request to the path, whatever its method, gets this answer.
    void Script(const std::string& path, int status, std::string body,
                std::string contentType = "application/json");
    // Back to the server's own answer.
    void Unscript(const std::string& path);
    // Every later request to the path waits until Release or Stop, then gets no useful answer.
    void Hold(const std::string& path);
    void Release() { server_.Release(); }
    int holding() const { return server_.holding(); }

    std::vector<LoopbackServer::Request> requests() const { return server_.requests(); }
    // The requests to one path, in order.
    std::vector<LoopbackServer::Request> requests(const std::string& path) const;

    // Turns the checks on for this app and its key.
    void ExpectApp(std::string appId, std::string appKey);
    // A token handed out elsewhere (the native side's) that the checks take as valid.
    void AcceptToken(std::string token);
    // The cloud store takes the token as the user's.
    void GrantCloudUser(std::string token, std::string userId);

    // The signature rule as the server applies it: the text forms of every member but "sign" in
    // ordinal order of the names (nulls and booleans left out, texts unquoted, nothing between
    // them), then the app key; lower-case hex SHA-1.
    static std::string Sign(const nlohmann::json& body, const std::string& appKey);

    static std::string Envelope(int code, const std::string& msg, const nlohmann::json& data);

private:
    struct Scripted {
        int status;
        std::string body;
        std::string contentType;
    };

    void Answer(const httplib::Request& req, httplib::Response& res);
    nlohmann::json GameApi(const std::string& path, const nlohmann::json& body);
    // The refusal of a request that fails the checks; null when it passes them.
    nlohmann::json Check(const httplib::Request& req, const nlohmann::json& body);
    nlohmann::json Cloud(const std::string& operation, const std::string& token, const nlohmann::json& body);

    LoopbackServer server_;
    mutable std::mutex mutex_;
    std::map<std::string, Scripted> scripted_;
    std::set<std::string> held_;
    // The cloud store: (app id, namespace, user id) to path to value.
    std::map<std::string, std::map<std::string, nlohmann::json>> store_;
    std::string appId_;
    std::string appKey_;
    std::set<std::string> tokens_;
    // Cloud token to the user id it belongs to.
    std::map<std::string, std::string> cloudUsers_;
    int trackIds_ = 0;
};

}  // namespace testsupport
