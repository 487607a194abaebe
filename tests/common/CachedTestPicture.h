// The converter's test picture, drawn once per test binary: drawing it takes
// longer than many of the tests that use it.
#pragma once

#include "modem/TestPicture.h"

#include <QImage>

namespace kt9 {

inline const QImage& CachedTestPicture()
{
    static const QImage picture = TestPicture();
    return picture;
}

}  // namespace kt9
