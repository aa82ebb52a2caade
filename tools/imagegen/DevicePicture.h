#pragma once
// Side view of the compact sensor housing with its gas fittings and cable gland, labelled with the
// profile's device name.
#include "Brand.h"

#include <QImage>

QImage devicePicture(const Brand &brand, int width, int height);
