#include "core/SettingsFile.h"

#include "core/Cp1252.h"
#include "core/Dialogs.h"
#include "core/Globals.h"
#include "core/WholeFileSave.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int PortReferenceSize = 4;
constexpr int CallSignCapacity = 15;
constexpr int PictureFileCapacity = 80;
constexpr int BannerCapacity = 255;

// A short text field as it stands in memory: a length byte and its full
// capacity. A shorter text overwrites only its own characters, so the bytes
// behind it stay as they were loaded or last held, and a loaded record is
// written back byte for byte.
template <int Capacity> class TextFieldMemory {
public:
    static constexpr int Size = Capacity + 1;

    void clear() { bytes_.fill('\0'); }
    void load(QByteArrayView field) { std::memcpy(bytes_.data(), field.data(), Size); }
    void assign(QByteArrayView text)
    {
        text = text.first(qMin(text.size(), qsizetype(Capacity)));
        bytes_[0] = char(text.size());
        std::copy(text.begin(), text.end(), bytes_.begin() + 1);  // an empty text may have no data at all
    }
    // The meaningful characters; a length above the capacity is cut to it.
    QByteArrayView text() const
    {
        return QByteArrayView(bytes_.data() + 1, qMin(int(std::uint8_t(bytes_[0])), Capacity));
    }
    QByteArrayView field() const { return QByteArrayView(bytes_.data(), Size); }

private:
    std::array<char, Size> bytes_{};
};

TextFieldMemory<CallSignCapacity> CallSignField;
TextFieldMemory<PictureFileCapacity> PictureFileField;
// Nothing sets the banner but a load, so a file written by another build
// keeps its banner.
TextFieldMemory<BannerCapacity> BannerField;

const char OwnBanner[] = "Pelmar 3.0 - SSTV mit dem KT9";

QByteArray ToCp1252(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar ch : text) {
        const char16_t code = ch.unicode();
        char byte = '?';
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            byte = char(code);
        } else {
            for (int i = 0; i < 32; ++i) {
                if (Cp1252High[i] == code && code != 0xFFFD)
                    byte = char(0x80 + i);
            }
        }
        bytes.append(byte);
    }
    return bytes;
}

QString FromCp1252(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        const auto code = std::uint8_t(byte);
        text.append(code >= 0x80 && code < 0xA0 ? QChar(Cp1252High[code - 0x80]) : QChar(code));
    }
    return text;
}

class RecordWriter {
public:
    void bytes(QByteArrayView data) { record_.append(data); }
    void flag(bool on) { record_.append(char(on ? 1 : 0)); }
    void int16(std::int16_t value) { uint32(std::uint16_t(value), 2); }
    void uint32(std::uint32_t value, int size = 4)
    {
        for (int i = 0; i < size; ++i)
            record_.append(char((value >> (8 * i)) & 0xFF));
    }
    const QByteArray& record() const { return record_; }

private:
    QByteArray record_;
};

class RecordReader {
public:
    explicit RecordReader(const QByteArray& record) : record_(record) {}

    // False, leaving `out` alone, once a field is cut off by the end.
    bool bytes(int size, QByteArrayView& out)
    {
        if (record_.size() - pos_ < size)
            return false;
        out = QByteArrayView(record_).sliced(pos_, size);
        pos_ += size;
        return true;
    }
    bool flag(bool& out)
    {
        QByteArrayView field;
        if (!bytes(1, field))
            return false;
        out = field[0] != 0;
        return true;
    }
    bool int16(std::int16_t& out)
    {
        std::uint32_t value = 0;
        if (!unsignedValue(2, value))
            return false;
        out = std::int16_t(std::uint16_t(value));
        return true;
    }
    bool uint32(std::uint32_t& out) { return unsignedValue(4, out); }
    template <int Capacity> bool text(TextFieldMemory<Capacity>& out)
    {
        QByteArrayView field;
        if (!bytes(TextFieldMemory<Capacity>::Size, field))
            return false;
        out.load(field);
        return true;
    }

private:
    bool unsignedValue(int size, std::uint32_t& out)
    {
        QByteArrayView field;
        if (!bytes(size, field))
            return false;
        out = 0;
        for (int i = 0; i < size; ++i)
            out |= std::uint32_t(std::uint8_t(field[i])) << (8 * i);
        return true;
    }

    const QByteArray& record_;
    qsizetype pos_ = 0;
};

const QString LoadFailedText =
    QStringLiteral("Fehler beim laden der Datei PELMAR.KT9\r\nDatei beschädigt oder nicht vorhanden.");
const QString SaveFailedText = QStringLiteral("Fehler bei schreiben der Datei PELMAR.KT9");

}  // namespace

QString SettingsFilePath() { return StartDirectory + QLatin1String(SettingsFileName); }

void ResetSettingsTextFields()
{
    CallSignField.clear();
    PictureFileField.clear();
    BannerField.clear();
    BannerField.assign(OwnBanner);
}

QByteArray EncodeSettings()
{
    // A path that does not fit its field is stored empty rather than cut.
    QByteArray pictureFile = QFile::encodeName(PictureFileName);
    if (pictureFile.size() > PictureFileCapacity)
        pictureFile.clear();

    RecordWriter w;
    w.uint32(0);  // port-name reference: never read back
    w.int16(PortNumber);
    CallSignField.assign(ToCp1252(CallSign));
    w.bytes(CallSignField.field());
    PictureFileField.assign(pictureFile);
    w.bytes(PictureFileField.field());
    w.flag(StampCallSign);
    w.flag(MultiWindow);
    w.int16(WindowSizeCode);
    w.int16(SettingsReserved);
    w.flag(OverlapWindows);
    w.bytes(BannerField.field());
    w.uint32(TextShadowColor);
    w.flag(Format4x3);
    w.flag(FreeInsetScaling);
    w.flag(ReceiveAfterTransmit);
    w.flag(NewWindowPerReceive);
    return w.record();
}

bool DecodeSettings(const QByteArray& record)
{
    RecordReader r(record);
    QByteArrayView field;
    return r.bytes(PortReferenceSize, field) && r.int16(PortNumber) && r.text(CallSignField) &&
           (CallSign = FromCp1252(CallSignField.text()), true) && r.text(PictureFileField) &&
           (PictureFileName = QFile::decodeName(PictureFileField.text().toByteArray()), true) &&
           r.flag(StampCallSign) && r.flag(MultiWindow) && r.int16(WindowSizeCode) && r.int16(SettingsReserved) &&
           r.flag(OverlapWindows) && r.text(BannerField) && r.uint32(TextShadowColor) && r.flag(Format4x3) &&
           r.flag(FreeInsetScaling) && r.flag(ReceiveAfterTransmit) && r.flag(NewWindowPerReceive);
}

void LoadSettings()
{
    QFile file(SettingsFilePath());
    // Only a plain file: a directory cannot be read and a pipe would block.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) {
        Dialogs().ShowMessage(MessageKind::Information, LoadFailedText);
        return;
    }
    const QByteArray record = file.read(SettingsRecordSize);
    file.close();
    if (!DecodeSettings(record))
        Dialogs().ShowMessage(MessageKind::Information, LoadFailedText);
}

void SaveSettings()
{
    if (!SaveWholeFile(SettingsFilePath(), EncodeSettings()).isEmpty())
        Dialogs().ShowMessage(MessageKind::Warning, SaveFailedText);
}
