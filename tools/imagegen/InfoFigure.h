#pragma once
// The figure of the combustion and metering reference conditions, in one language.
#include <QImage>
#include <QString>

struct FigureTexts
{
    QString title;
    QString combustionTitle;
    QString combustionText;
    QString meteringTitle;
    QString meteringText;
    QString notation;
    QString t1Caption;
    QString t2Caption;
    QString p2Caption;
    bool chinese;
};

QImage infoFigure(const FigureTexts &texts, int width, int height);
