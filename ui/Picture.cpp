/*
 * Loads a resource image by name into a pixmap, keeping its pixel format.
 */
#include "Picture.h"

#include "catalogue/ImagePath.h"

#include <QImage>

QPixmap picture(const QString &fileName)
{
    return QPixmap::fromImage(QImage(ImagePath::instance().of(fileName)), Qt::NoFormatConversion);
}
