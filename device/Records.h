#pragma once
// The three records of one poll, handed between threads as one value. The pointers are never null
// (an empty record stands for "none yet") and the records they point to are never changed.
#include "Record.h"

#include <QMetaType>

struct Records
{
    RecordPtr DataDict = std::make_shared<const Record>();
    RecordPtr ParamDict = std::make_shared<const Record>();
    RecordPtr VELRawDict = std::make_shared<const Record>();
};

Q_DECLARE_METATYPE(Records)
