#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace wirbelix {

namespace {

std::string Reason(int error) {
    switch (error) {
        case EACCES:
        case EPERM: return "keine Berechtigung";
        case EROFS: return "der Datenträger ist schreibgeschützt";
        case ENOSPC:
        case EDQUOT: return "der Datenträger ist voll";
        case ENOENT: return "der Ordner fehlt";
        case ENOTDIR: return "der Pfad führt nicht zu einem Ordner";
        default: return std::strerror(error);
    }
}

bool Fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

}  // namespace

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* why) {
    struct stat st {};
    if (path.empty()) return Fail(why, "kein Dateiname");
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return Fail(why, "sie ist keine gewöhnliche Datei");
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return Fail(why, "sie ist keine gewöhnliche Datei");

    std::vector<char> temp(path.begin(), path.end());
    const char suffix[] = ".XXXXXX";
    temp.insert(temp.end(), suffix, suffix + sizeof suffix);  // with its terminating zero
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return Fail(why, Reason(errno));
    const bool existed = stat(path.c_str(), &st) == 0;
    // The new file keeps the permissions of the one it replaces; a new one may be read by all
    // and written by its owner, as files usually are.
    fchmod(fd, existed ? (st.st_mode & 07777) : 0644);
    int error = 0;
    for (std::size_t done = 0; done < bytes.size() && error == 0;) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR) error = errno;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temp.data(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temp.data());
        return Fail(why, Reason(error));
    }
    return true;
}

}  // namespace wirbelix
