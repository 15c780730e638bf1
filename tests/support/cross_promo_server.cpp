/*
 * Answers a cross-promotion client from replies and files that the test sets up, through handlers
 * registered once at construction. Test calls and request handlers share the scripts, counters and
 * media under one mutex. A handler picks or copies its answer under the lock, then releases the
 * lock before it waits or sends, so a held request does not block other requests or a new script.
 */
#include "support/cross_promo_server.h"

#include <httplib.h>

#include <algorithm>

namespace testsupport {

namespace {

constexpr const char* kJson = "application/json";

}  // namespace

CrossPromoServer::CrossPromoServer() {
    server_.Post("/api/sdk/v5/adList", [this](const httplib::Request& req, httplib::Response& res) {
        // Parsing without exceptions turns a malformed body into a discarded value, which fails
        // is_object, so the site stays empty and the request is looked up like one for an unnamed
        // site.
        const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
        std::string site;
        if (body.is_object() && body.contains("site") && body["site"].is_string()) site = body["site"];
        Reply reply = Envelope(0, nullptr);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = adList_.find(site);
            if (it != adList_.end() && !it->second.empty()) {
                size_t& served = adListServed_[site];
                // The index stops at the last reply: with two replies scripted, requests one, two
                // and three get entries 0, 1 and 1.
                reply = it->second[std::min(served, it->second.size() - 1)];
                ++served;
            }
        }
        // The wait comes after the lock's scope. If it returns false, the handler leaves without
        // setting a status or body.
        if (reply.hold && !server_.WaitForRelease()) return;
        res.status = reply.status;
        res.set_content(reply.body, kJson);
    });
    server_.Post("/api/sdk/v5/appLaunch", [this](const httplib::Request&, httplib::Response& res) {
        // Starts as an array so that an empty site list is sent as [] and not as null.
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        Reply reply;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const std::string& site : sites_)
                data.push_back({{"site", site}});
            if (appLaunch_.empty())
                reply = Envelope(0, data);
            else
                reply = appLaunch_[std::min(appLaunchServed_++, appLaunch_.size() - 1)];
        }
        if (reply.hold && !server_.WaitForRelease()) return;
        res.status = reply.status;
        res.set_content(reply.body, kJson);
    });
    for (const char* report : {"/api/sdk/v5/display", "/api/sdk/v5/click", "/api/sdk/v5/feedback"})
        server_.Reply("POST", report, 200, Envelope(0, nullptr).body, kJson);
    // The pattern captures everything after /media/, slashes included, and that text must equal
    // the name given to AddMedia.
    server_.Get("/media/(.+)", [this](const httplib::Request& req, httplib::Response& res) {
        MediaFile file;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = media_.find(req.matches[1]);
            if (it == media_.end()) {
                res.status = 404;
                return;
            }
            // A copy, so adding the same name again while this request waits or sends does not
            // change its bytes.
            file = it->second;
        }
        // After the release a held file continues down to the whole-file branch below.
        if (file.mode == Media::Held && !server_.WaitForRelease()) return;
        if (file.mode == Media::Trickled) {
            // The full size is declared as the content length, but the first call writes only
            // half: 500 bytes of 1000. The next call comes with offset 500, waits for the release
            // and returns false, which ends the transfer short.
            res.set_content_provider(
                file.bytes.size(), "application/octet-stream",
                [this, bytes = file.bytes](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset > 0) {
                        server_.WaitForRelease();
                        return false;
                    }
                    return sink.write(bytes.data(), bytes.size() / 2);
                });
            return;
        }
        if (file.mode != Media::HalfSent) {
            res.set_content(file.bytes, "application/octet-stream");
            return;
        }
        // Promises the whole file, sends half of it and drops the connection.
        res.set_content_provider(file.bytes.size(), "application/octet-stream",
                                 [bytes = file.bytes](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset > 0) return false;
                                     return sink.write(bytes.data(), bytes.size() / 2);
                                 });
    });
}

bool CrossPromoServer::Start() {
    return server_.Start();
}

void CrossPromoServer::Stop() {
    server_.Stop();
}

CrossPromoServer::Reply CrossPromoServer::Envelope(int code, const nlohmann::ordered_json& data,
                                                   const std::string& msg) {
    nlohmann::ordered_json body = {{"code", code}, {"msg", msg}, {"data", data}};
    // The HTTP status is 200 whatever the code, so a refusal by the protocol shows only in the
    // body. For an HTTP error, script a Reply with its own status.
    return Reply{200, body.dump(), false};
}

void CrossPromoServer::ScriptAdList(const std::string& site, std::vector<Reply> replies) {
    std::lock_guard<std::mutex> lock(mutex_);
    adList_[site] = std::move(replies);
    // Restarts the count, so a new script begins with its first reply even when the site has been
    // served before.
    adListServed_[site] = 0;
}

void CrossPromoServer::SetSites(std::vector<std::string> sites) {
    std::lock_guard<std::mutex> lock(mutex_);
    sites_ = std::move(sites);
}

void CrossPromoServer::ScriptAppLaunch(std::vector<Reply> replies) {
    std::lock_guard<std::mutex> lock(mutex_);
    appLaunch_ = std::move(replies);
    appLaunchServed_ = 0;
}

void CrossPromoServer::AddMedia(const std::string& name, std::string bytes, Media mode) {
    std::lock_guard<std::mutex> lock(mutex_);
    media_[name] = MediaFile{std::move(bytes), mode};
}

std::vector<LoopbackServer::Request> CrossPromoServer::RequestsTo(const std::string& path) const {
    std::vector<LoopbackServer::Request> out;
    for (auto& r : server_.requests())
        if (r.path == path) out.push_back(r);
    return out;
}

}  // namespace testsupport
