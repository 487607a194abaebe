#pragma once
// Where a file tool writes: a new name, or an existing regular file that may
// be written, reached through any symlinks. The new content goes to a
// temporary file beside the target and is renamed over it when complete,
// keeping the target's permissions.

#include <optional>
#include <string>
#include <sys/types.h>

namespace kt9 {

struct OutputTarget {
    std::string path;            // the file itself, links resolved
    std::optional<mode_t> mode;  // the permissions of an existing file
    std::string temporary;       // beside it, short enough for any name the folder takes
};

// Nothing, with a one-line `error`, for a device, a FIFO, a directory or a
// read-only file.
std::optional<OutputTarget> ResolveOutput(const std::string& path, std::string* error);

// Puts the finished temporary file in place: the old permissions, then the
// rename. False (temporary removed) with `error` on failure.
bool CommitOutput(const OutputTarget& target, std::string* error);

}  // namespace kt9
