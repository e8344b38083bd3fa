// Exclusive, link-refusing writes of the game's own files.
#include "Files.h"

#include <cerrno>
#include <filesystem>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gh {

namespace {
std::string Why(int err) { return std::strerror(err); }
} // namespace

Status CreateOwnFolder(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    auto st = std::filesystem::symlink_status(dir, ec);
    if (ec) return Status::Fail(dir + ": cannot be created (" + ec.message() + ")");
    if (!std::filesystem::is_directory(st)) return Status::Fail(dir + ": is not a folder of its own (a link or a file is in its place)");
    return Ok{};
}

Status WriteFileReplacing(const std::string& path, std::string_view bytes)
{
    const std::string tmp = path + ".tmp";
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(tmp.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST) {
        // Left by a write that died, or planted: unlink removes the name itself, never
        // what a link points at, and the exclusive create below fails if it comes back.
        if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return Status::Fail(tmp + ": cannot be removed (" + Why(errno) + ")");
        fd = ::open(tmp.c_str(), flags, 0644);
    }
    if (fd < 0) return Status::Fail(tmp + ": cannot be created (" + Why(errno) + ")");
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            int err = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(tmp.c_str());
            return Status::Fail(tmp + ": cannot be written (" + Why(err) + ")");
        }
        done += size_t(n);
    }
    struct stat mine {};
    bool ok = ::fsync(fd) == 0 && ::fstat(fd, &mine) == 0;
    int err = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(tmp.c_str());
        return Status::Fail(tmp + ": cannot be written (" + Why(err) + ")");
    }
    // Renamed only while the name still holds the file written above.
    struct stat now {};
    if (::lstat(tmp.c_str(), &now) != 0 || now.st_dev != mine.st_dev || now.st_ino != mine.st_ino)
        return Status::Fail(tmp + ": was replaced while it was written; " + path + " is left as it was");
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        return Status::Fail(path + ": cannot be replaced (" + Why(err) + ")");
    }
    return Ok{};
}

} // namespace gh
