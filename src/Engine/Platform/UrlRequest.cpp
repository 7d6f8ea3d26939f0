/*
 * Reads a local file named by a URL on a detached thread and lets the caller poll for the result.
 * The constructor resolves the URL through FilePathOf and either fails at once or starts the
 * worker. Both sides share a State: the worker fills the result fields, then sets done, and the
 * accessors look at those fields only after seeing done. EscapeForm stands apart and touches no
 * request.
 */
#include "Engine/Platform/UrlRequest.h"

#include <thread>

#include "Engine/Platform/Files.h"
#include "Engine/Platform/Text.h"

namespace Tessaron::Engine {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

UrlRequest::UrlRequest(std::string url) : url_(std::move(url)), state_(std::make_shared<State>()) {
    std::optional<std::filesystem::path> file = FilePathOf(url_);
    if (!file) {
        state_->error = "cannot read " + url_ + ": only file:// URLs are served";
        // No thread is started here, so IsDone is true as soon as the constructor returns, and
        // succeeded keeps its initial false.
        state_->done.store(true, std::memory_order_release);
        return;
    }
    // The worker owns a share of the state, so an abandoned request stays safe to finish.
    std::thread([state = state_, path = *file] {
        state->succeeded = Files::TryReadText(path, state->text, state->error);
        // Must stay the last write. The release store pairs with the acquire load in IsDone, so a
        // caller that sees done also sees the finished text, error and succeeded.
        state->done.store(true, std::memory_order_release);
    }).detach();
}

bool UrlRequest::IsDone() const { return state_->done.load(std::memory_order_acquire); }
bool UrlRequest::Succeeded() const { return IsDone() && state_->succeeded; }

// The reference points into the shared state and is good only while this request or its worker
// holds it. Before completion it is an empty string, so the text being written is never exposed.
const std::string& UrlRequest::Text() const {
    static const std::string none;
    return IsDone() ? state_->text : none;
}

const std::string& UrlRequest::Error() const {
    static const std::string pending = "the read has not finished";
    return IsDone() ? state_->error : pending;
}

std::optional<std::filesystem::path> UrlRequest::FilePathOf(std::string_view url) {
    constexpr std::string_view scheme = "file://";
    if (url.size() < scheme.size() || !Text::EqualsIgnoreCaseAscii(url.substr(0, scheme.size()), scheme))
        return std::nullopt;
    std::string_view rest = url.substr(scheme.size());
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !Text::EqualsIgnoreCaseAscii(host, "localhost")) return std::nullopt;
    rest.remove_prefix(slash);
    std::string path;
    path.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '?' || rest[i] == '#') return std::nullopt;  // no query or fragment in a file name
        if (rest[i] != '%') {
            path.push_back(rest[i]);
            continue;
        }
        // Both digits must exist, so a text ending in "%4" is refused.
        if (i + 2 >= rest.size()) return std::nullopt;
        const int hi = HexValue(rest[i + 1]), lo = HexValue(rest[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        const char byte = static_cast<char>(hi * 16 + lo);
        if (byte == '\0') return std::nullopt;  // the file system would cut the name there
        path.push_back(byte);
        // Skips the two digits; the loop's own increment passes the percent sign.
        i += 2;
    }
    return std::filesystem::path(path);
}

// Works byte by byte, so "a b/é" in UTF-8 becomes "a+b%2F%C3%A9". A literal plus becomes "%2B" and
// stays distinct from a space. FilePathOf does not turn "+" back into a space, so the two are not
// inverses.
std::string UrlRequest::EscapeForm(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '*';
        if (plain) {
            out.push_back(ch);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(Hex[c >> 4]);
            out.push_back(Hex[c & 0xF]);
        }
    }
    return out;
}

}  // namespace Tessaron::Engine
