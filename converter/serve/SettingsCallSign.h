// --fsk-id-from: the call sign as the program keeps it in its settings file
// (PELMAR.KT9), read afresh for every transmission.
#pragma once

#include <optional>
#include <string>

namespace kt9 {

// The call sign field of the settings file: a length byte (0 to 15) at offset 6
// and the characters after it. Nothing, with the one-line reason in `error`,
// when the file cannot be read or is too short or damaged there.
std::optional<std::string> ReadSettingsCallSign(const std::string& path, std::string* error);

}  // namespace kt9
