#pragma once
// A cross-promotion server on the loopback server: the five protocol addresses under /api/sdk/v5/
// and media files under /media/. adList answers each site from a script of replies taken in order
// (the last one stays), appLaunch lists the sites it is given or follows a script of its own, the
// reports answer code 0. Media
// files are served whole, held until released, or cut off halfway with the connection dropped,
// or half sent and then held open.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/loopback_server.h"

namespace testsupport {

class CrossPromoServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        // Held until the test releases the server or it stops: a time-out for the client.
        bool hold = false;
    };
    // Held: served whole once the test releases the server. Trickled: half sent at once, the rest
    // never; the connection stays open until the test releases the server.
    enum class Media { Whole, HalfSent, Held, Trickled };

    CrossPromoServer();
    bool Start();
    void Stop();

    // "http://127.0.0.1:<port>", for ServiceSettings::crossPromoApi.
    std::string BaseUrl() const { return server_.Url(""); }
    std::string MediaUrl(const std::string& name) const { return server_.Url("/media/" + name); }

    // {"code": code, "msg": msg, "data": data} as a 200 reply.
    static Reply Envelope(int code, const nlohmann::ordered_json& data, const std::string& msg = "ok");
    static Reply Ad(const nlohmann::ordered_json& record) { return Envelope(0, record); }
    // The replies of one site's adList requests, in order; before any, {"code": 0, "data": null}.
    void ScriptAdList(const std::string& site, std::vector<Reply> replies);
    void SetSites(std::vector<std::string> sites);
    // The replies of the appLaunch requests, in order (the last one stays); before any, the sites.
    void ScriptAppLaunch(std::vector<Reply> replies);

    void AddMedia(const std::string& name, std::string bytes, Media mode = Media::Whole);

    // The requests to one path ("/api/sdk/v5/adList", "/media/a.mp4"), in order.
    std::vector<LoopbackServer::Request> RequestsTo(const std::string& path) const;
    std::vector<LoopbackServer::Request> requests() const { return server_.requests(); }
    void Release() { server_.Release(); }
    LoopbackServer& loopback() { return server_; }

private:
    struct MediaFile {
        std::string bytes;
        Media mode;
    };

    LoopbackServer server_;
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<Reply>> adList_;
    std::map<std::string, size_t> adListServed_;
    std::map<std::string, MediaFile> media_;
    std::vector<std::string> sites_;
    std::vector<Reply> appLaunch_;
    size_t appLaunchServed_ = 0;
};

}  // namespace testsupport
