#pragma once
// Steps an operator takes again and again, built on a Session; each returns
// empty on success, else what went wrong (with the converter's log).
#include "PictureCompare.h"
#include "Session.h"

#include <QString>

namespace e2e {

// A picture through kt9modem's clean air: the modem's own round trip keeps
// at least this much (dB), on the protocol's grid.
constexpr double CleanAirPsnr = 35.0;

// One of the eight modes as the mode dialog and kt9modem's log name it, the
// columns its layout carries, and the least PSNR a received picture must
// reach against the test picture that went on air.
struct AirModeCase {
    const char* caption;
    Grid grid;
    double minPsnr;
};

// kt9modem's name of a mode the mode dialog captions `caption` ("Martin1" is
// "Martin 1" there).
QString ConverterName(const QString& caption);

// Reception off, the mode chosen in the mode dialog, reception on again once
// the converter has closed its receive session, so that its demo picture
// starts afresh in the new mode. `pictureNumber` tells which picture start in
// that mode the converter's log will show for it (see AwaitWholePicture).
QString ReceiveInMode(Session& session, const QString& caption, int* pictureNumber);

// Waits for the `pictureNumber`th "picture start in <mode>" (the mode of the
// dialog's `caption`) and the picture end that follows it.
QString AwaitWholePicture(Session& session, const QString& caption, int pictureNumber);

// After a picture has ended in multi-window mode: lets the program read the
// last lines, switches reception off and activates the finished window
// ("&Nächstes" from the new one wraps around to it).
QString StopAndActivateFinished(Session& session);

// Toggles an entry of the "&Option" menu by its access key.
void ToggleOption(Session& session, const QString& accessKey);

// The test picture of kt9modem's demo.
QImage DemoPicture();

// Loads a picture the program saved, as 341 x 256 RGB32, or a null image.
QImage LoadSaved(const QString& path);

}  // namespace e2e
