#pragma once
// A read of a whole text by URL, for packaged data that the platform hands out only as URLs.
// The one scheme served is "file://" (an empty host or "localhost", then an absolute path,
// percent-escaped); anything else fails at once. Nothing is fetched over a network.
//
// The read runs on a worker thread from the moment the request is made; the caller polls
// IsDone on its own thread and may give up at any time: dropping an unfinished request
// leaves the worker to finish (or stay blocked, as on a pipe nobody writes) on its own.
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Tessaron::Engine {

class UrlRequest {
public:
    explicit UrlRequest(std::string url);
    UrlRequest(const UrlRequest&) = delete;
    UrlRequest& operator=(const UrlRequest&) = delete;

    const std::string& Url() const { return url_; }
    bool IsDone() const;
    // Valid once IsDone: whether the text was read, the text, and the reason otherwise.
    bool Succeeded() const;
    const std::string& Text() const;
    const std::string& Error() const;

    // The local file a "file://" URL names; none for any other URL or a broken escape.
    static std::optional<std::filesystem::path> FilePathOf(std::string_view url);
    // Form escaping of a URL part: ASCII letters, digits and "-_.*" stay, a space becomes
    // "+", every other byte "%XX" (upper-case hex).
    static std::string EscapeForm(std::string_view text);

private:
    struct State {
        std::atomic<bool> done{false};
        bool succeeded = false;
        std::string text, error;
    };
    std::string url_;
    std::shared_ptr<State> state_;
};

}  // namespace Tessaron::Engine
