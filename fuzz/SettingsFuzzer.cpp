// Arbitrary bytes as the settings file: decoding never reads past the record,
// a complete record decodes to settings that encode back stably, and loading
// the file agrees with decoding its bytes.
#include "FuzzApplication.h"

#include "DialogRecorder.h"
#include "core/Globals.h"
#include "core/SettingsFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

DialogRecorder* Recorder = nullptr;
QTemporaryDir* StartDir = nullptr;

void FreshSettings()
{
    ResetSettingsAndState();
    ResetSettingsTextFields();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MakeFuzzApplication();
    Recorder = new DialogRecorder;
    StartDir = new QTemporaryDir;
    FUZZ_REQUIRE(StartDir->isValid());
    InitToolState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    FreshSettings();
    const bool complete = DecodeSettings(input);
    FUZZ_REQUIRE(complete == (input.size() >= SettingsRecordSize));
    const QByteArray decoded = EncodeSettings();
    FUZZ_REQUIRE(decoded.size() == SettingsRecordSize);
    if (complete) {
        FreshSettings();
        FUZZ_REQUIRE(DecodeSettings(decoded));
        FUZZ_REQUIRE(EncodeSettings() == decoded);
    }

    // The same bytes through the file, with the start directory of the program.
    FreshSettings();
    StartDirectory = StartDir->path() + QLatin1Char('/');
    {
        QFile file(SettingsFilePath());
        FUZZ_REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_REQUIRE(file.write(input) == input.size());
    }
    Recorder->shown.clear();
    LoadSettings();
    FUZZ_REQUIRE(Recorder->shown.empty() == complete);
    FUZZ_REQUIRE(EncodeSettings() == decoded);
    return 0;
}
