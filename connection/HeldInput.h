#pragma once
// Holds the user's input to a widget and its children back while active, and hands it over in its
// order once released: clicks and keys made during a wait act on what the widget shows after it, as
// they would had the program been busy. Painting and every other event go on meanwhile.
// Main thread.
#include <QObject>
#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

class QEvent;
class QWidget;

class HeldInput : public QObject
{
    Q_OBJECT
public:
    // `area` must outlive this object.
    explicit HeldInput(QWidget &area, QObject *parent = nullptr);
    ~HeldInput() override;

    void hold();
    // Posts what was held to its receivers, in order; does nothing when not holding.
    void release();
    bool holding() const { return active; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inArea(QObject *watched) const;

    QWidget &area;
    bool active = false;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held;
};
