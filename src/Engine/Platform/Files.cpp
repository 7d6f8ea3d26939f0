/*
 * Writes and reads whole files through POSIX descriptors and turns errno into a message for the
 * caller. A write goes through a temporary, then fsync, close and rename, in that order, so the
 * final name is not switched to data that has yet to be synced. Failures up to the rename leave
 * through one lambda that removes the temporary. A read appends chunks until end of file.
 */
#include "Engine/Platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fs = std::filesystem;

namespace Tessaron::Engine::Files {

namespace {

std::string ErrnoText() { return std::strerror(errno); }

// A single write may accept only part of the text, so this goes on from the first unwritten byte;
// a signal that interrupts the call just repeats it.
bool WriteAll(int fd, std::string_view text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> WriteTextAtomically(const fs::path& file, std::string_view text) {
    const fs::path folder = file.parent_path();
    fs::path tmp = file;
    tmp += ".tmp-" + std::to_string(static_cast<long>(::getpid()));
    auto fail = [&](std::string what) {
        ::unlink(tmp.c_str());
        return std::optional<std::string>(std::move(what));
    };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + tmp.string() + " (" + ErrnoText() + ")");
    if (!WriteAll(fd, text)) {
        // Taken before close, which may overwrite errno.
        std::string why = ErrnoText();
        ::close(fd);
        return fail("write failed (" + why + ")");
    }
    if (::fsync(fd) != 0) {
        std::string why = ErrnoText();
        ::close(fd);
        return fail("fsync failed (" + why + ")");
    }
    if (::close(fd) != 0) return fail("close failed (" + ErrnoText() + ")");
    if (std::rename(tmp.c_str(), file.c_str()) != 0) return fail("rename failed (" + ErrnoText() + ")");
    // Make the rename itself durable; the data is already safe either way.
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is not reported, since the file already has its new
    // content under its final name.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

bool TryReadText(const fs::path& file, std::string& text, std::string& error) {
    text.clear();
    error.clear();
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + file.string() + " (" + ErrnoText() + ")";
        return false;
    }
    struct stat st {};
    // Opening a folder read-only succeeds on Linux, so it is caught here, before read would fail
    // on it.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        error = file.string() + " is a folder";
        return false;
    }
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot read " + file.string() + " (" + ErrnoText() + ")";
            ::close(fd);
            // Drops the chunks read before the error, so no caller sees half a file.
            text.clear();
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace Tessaron::Engine::Files
