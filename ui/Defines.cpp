#include "Defines.h"

// Both indices are range-checked; unitSystem counts from 1, so 1 selects units[0].
QString Defines::unitText(int valueIndex, int unitSystem)
{
    if (valueIndex < 0 || valueIndex >= unitsVal.size() || unitSystem < 1 || unitSystem > units.size())
        return {};
    return units[unitSystem - 1][unitsVal[valueIndex]];
}
