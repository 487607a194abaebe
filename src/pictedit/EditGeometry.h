// The arithmetic of the edits in picture windows, free of any window: the
// conversion between window and picture pixels, the text shadow offset, the
// inset sizing, resizing and hit tests, and the checks of a file drop.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

// A window coordinate as a picture coordinate, and a picture length as a
// window length, rounded halves to even.
int ToPicture(int windowCoordinate, double zoom);
int ToWindow(double pictureLength, double zoom);

// The distance of the text shadow for a font of this text height.
std::int16_t ShadowOffsetFor(int textHeight);

// --- Inset ------------------------------------------------------------------------

inline constexpr std::int16_t InsetMinimumWidth = 48;
inline constexpr std::int16_t InsetMinimumHeight = 36;

// The edge a resize drag moves (InsetDragState).
inline constexpr std::int16_t InsetEdgeLeft = 117;
inline constexpr std::int16_t InsetEdgeRight = 118;
inline constexpr std::int16_t InsetEdgeTop = 119;
inline constexpr std::int16_t InsetEdgeBottom = 120;
inline constexpr std::int16_t InsetEdgeNone = 121;

struct InsetSizing {
    std::int16_t width;
    std::int16_t height;
    double aspect;         // source width ÷ height
    double aspectInverse;  // source height ÷ width
};
// The size a new inset starts with: a landscape source keeps the width of
// the previous inset, a portrait or square one its height.
InsetSizing InsetSizeForSource(QSize source, std::int16_t previousWidth, std::int16_t previousHeight);

// Where a hovering pointer is on the inset frame from corner to corner +
// size (client pixels), grown by 2 pixels. A corner counts as its left or
// right edge.
enum class InsetHit { Outside, Inside, Left, Right, Top, Bottom };
InsetHit HitTestInset(QPoint corner, QSize size, QPoint pointer);
// Whether a press at this point starts a move (the frame shrunk by 2 pixels).
bool StartsInsetMove(QPoint corner, QSize size, QPoint pointer);

// The inset's place and size during a resize drag: corner in client pixels,
// size in picture pixels.
struct InsetFrame {
    int x;
    int y;
    std::int16_t width;
    std::int16_t height;
};
struct InsetScaling {
    double zoomX;
    double zoomY;
    bool freeScaling;
    double aspect;
    double aspectInverse;
};
// One pointer move of a resize drag of the edge: the dragged dimension
// follows the pointer down to its minimum, the other one follows the aspect
// unless scaling is free.
void ResizeInsetEdge(InsetFrame& frame, std::int16_t edge, QPoint pointer, const InsetScaling& scaling);
// A resize move counts only strictly inside the client area.
bool InsideClient(QPoint pointer, QSize client);

// --- Text block ------------------------------------------------------------------

// Whether the point lies on or inside the rectangle from (x, y) with this
// size (client pixels), bounds included.
bool InsideBlock(QPoint corner, QSize size, QPoint pointer);

// --- File drop -------------------------------------------------------------------

// The extension of a file name: from its last ".", at most 5 characters,
// a to z upper-cased; empty when the name has no ".".
QString DropExtension(const QString& path);

enum class DropCheck { Accepted, NotOneFile, NotBitmap };
DropCheck CheckDroppedFiles(const QStringList& files);

// A drop within the top-left 50 × 50 picture pixels, scaled to the window.
bool IsCornerDrop(QPoint clientPos, double zoomY);
