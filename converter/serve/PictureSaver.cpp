#include "serve/PictureSaver.h"

#include "modem/AirLines.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kt9 {

PictureSaver::PictureSaver(std::string dir, Clock clock) : dir_(std::move(dir)), clock_(std::move(clock)) {}

std::string PictureSaver::FileStem(const AirMode& mode, std::time_t utc, const std::string& callSign)
{
    std::string name;
    for (const char* c = mode.name; *c; ++c)
        if (*c != ' ')
            name.push_back(*c);
    std::tm tm{};
    gmtime_r(&utc, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string stem = name + "-" + stamp;
    if (!callSign.empty())
        stem += "-" + callSign;
    std::replace(stem.begin(), stem.end(), '/', '_');
    return stem;
}

std::optional<std::string> PictureSaver::Save(
    const QImage& picture, const std::string& dir, const std::string& stem, std::string* error)
{
    std::string temp = dir + "/." + stem + "-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        *error = dir + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // mkstemp makes the file private; the picture gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    bool written = false;
    {
        QFile file;
        written = file.open(fd, QIODevice::WriteOnly) && picture.save(&file, "BMP") && file.flush() && fsync(fd) == 0;
    }
    close(fd);
    if (!written) {
        *error = temp + ": cannot write the picture";
        unlink(temp.c_str());
        return std::nullopt;
    }
    // link() never replaces an existing name, so a collision shows as EEXIST.
    for (int n = 1;; ++n) {
        const std::string path = dir + "/" + stem + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".bmp";
        if (link(temp.c_str(), path.c_str()) == 0) {
            unlink(temp.c_str());
            return path;
        }
        if (errno != EEXIST) {
            *error = path + ": " + std::strerror(errno);
            unlink(temp.c_str());
            return std::nullopt;
        }
    }
}

void PictureSaver::Handle(const DecoderEvent& event)
{
    switch (event.kind) {
    case DecoderEvent::PictureStart:
        mode_ = event.mode;
        lines_.assign(static_cast<std::size_t>(mode_->lines),
            ProtocolLine(static_cast<std::size_t>(DecodedLineBytes(*mode_)), 0));
        return;
    case DecoderEvent::Line:
        if (mode_ && event.mode == mode_ && event.lineIndex >= 0 && event.lineIndex < mode_->lines)
            lines_[static_cast<std::size_t>(event.lineIndex)] = event.samples;
        return;
    case DecoderEvent::UnknownVis:
        return;
    case DecoderEvent::PictureEnd:
        // Every picture end is kept, so that it meets the call sign decided for it.
        finished_.push_back({mode_ ? LinesToPicture(lines_, *mode_) : QImage(), mode_, clock_()});
        mode_ = nullptr;
        return;
    }
}

std::optional<std::string> PictureSaver::SaveNext(const std::string& callSign, std::string* error)
{
    if (finished_.empty())
        return std::nullopt;
    const Finished next = std::move(finished_.front());
    finished_.pop_front();
    if (!next.mode)
        return std::nullopt;
    return Save(next.picture, dir_, FileStem(*next.mode, next.utc, callSign), error);
}

}  // namespace kt9
