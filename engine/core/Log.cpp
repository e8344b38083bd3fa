// Log output: a line per record, "[level] message", to stderr, the file and the sinks.
#include "Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace gh {

namespace {
// Formats log records and hands each one to stderr, an optional file and the registered sinks, in
// that order. One process-wide state holds these outputs, and Write keeps its mutex locked through
// the whole delivery, sinks included, so a slow sink delays other threads that log. LogCapture is
// built on the same sink mechanism: it registers on construction, collects records for its
// counting and searching methods, and unregisters on destruction.
struct LogState {
    FILE* file = nullptr;
    bool toStderr = true;
    // Only ever increases, so the id of a removed sink is not handed out again.
    int nextSink = 1;
    std::map<int, Log::Sink> sinks;
    // Recursive because a sink runs with the lock held and may itself log or remove a sink on the
    // same thread.
    std::recursive_mutex mutex; // lines from worker threads stay whole
    ~LogState() { if (file) std::fclose(file); }
};
LogState& State()
{
    static LogState s;
    return s;
}
} // namespace

const char* Log::LevelName(LogLevel l)
{
    switch (l) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    // Reached only by a value cast from outside the enumerators.
    return "?";
}

std::string Printable(std::string_view outside)
{
    std::string out;
    out.reserve(outside.size());
    // Unsigned, so bytes from 0x80 up are not taken for control characters and UTF-8 text passes
    // through unchanged.
    for (unsigned char c : outside) {
        // Doubled so that a literal backslash followed by n stays distinct from an escaped
        // newline.
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            // Four characters and the terminator: byte 0x1b becomes \x1b.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

void Log::Write(LogLevel level, std::string_view message)
{
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::string text;
    // Continuation lines are indented so that they cannot pass for new records; a single-line
    // message skips the copy.
    if (message.find('\n') != std::string_view::npos) {
        text.reserve(message.size() + 16);
        for (char c : message) {
            text += c;
            if (c == '\n') text += "    ";
        }
    }
    std::string_view line = text.empty() ? message : std::string_view(text);
    // The precision bounds the output because a string_view need not end in a null.
    if (s.toStderr) std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(line.size()), line.data());
    if (s.file) {
        std::fprintf(s.file, "[%s] %.*s\n", LevelName(level), int(line.size()), line.data());
        std::fflush(s.file);
    }
    if (!s.sinks.empty()) {
        // Sinks get the message as it was passed, without the indentation, so LogCapture can
        // compare it exactly.
        LogRecord r{level, std::string(message)};
        // A sink may remove itself while we iterate: copy the ids first.
        std::vector<int> ids;
        for (auto& [id, _] : s.sinks) ids.push_back(id);
        for (int id : ids) {
            // Looked up again because a sink called earlier in this loop may have removed this
            // one.
            auto it = s.sinks.find(id);
            if (it != s.sinks.end()) it->second(r);
        }
    }
}

bool Log::OpenFile(const std::string& path)
{
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) { std::fclose(s.file); s.file = nullptr; }
    // An empty path just ends file logging and counts as success. When fopen fails, the earlier
    // file is already closed, so file output stays off.
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

void Log::SetStderr(bool enabled) { State().toStderr = enabled; }

int Log::AddSink(Sink sink)
{
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextSink++;
    s.sinks[id] = std::move(sink);
    return id;
}

void Log::RemoveSink(int id)
{
    std::lock_guard lock(State().mutex);
    State().sinks.erase(id);
}

LogCapture::LogCapture()
{
    // The sink keeps a pointer to this object, so it must be removed before m_records is
    // destroyed; the destructor's body does that.
    m_sink = Log::AddSink([this](const LogRecord& r) { m_records.push_back(r); });
}

LogCapture::~LogCapture() { Log::RemoveSink(m_sink); }

int LogCapture::count(std::string_view message) const
{
    int n = 0;
    for (auto& r : m_records) n += r.message == message;
    return n;
}

int LogCapture::countContaining(std::string_view part) const
{
    int n = 0;
    // An empty part is found in every record, so it counts them all.
    for (auto& r : m_records) n += r.message.find(part) != std::string::npos;
    return n;
}

int LogCapture::countLevel(LogLevel level) const
{
    int n = 0;
    for (auto& r : m_records) n += r.level == level;
    return n;
}

int LogCapture::indexOf(std::string_view part, int start) const
{
    // The search includes start itself, so pass the last result plus 1 to find the next match; a
    // negative start begins at 0.
    for (int i = std::max(start, 0); i < int(m_records.size()); ++i)
        if (m_records[size_t(i)].message.find(part) != std::string::npos) return i;
    return -1;
}

} // namespace gh
