#include "engine/services/http_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "engine/services/web_url.h"

namespace engine {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kErrorBodyLimit = 64 * 1024;

CURLM* Multi(void* m) {
    return static_cast<CURLM*>(m);
}

bool SameNameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// RFC 9110 token characters.
bool IsHeaderName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || std::strchr("()<>@,;:\\\"/[]?={}", c)) return false;
    }
    return true;
}

bool IsHeaderValue(std::string_view value) {
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool WriteFully(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

long Milliseconds(double seconds, double fallback) {
    // An infinite or huge time-out would overflow the conversion; a day is as good as never.
    constexpr double kLongest = 24 * 60 * 60;
    if (!(seconds > 0)) seconds = fallback;
    // libcurl reads 0 as no time-out at all.
    return std::max(1L, static_cast<long>(std::min(seconds, kLongest) * 1000 + 0.5));
}

// The statuses a browser follows; any other answer, with a Location or not, is the reply.
bool IsFollowedRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

struct HttpClient::Transfer {
    std::shared_ptr<HttpOperation> op;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    // The caller's headers go to the origin of the first address only; other origins get the
    // anonymous set, so a redirect cannot hand a token or key to another server.
    curl_slist* headers = nullptr;
    curl_slist* anonymous = nullptr;
    std::string origin;
    bool inMulti = false;
    // The hop under way: redirects may change the address, the method and whether the body goes.
    std::string url;
    std::string method;
    bool sendBody = false;
    std::string body;
    int redirects = 0;
    int maxRedirects = 0;
    long connectTimeoutMs = 0;
    // One time-out for the whole chain of redirects.
    long timeoutMs = 0;
    Clock::time_point deadline;
    std::string response;
    // Bytes of the reply taken so far, in memory or in the file.
    size_t taken = 0;
    size_t maxBytes = 0;
    bool tooLarge = false;
    // libcurl reports a connection closed inside the header block as a complete reply with an
    // empty body, which would rename an empty file over a good download.
    bool headersEnded = false;
    fs::path temp;
    int fd = -1;
    int64_t frame = 0;
    bool finished = false;
    CURLcode result = CURLE_OK;
    std::string refused;
    // A redirect that was not followed: the transfer ends with this error.
    std::string failure;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (inMulti) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
        curl_slist_free_all(anonymous);
        if (fd >= 0) ::close(fd);
        if (!temp.empty()) ::unlink(temp.c_str());
    }

    static size_t OnData(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        // A reply sent without a length is only found too long as it comes.
        if (bytes > t->maxBytes - t->taken) {
            t->tooLarge = true;
            return 0;
        }
        t->taken += bytes;
        if (t->fd >= 0) return WriteFully(t->fd, data, bytes) ? bytes : 0;
        t->response.append(data, bytes);
        return bytes;
    }

    // Each header block starts with its status line and ends with an empty line (100 Continue and
    // redirects bring blocks of their own).
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::string_view line(data, size * count);
        if (line.rfind("HTTP/", 0) == 0)
            t->headersEnded = false;
        else if (line == "\r\n" || line == "\n")
            t->headersEnded = true;
        return size * count;
    }

    // What a redirect sent along with it is not the reply.
    bool DiscardReceived() {
        response.clear();
        taken = 0;
        if (fd < 0) return true;
        return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0;
    }

    void ReadProgress() {
        if (!easy) return;
        curl_off_t received = 0, expected = -1;
        curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
        op->received_ = received;
        op->expected_ = expected;
        if (expected > 0) op->SetProgress(static_cast<float>(static_cast<double>(received) / expected));
    }
};

HttpClient::HttpClient(Engine& engine) : engine_(engine) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    if (!multi_) LOG_ERROR("http") << "libcurl could not start: every request will fail";
    pollToken_ = engine_.AddPhaseHandler(
        Phase::Input, [this] { Poll(); }, PhaseOrder::kHttpPoll);
}

HttpClient::~HttpClient() {
    engine_.RemovePhaseHandler(pollToken_);
    CancelAll();
    if (multi_) curl_multi_cleanup(Multi(multi_));
}

