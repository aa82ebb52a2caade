#include "FittedPicture.h"

#include "Picture.h"

// Scales a resource picture down to a height limit, keeping aspect.
QPixmap fitted_picture(const QString &fileName, int maxHeight)
{
    const QPixmap original = picture(fileName);
    // A null picture, or one no taller than maxHeight, comes back unscaled.
    if (original.isNull() || original.height() <= maxHeight)
        return original;
    return original.scaledToHeight(maxHeight, Qt::SmoothTransformation);
}
