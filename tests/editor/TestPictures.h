// Small picture fixtures for the editor tests.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// A w × h picture of one colour, 32-bit RGB.
QImage Filled(int width, int height, QColor color);
// Writes the picture as a bitmap file (fails the test when it cannot).
void WriteBmp(const QImage& picture, const QString& path);
// Number of pixels of exactly this colour.
int CountColor(const QImage& picture, QColor color);
