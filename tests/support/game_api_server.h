#pragma once
// The publisher's game API and cloud object store on loopback (127.0.0.1, a free port, stopped with
// the object), answering as the SDK expects: the {code, msg, data} envelope under "/api/game/v1/"
// and "/api/sdk/v1/event", and the cloud store's {code, msg} under "/api/velmstore/v2/" with 505
// for a key it does not hold. Tests may script the answer of any path or hold it for time-outs.
// Nothing asks for a Content-Type: the heartbeat-interval request comes without any header.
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
    // Every later request to the path waits until Release or Stop, then gets no useful answer.
    void Hold(const std::string& path);
    void Release() { server_.Release(); }
    int holding() const { return server_.holding(); }

    std::vector<LoopbackServer::Request> requests() const { return server_.requests(); }

    static std::string Envelope(int code, const std::string& msg, const nlohmann::json& data);

private:
    struct Scripted {
        int status;
        std::string body;
        std::string contentType;
    };

    void Answer(const httplib::Request& req, httplib::Response& res);
    nlohmann::json GameApi(const std::string& path, const nlohmann::json& body);
    nlohmann::json Cloud(const std::string& operation, const nlohmann::json& body);

    LoopbackServer server_;
    mutable std::mutex mutex_;
    std::map<std::string, Scripted> scripted_;
    std::set<std::string> held_;
    // The cloud store: (app id, namespace, user id) to path to value.
    std::map<std::string, std::map<std::string, nlohmann::json>> store_;
};

}  // namespace testsupport
