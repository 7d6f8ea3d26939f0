#pragma once
// The engine log: info, warning and error lines, with an optional context object, written
// to stderr. Tests capture lines with a LogCapture to assert the warnings a rule specifies.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Tessaron::Engine {

class Object;

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
    std::string context;  // the context object's name, empty when none
};

namespace Log {
void Info(std::string_view text, const Object* context = nullptr);
void Warning(std::string_view text, const Object* context = nullptr);
void Error(std::string_view text, const Object* context = nullptr);
void Write(LogLevel level, std::string_view text, const Object* context = nullptr);
// Lines still go to stderr unless muted; tests mute noisy but expected output.
void SetStderrMuted(bool muted);
}  // namespace Log

// While alive, records every log line (nested captures each see all lines).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(LogLevel level, std::string_view fragment) const;
    size_t Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    friend void Log::Write(LogLevel, std::string_view, const Object*);
    std::vector<LogLine> lines_;
};

}  // namespace Tessaron::Engine
