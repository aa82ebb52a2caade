#pragma once
// The resource folder "Images" beside the executable, for pictures. One instance per process, created on
// first use (a QCoreApplication must exist by then); immutable afterwards, so any thread may read it.
#include <QString>

class ImagePath
{
public:
    static ImagePath &instance();

    // The folder path, ending in the separator.
    const QString image_path;

    // Full path of a picture file in the folder.
    QString of(const QString &fileName) const;

    ImagePath(const ImagePath &) = delete;
    ImagePath &operator=(const ImagePath &) = delete;

private:
    ImagePath();
};
