// TForm3: the mode dialog, eight buttons that switch the SSTV mode.
#pragma once

#include <QDialog>

#include <cstdint>

class QAbstractButton;

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    // The button of the mode with this dialog name ("SpeedM1"), or null.
    QAbstractButton* button(const char* name) const;

    void SpeedM1Click();
    void SpeedM2Click();
    void SpeedS1Click();
    void SpeedS2Click();
    void SpeedT120Click();
    void SpeedT180Click();
    void SpeedT60Click();
    void SpeedSDXClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void choose(std::int16_t modeId);
};
