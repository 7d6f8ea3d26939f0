#pragma once
// A blocking HTTP client for the online services' JSON API, over cpp-httplib. Used only on
// the session's service thread; one request at a time.
#include <memory>
#include <stdexcept>
#include <string>

namespace Tessaron::Net {

struct HttpResponse {
    int status = 0;
    std::string body;
};

// No answer at all: the server could not be reached or the connection broke.
class HttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HttpClient {
public:
    HttpClient(std::string host, int port, double timeoutSeconds);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // method is "GET", "POST" or "DELETE"; bearer, when not empty, goes in the
    // Authorization header. The largest answer read is 1 MiB.
    HttpResponse Send(const std::string& method, const std::string& path, const std::string& body, const std::string& bearer);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Tessaron::Net
