/*
 * Sends one blocking HTTP request and returns its status and body, leaving it to the caller to
 * judge the status. HttpError means that no answer came, that it was over the size limit or that
 * the method is not one handled here. The HTTP library stays behind Impl, out of the header's
 * users' sight.
 */
#include "Net/Transport/HttpClient.h"

#include <httplib.h>

namespace Tessaron::Net {

struct HttpClient::Impl {
    httplib::Client client;
    Impl(const std::string& host, int port) : client(host, port) {}
};

HttpClient::HttpClient(std::string host, int port, double timeoutSeconds) : impl_(std::make_unique<Impl>(host, port)) {
    const auto whole = static_cast<time_t>(timeoutSeconds);
    // The fraction becomes microseconds: 2.5 gives 2 and 500000. The limit holds for connecting,
    // reading and writing separately, so a whole call may take longer than timeoutSeconds.
    const auto micro = static_cast<time_t>((timeoutSeconds - static_cast<double>(whole)) * 1e6);
    impl_->client.set_connection_timeout(whole, micro);
    impl_->client.set_read_timeout(whole, micro);
    impl_->client.set_write_timeout(whole, micro);
    // The game asks a few times a minute: a connection per request, so that thousands of
    // players idle between calls hold none of the server's connections.
    impl_->client.set_keep_alive(false);
}

HttpClient::~HttpClient() = default;

HttpResponse HttpClient::Send(const std::string& method, const std::string& path, const std::string& body,
                              const std::string& bearer) {
    httplib::Headers headers;
    if (!bearer.empty()) headers.emplace("Authorization", "Bearer " + bearer);
    constexpr size_t MaxAnswer = 1 << 20;
    std::string answer;
    bool tooLong = false;
    auto receiver = [&](const char* data, size_t length) {
        if (answer.size() + length > MaxAnswer) {
            // Returning false makes the library abandon the transfer; the flag keeps the reason.
            tooLong = true;
            return false;
        }
        answer.append(data, length);
        return true;
    };
    httplib::Result result{nullptr, httplib::Error::Unknown};
    if (method == "GET") {
        result = impl_->client.Get(path.c_str(), headers, receiver);
    } else if (method == "POST") {
        result = impl_->client.Post(path.c_str(), headers, body, "application/json");
        if (result) answer = result->body;
    } else if (method == "DELETE") {
        result = impl_->client.Delete(path.c_str(), headers, body, "application/json");
        if (result) answer = result->body;
    } else {
        throw HttpError("unsupported request");
    }
    // Tested before the result, because a GET stopped by the receiver also has a failed result and
    // would be reported as unreachable. POST and DELETE bodies bypass the receiver, so their size
    // is checked here.
    if (tooLong || answer.size() > MaxAnswer) throw HttpError("the service's answer is too long");
    if (!result) throw HttpError("the online service cannot be reached (" + httplib::to_string(result.error()) + ")");
    return HttpResponse{result->status, std::move(answer)};
}

}  // namespace Tessaron::Net
