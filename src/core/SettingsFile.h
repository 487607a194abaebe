// The settings file: one fixed little-endian record of 374 bytes in the
// start directory, read at start-up and written on setup and at the end.
#pragma once

#include <QByteArray>
#include <QString>

inline constexpr int SettingsRecordSize = 374;

// StartDirectory followed directly by the file name.
QString SettingsFilePath();

// The record of the current settings.
QByteArray EncodeSettings();
// Reads the fields in file order into the settings; a field that the bytes do
// not hold completely, and every one after it, keeps its value. False when the
// record is short.
bool DecodeSettings(const QByteArray& record);

// Shows the load message when the file is missing, unreadable or short.
void LoadSettings();
// Replaces the file as a whole (a failed save leaves the old file as it was)
// and shows the save warning on any failure.
void SaveSettings();

// The text fields' memory back to the start: the call sign and picture file
// all zeros, the banner this program's own.
void ResetSettingsTextFields();
