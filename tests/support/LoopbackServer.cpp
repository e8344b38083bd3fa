// The loopback server over cpp-httplib.
#include "LoopbackServer.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include <httplib.h>

namespace grimhold::test {

// One handler answers every GET path from the map. The constructor returns only when the server is
// running, so a test can send requests at once.
LoopbackServer::LoopbackServer() : m_server(std::make_unique<httplib::Server>())
{
    m_server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        Answer a;
        {
            std::unique_lock lock(m_mutex);
            // Counted before the lookup, so requests that end in 404 count too.
            ++m_hits[req.path];
            auto it = m_answers.find(req.path);
            if (it == m_answers.end()) {
                res.status = 404;
                return;
            }
            // A copy, so Set may replace the answer while this one is being sent without the lock.
            a = it->second;
            if (a.hang) {
                // Waiting releases the mutex, so other requests, Set and hits go on meanwhile.
                m_wake.wait(lock, [this] { return m_stopping; });
                res.status = 503;
                return;
            }
        }
        res.status = a.status;
        if (!a.location.empty()) res.set_header("Location", a.location);
        if (!a.body.empty()) res.set_content(a.body, a.contentType);
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer()
{
    {
        // Set under the lock, so a handler about to wait cannot miss the wake-up. Hanging handlers
        // must return before the join below can finish.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_server->stop();
    if (m_thread.joinable()) m_thread.join();
}

std::string LoopbackServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void LoopbackServer::Set(const std::string& path, Answer answer)
{
    std::lock_guard lock(m_mutex);
    m_answers[path] = std::move(answer);
}

void LoopbackServer::SetFile(const std::string& path, const std::string& filePath, const std::string& contentType)
{
    // Read once, now. A file that cannot be opened gives status 200 with an empty body.
    std::ifstream in(filePath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    Answer a = Answer::Json(ss.str());
    a.contentType = contentType;
    Set(path, a);
}

int LoopbackServer::hits(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_hits.find(path);
    return it == m_hits.end() ? 0 : it->second;
}

} // namespace grimhold::test
