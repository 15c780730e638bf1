#pragma once
// Checks and log forms of web addresses. Addresses often come from servers, so only plain http and
// https ever reach the network or the system's URL handler.
#include <string>
#include <string_view>

namespace engine {

// "http://..." or "https://..." (any case) with something after the scheme and no spaces or control
// characters anywhere.
bool IsWebUrl(std::string_view url);

// The address without its user part, query and fragment, for log lines: those are where secrets
// travel when a caller puts them in a URL.
std::string RedactUrl(std::string_view url);

// "scheme://host:port" in lower case with the default port filled in, for telling whether two
// addresses reach the same server; empty when the address is not a readable web address.
std::string WebOrigin(std::string_view url);

// A plain http address whose host is not this machine (localhost, 127.0.0.0/8, [::1]): whatever is
// sent to it can be read on the way. False for https and for what is not a readable web address.
bool IsPlainHttpOffMachine(std::string_view url);

}  // namespace engine
