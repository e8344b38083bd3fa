// A small HTTP server on 127.0.0.1 at a free port, for tests of the game's
// online services: fixed answers by path, redirects, oversized answers and
// answers that never come (until the server stops). Runs on its own thread;
// answers can be changed while it runs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace grimhold::test {

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer(); // wakes every hanging answer, stops and joins

    int port() const { return m_port; }
    // "http://127.0.0.1:<port><path>"
    std::string url(const std::string& path = "/") const;

    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::string location;  // for 3xx
        bool hang = false;     // never answers (until the server stops)

        static Answer Json(std::string body) { Answer a; a.body = std::move(body); return a; }
        static Answer Status(int status) { Answer a; a.status = status; a.contentType = "text/plain"; return a; }
        static Answer Redirect(std::string to) { Answer a = Status(302); a.location = std::move(to); return a; }
        static Answer Hang() { Answer a; a.hang = true; return a; }
    };
    void Set(const std::string& path, Answer answer);
    void SetJson(const std::string& path, const std::string& body) { Set(path, Answer::Json(body)); }
    void SetFile(const std::string& path, const std::string& filePath, const std::string& contentType);
    // How many requests reached a path.
    int hits(const std::string& path) const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::map<std::string, Answer> m_answers;
    std::map<std::string, int> m_hits;
};

} // namespace grimhold::test
