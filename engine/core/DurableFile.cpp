#include "engine/core/DurableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace tiplow {
namespace {

bool writeAll(int fd, const char* data, std::size_t left) {
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= std::size_t(written);
    }
    return true;
}

}  // namespace

bool commitDurably(int fd, const std::string& temporary, const std::string& target, const void* data,
                   std::size_t size) {
    // The data must be on disk before the rename makes it the file, or a power cut could leave
    // the name pointing at an empty file.
    bool done = writeAll(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
    int error = done ? 0 : errno;
    if (::close(fd) != 0 && done) {
        done = false;
        error = errno;
    }
    if (done && ::rename(temporary.c_str(), target.c_str()) != 0) {
        done = false;
        error = errno;
    }
    if (!done) {
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    const std::string folder = std::filesystem::path(target).parent_path().string();
    syncFolder(folder.empty() ? "." : folder);
    return true;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace tiplow
