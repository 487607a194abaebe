#include "serve/SettingsCallSign.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace kt9 {

namespace {

constexpr std::size_t CallSignOffset = 6;
constexpr std::size_t CallSignCapacity = 15;

}  // namespace

std::optional<std::string> ReadSettingsCallSign(const std::string& path, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    char field[1 + CallSignCapacity];
    if (!file.seekg(CallSignOffset) || !file.read(field, sizeof field)) {
        *error = path + ": too short to hold a call sign";
        return std::nullopt;
    }
    const auto length = static_cast<unsigned char>(field[0]);
    if (length > CallSignCapacity) {
        *error = path + ": the call sign field is damaged (length " + std::to_string(length) + ")";
        return std::nullopt;
    }
    return std::string(field + 1, length);
}

}  // namespace kt9
