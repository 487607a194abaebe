// Arbitrary bytes as a picture file, read by both readers: the program's
// (the load dialog, drops, insets, the editor) and kt9modem encode's. Both
// refuse or give a picture of the declared size; the program's, given the
// same file twice, gives the same picture (no pixel comes from memory).
#include "FuzzApplication.h"

#include "core/BitmapFiles.h"
#include "modem/BitmapInput.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

QString* FilePath = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MakeFuzzApplication();
    static QTemporaryDir dir;
    FUZZ_REQUIRE(dir.isValid());
    FilePath = new QString(dir.filePath(QStringLiteral("input.bmp")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QFile file(*FilePath);
    FUZZ_REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_REQUIRE(file.write(bytes) == bytes.size());
    file.close();

    const auto picture = bitmapfile::Read(*FilePath);
    if (picture) {
        FUZZ_REQUIRE(!picture->isNull());
        FUZZ_REQUIRE(picture->format() == QImage::Format_RGB32);
        const auto again = bitmapfile::Read(*FilePath);
        FUZZ_REQUIRE(again && *again == *picture);
    }

    std::string error;
    const auto converterPicture = kt9::DecodeBitmap(bytes, &error);
    FUZZ_REQUIRE(converterPicture.has_value() == error.empty());
    if (converterPicture)
        FUZZ_REQUIRE(!converterPicture->isNull());
    return 0;
}
