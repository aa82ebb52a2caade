#pragma once
// What the generated pictures of one branding profile need to know: names, colours, mark shape.
#include <QColor>
#include <QString>

enum class MarkShape
{
    FlameRing,
    WaveDiamond,
    Bars
};

struct Brand
{
    QString organization;
    QString device;
    QString tagline;
    MarkShape shape;
    QColor accent;
};
