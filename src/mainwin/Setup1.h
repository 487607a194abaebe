// TSetup1: the start-up dialog. At every start the operator confirms the
// converter's serial port and the call sign; OK opens the port and saves the
// settings, and only then closes. "&Abbruch" (or Esc) ends the dialog with
// Rejected, which ends the program; the window manager cannot close it.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TSetup1 : public QDialog {
    Q_OBJECT
public:
    explicit TSetup1(QWidget* parent = nullptr);

    std::array<QRadioButton*, 4> RadioButtons{};  // RadioButton1 … RadioButton4
    QLineEdit* Rufzeichen = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "&OK"
    QPushButton* BitBtn2 = nullptr;  // "&Abbruch"

    // At opening and on coming back from the program's own message box: the
    // stored call sign into the edit, the port's button checked.
    void FormActivate();
    // PortNumber 100 … 103 for " Commport 1" … " Commport 4", at once.
    void RadioButtonClick(std::int16_t portNumber);
    // Checks the call sign, opens the port, saves; true allows the close.
    bool FormCloseQuery();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QButtonGroup* ports_ = nullptr;
};
