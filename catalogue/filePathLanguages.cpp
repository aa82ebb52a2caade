/*
 * Holds the resource folder path, which is read once when the first instance() call builds the
 * object.
 */
#include "filePathLanguages.h"

#include "ResourceFolder.h"

filePathLanguages &filePathLanguages::instance()
{
    static filePathLanguages single;
    return single;
}

filePathLanguages::filePathLanguages() : csv_path(resource_folder()) {}
