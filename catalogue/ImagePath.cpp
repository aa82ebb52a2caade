/*
 * Creates the process's single image-folder object and joins picture file names onto its folder
 * path.
 */
#include "ImagePath.h"

#include "ResourceFolder.h"

ImagePath &ImagePath::instance()
{
    static ImagePath single;
    return single;
}

ImagePath::ImagePath() : image_path(resource_folder()) {}

QString ImagePath::of(const QString &fileName) const
{
    // Plain concatenation, since image_path already ends in the separator.
    return image_path + fileName;
}
