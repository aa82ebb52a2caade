/*
 * Builds the generator's fonts by family name, all unhinted with a rounded pixel size, and its
 * blank canvases.
 */
#include "Draw.h"

namespace Draw {

namespace {
QFont font(const QString &family, qreal pixelSize, int weight)
{
    QFont f(family);
    // Pixel sizes are whole numbers, so qRound turns 14.4 into 14 and 10.5 into 11.
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}
} // namespace

QFont displayFont(qreal pixelSize, int weight, qreal letterSpacingPercent)
{
    QFont f = font("URW Gothic", pixelSize, weight);
    f.setLetterSpacing(QFont::PercentageSpacing, letterSpacingPercent);
    return f;
}

QFont bodyFont(qreal pixelSize, int weight)
{
    return font("DejaVu Sans", pixelSize, weight);
}

QFont cjkFont(qreal pixelSize, int weight)
{
    return font("WenQuanYi Micro Hei", pixelSize, weight);
}

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so the fill is needed before painting.
    image.fill(Qt::transparent);
    return image;
}

} // namespace Draw
