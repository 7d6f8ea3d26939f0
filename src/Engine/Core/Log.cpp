/*
 * Builds one LogLine per call, hands a copy to each living LogCapture and then prints it to stderr
 * unless muted. Info, Warning and Error all pass through Write. Captures enrol themselves on
 * construction and leave on destruction, so callers that log need not know who is listening.
 */
#include "Engine/Core/Log.h"

#include <algorithm>
#include <cstdio>

#include "Engine/Core/Object.h"

namespace Tessaron::Engine {

namespace {
std::vector<LogCapture*>& Captures() {
    static std::vector<LogCapture*> c;
    return c;
}
bool g_muted = false;
const char* LevelName(LogLevel l) {
    switch (l) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

namespace Log {
void Write(LogLevel level, std::string_view text, const Object* context) {
    // Copying the view into a string also gives the terminating zero that %s below relies on.
    LogLine line{level, std::string(text), context ? context->Name() : std::string()};
    for (LogCapture* c : Captures()) c->lines_.push_back(line);
    if (!g_muted) {
        if (line.context.empty())
            std::fprintf(stderr, "[%s] %s\n", LevelName(level), line.text.c_str());
        else
            std::fprintf(stderr, "[%s] %s (%s)\n", LevelName(level), line.text.c_str(), line.context.c_str());
    }
}
void Info(std::string_view text, const Object* context) { Write(LogLevel::Info, text, context); }
void Warning(std::string_view text, const Object* context) { Write(LogLevel::Warning, text, context); }
void Error(std::string_view text, const Object* context) { Write(LogLevel::Error, text, context); }
void SetStderrMuted(bool muted) { g_muted = muted; }
}  // namespace Log

LogCapture::LogCapture() { Captures().push_back(this); }
// Write follows these raw pointers, so a capture must leave the list as it dies. Removal by value
// lets captures end in any order.
LogCapture::~LogCapture() { std::erase(Captures(), this); }

// The match is case-sensitive, and an empty fragment matches any line of that level.
bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(fragment) != std::string::npos;
    });
}

size_t LogCapture::Count(LogLevel level) const {
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

}  // namespace Tessaron::Engine
