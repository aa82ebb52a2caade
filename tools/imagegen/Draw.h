#pragma once
// Small painting helpers shared by the generator's drawings.
#include <QFont>
#include <QImage>
#include <QString>

namespace Draw {
// Latin display text (a geometric sans), Latin body text, and Chinese text.
QFont displayFont(qreal pixelSize, int weight = QFont::Normal, qreal letterSpacingPercent = 100);
QFont bodyFont(qreal pixelSize, int weight = QFont::Normal);
QFont cjkFont(qreal pixelSize, int weight = QFont::Normal);

QImage transparentImage(int width, int height);
} // namespace Draw
