// The engine's log: three levels, to stderr and an optional file, with sinks
// that tests attach to read what was logged. Writing is safe from any thread,
// but sinks run on the writer's thread: worker threads hand their lines to the
// main thread (the dispatcher) so that readers of a capture see them in order.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace gh {

enum class LogLevel { Info, Warning, Error };

struct LogRecord {
    LogLevel level = LogLevel::Info;
    std::string message;
};

// Formats its arguments one after another, floats in their shortest form.
template <class... A>
std::string Str(const A&... args)
{
    std::ostringstream os;
    (os << ... << args);
    return os.str();
}

// Text from outside the game (a server's answer, a name it sent) as it may be logged:
// control characters, line breaks and terminal escape sequences are written out as
// \n, \r, \t and \xHH (a backslash as \\), so that such text can neither start a line
// of its own nor restyle the terminal; everything else, UTF-8 included, stays as it is.
std::string Printable(std::string_view outside);

class Log {
public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    // A message of several lines is written with its later lines indented, so that only the
    // first line of a record starts with its level.
    static void Write(LogLevel level, std::string_view message);
    // "info", "warning" or "error", as the log's lines name them.
    static const char* LevelName(LogLevel level);

    // Opens (appends to) a log file beside stderr; an empty path closes it.
    static bool OpenFile(const std::string& path);
    static void SetStderr(bool enabled);

    using Sink = std::function<void(const LogRecord&)>;
    // Every AddSink has a RemoveSink with the returned id.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// Collects every record while it lives; tests read it.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogRecord>& records() const { return m_records; }
    int count(std::string_view message) const;
    int countContaining(std::string_view part) const;
    int countLevel(LogLevel level) const;
    bool contains(std::string_view part) const { return countContaining(part) > 0; }
    // Index of the first record containing part at or after start, or -1.
    int indexOf(std::string_view part, int start = 0) const;
    void clear() { m_records.clear(); }

private:
    int m_sink = 0;
    std::vector<LogRecord> m_records;
};

} // namespace gh
