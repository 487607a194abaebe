// The size of the editor's next inset for a source picture: a landscape
// source (wider than tall) keeps the inset width and takes its height from
// the aspect; any other keeps the height and takes the width.
#pragma once

#include <QSize>

QSize FitEditorInset(QSize source, QSize inset);

// The intermediate picture a clipboard inset is first scaled into: 256 wide
// for a landscape source, else 341 high.
QSize ClipboardInsetStep(QSize source);
