#include "serve/BoxPanel.h"

namespace kt9 {

PanelState PanelStateOf(const Box& box, bool programConnected)
{
    const ReceptionWatch& watch = box.Reception();
    PanelState s;
    s.programConnected = programConnected;
    s.mode = box.Mode().name;
    s.mistuningHz = watch.MistuningHz();
    s.lastPictureMode = watch.LastPicture() ? watch.LastPicture()->name : nullptr;
    s.lastPictureTime = watch.LastPictureTime();
    // Without a keying line of its own the rig is keyed by the audio, for
    // as long as the transmission runs.
    s.pttOn = box.Transmitting();
    if (box.Transmitting()) {
        s.activity = BoxActivity::Transmitting;
        s.mode = box.TransmitMode()->name;
        s.line = box.LinesAired();
    } else if (watch.Picture()) {
        s.activity = BoxActivity::Receiving;
        s.mode = watch.Picture()->name;
        s.line = watch.LinesHeard();
        s.snrDb = box.ReceptionSnrDb();
    } else {
        s.activity = box.ReceiveOpen() ? BoxActivity::Waiting : BoxActivity::Idle;
    }
    return s;
}

}  // namespace kt9
