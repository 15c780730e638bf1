/*
 * Filters log lines by one process-wide minimum level and passes those that remain to one
 * process-wide sink, stderr until it is swapped. LogCapture replaces both while it lives and puts
 * back what it found, so nested captures must end in reverse order of their creation.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine {
namespace {
LogLevel gMinLevel = LogLevel::Info;
// A function-local static is built on first use, so a line logged while another file's globals are
// being set up still finds a sink.
Log::Sink& CurrentSink() {
    static Log::Sink sink = &Log::WriteToStderr;
    return sink;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view tag, std::string message) {
    // The macros test the level too; this covers direct callers.
    if (!Enabled(level)) return;
    LogRecord record{level, std::string(tag), std::move(message)};
    // Calling an empty std::function throws, so an empty sink drops the line instead.
    if (CurrentSink()) CurrentSink()(record);
}

void Log::SetMinLevel(LogLevel level) {
    gMinLevel = level;
}
LogLevel Log::minLevel() {
    return gMinLevel;
}

Log::Sink Log::SetSink(Sink sink) {
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warn";
        case LogLevel::Error:
            return "error";
        case LogLevel::Off:
            return "off";
    }
    return "?";
}

void Log::WriteToStderr(const LogRecord& record) {
    std::fprintf(stderr, "[%s] %s: %s\n", LevelName(record.level), record.tag.c_str(),
                 record.message.c_str());
}

// The old level is saved in the initializer list, before the body lowers it to Debug.
LogCapture::LogCapture(bool echo) : previousLevel_(Log::minLevel()), echo_(echo) {
    Log::SetMinLevel(LogLevel::Debug);
    // The lambda holds this, so the capture must stay at one address until the destructor swaps
    // the sink back.
    previous_ = Log::SetSink([this](const LogRecord& r) {
        records_.push_back(r);
        if (echo_) Log::WriteToStderr(r);
    });
}

LogCapture::~LogCapture() {
    Log::SetSink(std::move(previous_));
    Log::SetMinLevel(previousLevel_);
}

bool LogCapture::Contains(std::string_view text) const {
    for (const auto& r : records_)
        if (r.message.find(text) != std::string::npos || r.tag.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (const auto& r : records_)
        if (r.level == level && r.message.find(text) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(LogLevel atLeast) const {
    size_t n = 0;
    for (const auto& r : records_)
        if (r.level >= atLeast) ++n;
    return n;
}

}  // namespace engine