std::shared_ptr<HttpOperation> HttpClient::Get(std::string url, HttpHeaders headers, Callback done) {
    return Send(HttpRequest::Get(std::move(url), std::move(headers)), std::move(done));
}

std::shared_ptr<HttpOperation> HttpClient::Post(std::string url, std::string body, HttpHeaders headers,
                                                Callback done) {
    return Send(HttpRequest::Post(std::move(url), std::move(body), std::move(headers)), std::move(done));
}

std::shared_ptr<HttpOperation> HttpClient::Send(HttpRequest request, Callback done) {
    auto op = std::make_shared<HttpOperation>();
    op->method_ = request.method;
    op->url_ = request.url;
    op->downloadTo_ = request.downloadTo;
    if (done) {
        // The event lives inside the operation, so the raw pointer is alive whenever it runs.
        HttpOperation* raw = op.get();
        op->completed.Subscribe([raw, done = std::move(done)] { done(*raw); });
    }
    auto t = std::make_unique<Transfer>();
    t->op = op;
    t->multi = Multi(multi_);
    t->frame = engine_.time().frameCount();
    t->refused = Prepare(*t, request);
    if (t->refused.empty()) {
        if (curl_multi_add_handle(t->multi, t->easy) == CURLM_OK)
            t->inMulti = true;
        else
            t->refused = "libcurl did not take the request";
    }
    if (!t->refused.empty()) t->finished = true;
    LOG_DEBUG("http") << op->method_ << " " << RedactUrl(op->url_);
    transfers_.push_back(std::move(t));
    return op;
}

std::string HttpClient::Prepare(Transfer& t, const HttpRequest& r) {
    if (!multi_) return "libcurl is not available";
    if (r.method != "GET" && r.method != "POST") return "method '" + r.method + "' is not GET or POST";
    if (!IsWebUrl(r.url)) return r.url.empty() ? "no address" : "only http and https addresses are sent";
    for (const auto& [name, value] : r.headers) {
        if (!IsHeaderName(name)) return "the header name '" + name + "' is not a valid name";
        if (!IsHeaderValue(value)) return "the value of the header '" + name + "' holds a line break or NUL";
    }

    bool given[3] = {};
    const char* const defaults[3] = {"Accept", "Expect", "Content-Type"};
    for (const auto& [name, value] : r.headers) {
        for (int i = 0; i < 3; ++i)
            given[i] = given[i] || SameNameNoCase(name, defaults[i]);
        // "Name;" is libcurl's form for a header with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        t.headers = curl_slist_append(t.headers, line.c_str());
    }
    // "Name:" removes what libcurl would add by itself.
    for (int i = 0; i < 3; ++i) {
        const std::string removed = std::string(defaults[i]) + ":";
        if (!given[i]) t.headers = curl_slist_append(t.headers, removed.c_str());
        t.anonymous = curl_slist_append(t.anonymous, removed.c_str());
    }
    t.origin = WebOrigin(r.url);

    if (!r.downloadTo.empty()) {
        if (r.downloadTo.filename().empty()) return "the download has no file name";
        if (r.downloadTo.has_parent_path() && !Files::CreateFolder(r.downloadTo.parent_path()))
            return "no folder for the download";
        Files::RemoveStaleTemporaries(r.downloadTo.parent_path());
        t.temp = Files::TemporaryFor(r.downloadTo, ".part-");
        t.fd = ::open(t.temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (t.fd < 0) {
            std::string why = std::string("cannot create the download file: ") + std::strerror(errno);
            t.temp.clear();
            return why;
        }
    }

    t.url = r.url;
    t.method = r.method;
    t.sendBody = r.method == "POST" || !r.body.empty();
    if (t.sendBody) t.body = r.body;
    t.maxRedirects = std::max(0, r.maxRedirects);
    t.maxBytes = r.maxBytes;
    t.connectTimeoutMs = Milliseconds(r.connectTimeoutSeconds, HttpRequest::kDefaultConnectTimeout);
    t.timeoutMs = Milliseconds(r.timeoutSeconds, HttpRequest::kDefaultTimeout);
    t.deadline = Clock::now() + std::chrono::milliseconds(t.timeoutMs);
    return Aim(t);
}

// A fresh handle per hop, so nothing of the last hop's method or body lingers; the multi handle
// keeps the connections for reuse.
std::string HttpClient::Aim(Transfer& t) {
    long left = t.timeoutMs;
    if (t.redirects > 0) {
        left = static_cast<long>(
            std::chrono::ceil<std::chrono::milliseconds>(t.deadline - Clock::now()).count());
        if (left <= 0) return "timed out while following redirects";
    }
    t.easy = curl_easy_init();
    if (!t.easy) return "libcurl could not make a request";
    t.error[0] = '\0';
    t.headersEnded = false;
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    // A length announced past the limit is refused before any of the body comes.
    if (t.maxBytes < static_cast<size_t>(std::numeric_limits<curl_off_t>::max()))
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, where the headers can be kept to their origin.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, left);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    const bool home = t.redirects == 0 || (!t.origin.empty() && WebOrigin(t.url) == t.origin);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, home ? t.headers : t.anonymous);
    if (t.sendBody) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.body.data());
        // A GET may carry a body; libcurl would make it a POST.
        if (t.method == "GET") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "GET");
    }
    return {};
}

