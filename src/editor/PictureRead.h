// Reading a picture file where the operator asked for one: under the wait
// cursor, and when it cannot be read, the operator is told.
#pragma once

#include "core/Dialogs.h"

#include <QImage>
#include <QString>

#include <optional>

// The picture, or nothing after the message of this kind has been shown (with
// the normal pointer back).
std::optional<QImage> ReadPictureOrTell(const QString& path, MessageKind kind, const QString& message);
