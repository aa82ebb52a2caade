#pragma once
// Logos, window icons and the small white widget icons, drawn as vector shapes with QPainter.
#include "Brand.h"

#include <QImage>
#include <QPainter>

namespace Marks {
// The brand mark alone, centred in `box`; `hole` is the colour of the mark's inner cut-out
// (fully transparent cuts through to the background).
void drawMark(QPainter &p, const QRectF &box, const Brand &brand, const QColor &ink, const QColor &hole);

QImage shortLogo(const Brand &brand, int width, int height);
QImage longLogo(const Brand &brand, int width, int height);
QImage windowIcon(const Brand &brand, int side);
QImage eyeIcon(int side, bool crossedOut);
QImage infoIcon(int side);
} // namespace Marks
