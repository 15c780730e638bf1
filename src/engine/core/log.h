#pragma once
// Levelled, tagged log lines. Usage: LOG_INFO("http") << "GET " << url;
// A line is written when the statement ends. Sinks can be swapped (tests capture lines).
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

struct LogRecord {
    LogLevel level;
    std::string tag;
    std::string message;
};

class Log {
public:
    using Sink = std::function<void(const LogRecord&)>;

    static void Write(LogLevel level, std::string_view tag, std::string message);

    // Lines below this level are dropped before any sink sees them.
    static void SetMinLevel(LogLevel level);
    static LogLevel minLevel();
    static bool Enabled(LogLevel level) { return level >= minLevel(); }

    // Replaces the output (stderr by default); returns the previous sink.
    static Sink SetSink(Sink sink);
    static void WriteToStderr(const LogRecord& record);
    static const char* LevelName(LogLevel level);
};

// Collects lines while alive, and restores the previous sink after; for tests.
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogRecord>& records() const { return records_; }
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    size_t Count(LogLevel atLeast) const;
    void Clear() { records_.clear(); }

private:
    std::vector<LogRecord> records_;
    Log::Sink previous_;
    LogLevel previousLevel_;
    bool echo_;
};

class LogLine {
public:
    LogLine(LogLevel level, std::string_view tag) : level_(level), tag_(tag) {}
    ~LogLine() { Log::Write(level_, tag_, stream_.str()); }
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    template <class T>
    LogLine& operator<<(const T& value) {
        stream_ << value;
        return *this;
    }

private:
    LogLevel level_;
    std::string_view tag_;
    std::ostringstream stream_;
};

}  // namespace engine

// A one-pass loop rather than if/else, so the macro is safe inside an unbraced if.
#define MC_LOG(level, tag)                                                                \
    for (bool mcLogOnce_ = ::engine::Log::Enabled(level); mcLogOnce_; mcLogOnce_ = false) \
    ::engine::LogLine(level, tag)
#define LOG_DEBUG(tag) MC_LOG(::engine::LogLevel::Debug, tag)
#define LOG_INFO(tag) MC_LOG(::engine::LogLevel::Info, tag)
#define LOG_WARN(tag) MC_LOG(::engine::LogLevel::Warning, tag)
#define LOG_ERROR(tag) MC_LOG(::engine::LogLevel::Error, tag)
