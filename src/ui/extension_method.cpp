/*
 * Merges headers into a web request by name, ignoring case, and hands the request to the client.
 * Both SetRequestHeader overloads go through the same Set helper.
 */
#include "ui/extension_method.h"

#include <algorithm>

#include "engine/services/http_operation.h"

namespace {

// The size check comes first because std::equal reads as many characters from b as a has.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Replacing keeps the header's position and its first spelling: setting "content-type" over
// "Content-Type" changes only the value. When a list repeats a name, the last value wins.
void Set(engine::HttpRequest& request, const std::string& key, const std::string& value) {
    auto& h = request.headers;
    auto it = std::find_if(h.begin(), h.end(), [&](const auto& p) { return SameName(p.first, key); });
    if (it != h.end())
        it->second = value;
    else
        h.emplace_back(key, value);
}

}  // namespace

void ExtensionMethod::SetRequestHeader(engine::HttpRequest& request, const Headers& headers) {
    for (const auto& [k, v] : headers)
        Set(request, k, v);
}

void ExtensionMethod::SetRequestHeader(engine::HttpRequest& request,
                                       const std::map<std::string, std::string>& headers) {
    for (const auto& [k, v] : headers)
        Set(request, k, v);
}

std::shared_ptr<engine::HttpOperation> ExtensionMethod::SendWebRequest(engine::HttpClient& client,
                                                                       engine::HttpRequest request,
                                                                       const Headers& headers,
                                                                       engine::HttpClient::Callback done) {
    // Headers must be set before the request is moved into Send. The request came by value, so a
    // copy the caller kept stays unchanged.
    SetRequestHeader(request, headers);
    return client.Send(std::move(request), std::move(done));
}
