#pragma once
// A picture of the resource folder, scaled down (never up, aspect kept) to at most `maxHeight` pixels, so
// the branding pictures leave room for the page on a 768-pixel-high laptop screen. A missing file gives an
// empty picture. Main thread.
#include <QPixmap>
#include <QString>

QPixmap fitted_picture(const QString &fileName, int maxHeight);