// Called when a hop has ended; true when the transfer goes on to the redirect's address.
bool HttpClient::FollowRedirect(Transfer& t) {
    if (t.result != CURLE_OK) return false;
    if (!t.headersEnded) {
        t.failure = "the reply ended inside its headers";
        return false;
    }
    long status = 0;
    char* location = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
    if (!IsFollowedRedirect(status) || !location) return false;
    const std::string next = location;
    if (!t.DiscardReceived()) {
        t.failure = std::string("cannot reset the download file: ") + std::strerror(errno);
        return false;
    }
    if (t.redirects >= t.maxRedirects) {
        t.failure = "Maximum (" + std::to_string(t.maxRedirects) + ") redirects followed";
        return false;
    }
    if (!IsWebUrl(next)) {
        t.failure = "a redirect to an address that is not http or https is not followed";
        return false;
    }
    // As browsers do: 303 asks for a GET, and 301 and 302 turn a POST into one; 307 and 308 keep both.
    if (status == 303 || ((status == 301 || status == 302) && t.method == "POST")) {
        t.method = "GET";
        t.sendBody = false;
        t.body.clear();
    }
    ++t.redirects;
    t.url = next;
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
    LOG_DEBUG("http") << RedactUrl(t.op->url_) << " redirected (" << status << ") to " << RedactUrl(next);
    std::string why = Aim(t);
    if (why.empty() && curl_multi_add_handle(t.multi, t.easy) != CURLM_OK)
        why = "libcurl did not take the redirect";
    if (!why.empty()) {
        t.failure = std::move(why);
        return false;
    }
    t.inMulti = true;
    return true;
}

void HttpClient::Perform() {
    if (!multi_) return;
    int running = 0;
    curl_multi_perform(Multi(multi_), &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        if (!t) continue;
        t->result = msg->data.result;
        curl_multi_remove_handle(Multi(multi_), t->easy);
        t->inMulti = false;
        if (!FollowRedirect(*t)) t->finished = true;
    }
}

void HttpClient::Poll() {
    if (transfers_.empty()) return;
    Perform();
    // Completions wait for a frame after the one that sent them, so no caller is called back from
    // inside its own Send.
    const int64_t frame = engine_.time().frameCount();
    std::vector<std::unique_ptr<Transfer>> ready;
    for (auto& t : transfers_) {
        if (t->finished && t->frame < frame)
            ready.push_back(std::move(t));
        else if (t->inMulti)
            t->ReadProgress();
    }
    if (ready.empty()) return;
    std::erase(transfers_, nullptr);
    for (auto& t : ready) {
        // A callback earlier in this batch may have cancelled it.
        if (t->op->isDone()) continue;
        std::string error = Finish(*t);
        std::shared_ptr<HttpOperation> op = t->op;
        t.reset();
        try {
            if (error.empty())
                op->Complete();
            else
                op->Fail(std::move(error));
        } catch (const std::exception& e) {
            LOG_ERROR("http") << "a completion handler of " << RedactUrl(op->url()) << " threw: " << e.what();
        } catch (...) {
            LOG_ERROR("http") << "a completion handler of " << RedactUrl(op->url()) << " threw";
        }
    }
}

