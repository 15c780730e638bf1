#pragma once
// Web-request helpers of the cross-promotion client: request headers from a text map, in the map's order.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/http_client.h"
#include "engine/services/http_request.h"

class ExtensionMethod {
public:
    ExtensionMethod() = delete;

    // Ordered pairs; a std::map gives them sorted by key.
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // Sets each header on the request (replacing one of the same name), in order.
    static void SetRequestHeader(engine::HttpRequest& request, const Headers& headers);
    static void SetRequestHeader(engine::HttpRequest& request,
                                 const std::map<std::string, std::string>& headers);
    // SetRequestHeader, then sends; no header of its own, no failure of its own.
    static std::shared_ptr<engine::HttpOperation> SendWebRequest(engine::HttpClient& client,
                                                                 engine::HttpRequest request,
                                                                 const Headers& headers,
                                                                 engine::HttpClient::Callback done = {});
};
