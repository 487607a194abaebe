// Expected control states written as one letter per case, so that a table of
// cases reads like the summary table of the enabling rules.
//   enabled: E enabled, D disabled, c enabled exactly when the clipboard holds
//            a picture, F enabled when the filter is on (else untouched),
//            - untouched
//   on:      P pressed/checked, R released/unchecked, f pressed/checked when
//            the filter is on (else untouched), - untouched
#pragma once

#include "mainwin/CommandStates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct ControlExpectation {
    Control control;
    const char* enabled;  // one letter per case
    const char* on;
};

inline const char* ControlName(Control c)
{
    static const char* const names[] = {
        "SpeedButton1",
        "Billdspeichern1",
        "SpeedZwischenablage1",
        "Kopieren1",
        "Speedeinfuegen",
        "Einfegen1",
        "SpeedButton2",
        "AusZwischenablage1",
        "SpeedBildimBild",
        "BildimBild1",
        "SpeedBildimbildladen",
        "BildimBildladen1",
        "SpeedText",
        "Text1",
        "Schatten1",
        "Schattentext1",
        "SpeedPaint3",
        "Bildbearbeiten1",
        "SpeedEmpfang",
        "Empfang1",
        "SpeedSenden",
        "Senden1",
        "SpeedFreerun",
        "Freerun1",
        "SpeedMode1",
        "Mode1",
        "SpeedQrm",
        "Qrm1",
        "SpeedShow",
        "Bringtofront",
        "Closeall1",
        "Next1",
        "Blattern1",
        "SpeedButtonBlaettern3",
        "Ueberlappend1",
        "Sybole1",
    };
    static_assert(sizeof(names) / sizeof(names[0]) == ControlCount);
    return names[static_cast<std::size_t>(c)];
}

// Checks one control against the letters of case `column`.
inline void ExpectControl(const ControlExpectation& row, std::size_t column, const ControlState& before,
    const ControlState& after, bool clip, bool filterOn, const std::string& where)
{
    const char en = row.enabled[column];
    const char on = row.on[column];
    SCOPED_TRACE(where + " " + ControlName(row.control));
    switch (en) {
    case 'E':
        EXPECT_TRUE(after.enabled);
        break;
    case 'D':
        EXPECT_FALSE(after.enabled);
        break;
    case 'c':
        EXPECT_EQ(after.enabled, clip);
        break;
    case 'F':
        EXPECT_EQ(after.enabled, filterOn ? true : before.enabled);
        break;
    case '-':
        EXPECT_EQ(after.enabled, before.enabled) << "enabled state was touched";
        break;
    default:
        ADD_FAILURE() << "bad letter " << en;
    }
    switch (on) {
    case 'P':
        EXPECT_TRUE(after.on);
        break;
    case 'R':
        EXPECT_FALSE(after.on);
        break;
    case 'f':
        EXPECT_EQ(after.on, filterOn ? true : before.on);
        break;
    case '-':
        EXPECT_EQ(after.on, before.on) << "pressed/checked state was touched";
        break;
    default:
        ADD_FAILURE() << "bad letter " << on;
    }
}

inline ControlStates AllStates(bool enabled, bool on)
{
    ControlStates s;
    for (std::size_t i = 0; i < ControlCount; ++i)
        s[static_cast<Control>(i)] = {enabled, on};
    return s;
}

// Every control must have a row, so a rule that touches an unlisted control fails.
inline void ExpectEveryControlListed(const std::vector<ControlExpectation>& rows)
{
    std::vector<int> seen(ControlCount, 0);
    for (const auto& r : rows)
        ++seen[static_cast<std::size_t>(r.control)];
    for (std::size_t i = 0; i < ControlCount; ++i)
        EXPECT_EQ(seen[i], 1) << ControlName(static_cast<Control>(i));
}

// What RefreshCommands leaves, one column per situation:
//   0 idle, no edit          1 idle, edit elsewhere     2 idle, edit here
//   3 receiving window (401) 4 other window while receiving (403), no edit
//   5 transmitting window (400) 6 other window while transmitting (403), no edit
inline const std::vector<ControlExpectation>& SummaryTable()
{
    static const std::vector<ControlExpectation> rows = {
        {Control::SpeedButton1, "EEDDEDE", "-------"},
        {Control::Billdspeichern1, "EEDDEDE", "-------"},
        {Control::SpeedZwischenablage1, "EEEDEDE", "-------"},
        {Control::Kopieren1, "EEEDEDE", "-------"},
        {Control::Speedeinfuegen, "ccDDcDc", "-------"},
        {Control::Einfegen1, "ccDDcDc", "-------"},
        {Control::SpeedButton2, "c---c-c", "-------"},
        {Control::AusZwischenablage1, "c---c-c", "-------"},
        {Control::SpeedBildimBild, "cDDDcDc", "-------"},
        {Control::BildimBild1, "cDDDcDc", "-------"},
        {Control::SpeedBildimbildladen, "EDDDEDE", "-------"},
        {Control::BildimBildladen1, "EDDDEDE", "-------"},
        {Control::SpeedText, "EDDDEDE", "-------"},
        {Control::Text1, "EDDDEDE", "-------"},
        {Control::Schatten1, "EDDDEDE", "-------"},
        {Control::Schattentext1, "EDDDEDE", "-------"},
        {Control::SpeedPaint3, "EDDDEDE", "-------"},
        {Control::Bildbearbeiten1, "EDDDEDE", "-------"},
        {Control::SpeedEmpfang, "EEE--D-", "RRRP---"},
        {Control::Empfang1, "EEE--D-", "RRRPP--"},
        {Control::SpeedSenden, "EEED---", "RRR--P-"},
        {Control::Senden1, "EEED---", "RRR----"},
        {Control::SpeedFreerun, "EEEEED-", "fffffR-"},
        {Control::Freerun1, "EEEEFD-", "ffff---"},
        {Control::SpeedMode1, "EEE--DD", "-------"},
        {Control::Mode1, "EEE--DD", "-------"},
        {Control::SpeedQrm, "-------", "-------"},
        {Control::Qrm1, "-------", "-------"},
        {Control::SpeedShow, "EEEE-E-", "-------"},
        {Control::Bringtofront, "EEEE-E-", "-------"},
        {Control::Closeall1, "EDDD-D-", "-------"},
        {Control::Next1, "-------", "-------"},
        {Control::Blattern1, "-------", "-------"},
        {Control::SpeedButtonBlaettern3, "-------", "-------"},
        {Control::Ueberlappend1, "-------", "-------"},
        {Control::Sybole1, "-------", "-------"},
    };
    return rows;
}
