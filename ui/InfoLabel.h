#pragma once
// An information icon; a mouse press opens a modal message box with the translation of `info_text`.
// Main thread.
#include <QWidget>

class QLabel;

class InfoLabel : public QWidget
{
    Q_OBJECT
public:
    explicit InfoLabel(const QString &info_text, QWidget *parent = nullptr);

    const QString info_text;
    QLabel *label = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void geometry();
    void control();
    void appearance();
    void showInfo();
};
