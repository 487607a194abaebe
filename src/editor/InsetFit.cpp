/*
 * Computes inset sizes from the source's aspect; an empty source has no clipboard step.
 */
#include "editor/InsetFit.h"

#include "raster/FitPicture.h"

QSize FitEditorInset(QSize source, QSize inset) { return raster::AspectFit(source, inset); }

QSize ClipboardInsetStep(QSize source)
{
    if (source.isEmpty())
        return {};
    return raster::AspectFit(source, QSize(256, 341));
}
