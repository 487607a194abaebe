#include "modem/OutputFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kt9 {

namespace {

std::string Folder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::optional<OutputTarget> ResolveOutput(const std::string& path, std::string* error)
{
    OutputTarget target{path, std::nullopt, {}};
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        char resolved[PATH_MAX];
        if (::stat(path.c_str(), &info) != 0 || ::realpath(path.c_str(), resolved) == nullptr) {
            *error = path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        if (!S_ISREG(info.st_mode)) {
            *error = path + ": not a regular file; give a new name or a file to replace";
            return std::nullopt;
        }
        // Root may write anything; a file without any write permission is still not to be replaced.
        if ((info.st_mode & 0222) == 0 || ::access(resolved, W_OK) != 0) {
            *error = path + ": the file is read-only";
            return std::nullopt;
        }
        target.path = resolved;
        target.mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        *error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    static std::atomic<int> serial{0};
    target.temporary = Folder(target.path) + "/.kt9-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    return target;
}

bool CommitOutput(const OutputTarget& target, std::string* error)
{
    if ((target.mode && ::chmod(target.temporary.c_str(), *target.mode) != 0) ||
        ::rename(target.temporary.c_str(), target.path.c_str()) != 0) {
        *error = target.path + ": " + std::strerror(errno);
        ::unlink(target.temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace kt9