std::string HttpClient::Finish(Transfer& t) {
    HttpOperation& op = *t.op;
    if (!t.refused.empty()) {
        LOG_WARN("http") << op.method_ << " " << RedactUrl(op.url_) << " refused: " << t.refused;
        return t.refused;
    }
    long status = 0;
    // A head cut off is no answer, whatever status line it began with.
    if (t.easy && t.headersEnded) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    op.status_ = static_cast<int>(status);
    t.ReadProgress();

    std::string error;
    if (t.tooLarge || t.result == CURLE_FILESIZE_EXCEEDED)
        error = "the reply is longer than the limit of " + std::to_string(t.maxBytes) + " bytes";
    else if (!t.failure.empty())
        error = t.failure;
    else if (t.result != CURLE_OK)
        error = t.error[0] ? t.error : curl_easy_strerror(t.result);
    else if (status >= 400)
        error = "HTTP status " + std::to_string(status);

    if (t.fd >= 0) {
        if (error.empty()) {
            bool ok = ::fsync(t.fd) == 0;
            ok = ::close(t.fd) == 0 && ok;
            t.fd = -1;
            if (ok && ::rename(t.temp.c_str(), op.downloadTo_.c_str()) == 0) {
                t.temp.clear();
                Files::SyncFolder(op.downloadTo_.parent_path());
            } else {
                error = std::string("cannot move the download into place: ") + std::strerror(errno);
            }
        } else if (status >= 400) {
            std::string head(kErrorBodyLimit, '\0');
            ssize_t n = ::pread(t.fd, head.data(), head.size(), 0);
            head.resize(n > 0 ? static_cast<size_t>(n) : 0);
            op.body_ = std::move(head);
        }
    } else if (error.empty() || status >= 400) {
        op.body_ = std::move(t.response);
    }
    if (!error.empty()) LOG_INFO("http") << op.method_ << " " << RedactUrl(op.url_) << " failed: " << error;
    return error;
}

void HttpClient::Abandon(HttpOperation& op) {
    op.cancelled_ = true;
    op.completed.Clear();
    op.Fail("cancelled");
}

void HttpClient::Cancel(const std::shared_ptr<HttpOperation>& operation) {
    if (!operation || operation->isDone()) return;
    auto it = std::find_if(transfers_.begin(), transfers_.end(),
                           [&](const std::unique_ptr<Transfer>& t) { return t->op == operation; });
    if (it != transfers_.end()) transfers_.erase(it);
    LOG_DEBUG("http") << "cancelled " << operation->method() << " " << RedactUrl(operation->url());
    Abandon(*operation);
}

void HttpClient::CancelAll() {
    auto all = std::move(transfers_);
    transfers_.clear();
    for (auto& t : all) {
        std::shared_ptr<HttpOperation> op = t->op;
        t.reset();
        if (!op->isDone()) Abandon(*op);
    }
}

bool HttpClient::WaitForAnswers(int timeoutMs, const std::function<size_t()>& keptBack) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        Perform();
        const auto out = static_cast<size_t>(
            std::count_if(transfers_.begin(), transfers_.end(), [](const auto& t) { return !t->finished; }));
        if (out == 0) return true;
        if (keptBack && out <= keptBack()) {
            // What a peer holds ends in real time (its time-out, a release): the sockets get the short
            // wait a frame of a real run would give them, so the time-out still comes.
            if (multi_) curl_multi_poll(Multi(multi_), nullptr, 0, 10, nullptr);
            Perform();
            return true;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        if (!multi_ || left <= 0) return false;
        curl_multi_poll(Multi(multi_), nullptr, 0, static_cast<int>(std::min<int64_t>(left, 100)), nullptr);
    }
}

void HttpClient::WaitForActivity(int timeoutMs) {
    if (!multi_ || transfers_.empty()) return;
    for (const auto& t : transfers_)
        if (t->finished) return;
    curl_multi_poll(Multi(multi_), nullptr, 0, timeoutMs, nullptr);
}

}  // namespace engine
