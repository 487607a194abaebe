// Arbitrary bytes as the audio file of `kt9modem decode`: read as the tool
// reads it, then decoded without a mode, as a file of unknown origin is.
#include "FuzzApplication.h"

#include "modem/Decoder.h"
#include "modem/FskId.h"
#include "modem/Wav.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string* FilePath = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MakeFuzzApplication();
    static QTemporaryDir dir;
    FUZZ_REQUIRE(dir.isValid());
    FilePath = new std::string(dir.filePath(QStringLiteral("input.wav")).toStdString());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(FilePath->c_str(), "wb");
    FUZZ_REQUIRE(file);
    FUZZ_REQUIRE(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);

    std::string error;
    const auto audio = kt9::ReadAudioFile(*FilePath, &error);
    if (!audio) {
        FUZZ_REQUIRE(!error.empty());
        return 0;
    }
    FUZZ_REQUIRE(!audio->samples.empty());
    const auto picture = kt9::DecodeSamples(audio->samples, audio->sampleRate, nullptr);
    if (picture) {
        FUZZ_REQUIRE(picture->picture.width() == 341 && picture->picture.height() == 256);
        FUZZ_REQUIRE(picture->lines > 0 && picture->lines <= 256);
        // Whatever the audio, a call sign is one an ID may carry.
        FUZZ_REQUIRE(picture->callSign.empty() || kt9::IsFskIdCallSign(picture->callSign));
    }
    return 0;
}
