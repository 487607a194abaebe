#pragma once
// A picture fitted inside a box keeping its aspect, black bars where it does not fill,
// row by row: a row of the box needs only the picture's rows above a certain one, so
// the box's rows can go out while the picture still arrives.

#include <QImage>
#include <QRect>
#include <QSize>

namespace kt9 {

// Where a picture of `picture` size lies inside `box`, centred.
QRect FitArea(QSize picture, QSize box);

// How many of the picture's rows from the top row `row` of the box needs (0 for a bar).
int SourceRowsFor(QSize picture, QSize box, int row);

// Row `row` of the box (box.width() pixels): each pixel the average of the picture's
// area it covers. Needs the first SourceRowsFor(…) rows of `picture` only.
void FitRow(const QImage& picture, QSize box, int row, QRgb* out);

// The whole box.
QImage FitInto(const QImage& picture, QSize box);

}  // namespace kt9
