// The one JSON parser: depth limited, size limited, exception free.
#include "Json.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gh {

namespace {

using json = nlohmann::json;

// nlohmann's own document builder with a count of open arrays and objects: the
// parse stops at the first container past the limit.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<json>;
    // The false turns off exceptions in the base builder, so a syntax error reaches parse_error
    // and ends the parse with a false return instead of a throw.
    DepthLimitedBuilder(json& root, int maxDepth) : Base(root, false), m_maxDepth(maxDepth) {}

    // enter() runs first, so a container past the limit is never added to the document; the false
    // it returns makes sax_parse stop there.
    bool start_object(std::size_t n) { return enter() && Base::start_object(n); }
    bool end_object() { --m_depth; return Base::end_object(); }
    bool start_array(std::size_t n) { return enter() && Base::start_array(n); }
    bool end_array() { --m_depth; return Base::end_array(); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& ex)
    {
        // The first message is kept, so a later report cannot hide the original cause.
        if (m_error.empty()) m_error = ex.what();
        return Base::parse_error(position, token, ex);
    }

    const std::string& error() const { return m_error; }

private:
    bool enter()
    {
        // Counts before comparing, so exactly m_maxDepth levels pass: with a limit of 2, "[[" is
        // accepted and the third "[" raises m_depth to 3 and is refused.
        if (++m_depth <= m_maxDepth) return true;
        if (m_error.empty()) m_error = "nested deeper than " + std::to_string(m_maxDepth) + " levels";
        return false;
    }
    int m_maxDepth;
    int m_depth = 0;
    std::string m_error;
};

} // namespace

Result<json> ParseJson(std::string_view text, const std::string& source, int maxDepth)
{
    json root;
    try {
        // A caller can tighten the limit but not lift it: 0 becomes 1, and 500 becomes 96.
        DepthLimitedBuilder builder(root, std::clamp(maxDepth, 1, kMaxJsonDepth));
        bool ok = json::sax_parse(text.begin(), text.end(), &builder);
        if (!ok || !builder.error().empty())
            return Result<json>::Fail(source + ": not valid JSON (" +
                                      (builder.error().empty() ? std::string("parse stopped") : builder.error()) + ")");
    } catch (const std::exception& e) {
        // Catches what the builder's no-exception mode does not cover, such as a failed
        // allocation.
        return Result<json>::Fail(source + ": not valid JSON (" + e.what() + ")");
    }
    return root;
}

Result<std::string> ReadTextFile(const std::string& path, size_t maxBytes)
{
    using R = Result<std::string>;
    // Opened without blocking, so that a pipe in place of the file cannot hang the game.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return R::Fail(path + ": cannot be opened (" + std::strerror(errno) + ")");
    struct stat st {};
    // Checks the open descriptor rather than the path, so the type and size belong to the very
    // file that is read below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return R::Fail(path + ": not a regular file");
    }
    if (uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return R::Fail(path + ": too large (" + std::to_string(st.st_size) + " bytes; at most " +
                       std::to_string(maxBytes) + ")");
    }
    std::string text;
    text.resize(size_t(st.st_size));
    size_t got = 0;
    // The file may grow while it is read: never past the limit.
    for (;;) {
        // The buffer is full but the end has not been seen, so it grows for another read. The cap
        // of maxBytes + 1 leaves one byte to reveal an oversized file: with a limit of 10, a
        // 10-byte file gets an 11-byte buffer, reads 0 and passes, while one that grew to 12 fills
        // all 11 and is refused below.
        if (got == text.size()) {
            if (text.size() >= maxBytes + 1) break;
            text.resize(std::min(maxBytes + 1, text.size() + 4096));
        }
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved before close, which may overwrite errno.
            int err = errno;
            ::close(fd);
            return R::Fail(path + ": cannot be read (" + std::strerror(err) + ")");
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got > maxBytes) return R::Fail(path + ": too large (more than " + std::to_string(maxBytes) + " bytes)");
    // Drops the unused tail of the last growth, or of a file that shrank after fstat.
    text.resize(got);
    return text;
}

Result<json> ReadJsonFile(const std::string& path, size_t maxBytes)
{
    auto text = ReadTextFile(path, maxBytes);
    // Passed on unchanged, since the message already starts with the path.
    if (!text) return Result<json>::Fail(text.error());
    return ParseJson(text.value(), path);
}

} // namespace gh
