/*
 * An information icon that opens a frameless modal box with the translation of its key when
 * pressed.
 */
#include "InfoLabel.h"

#include "Picture.h"
#include "SharedFont.h"
#include "catalogue/Language.h"

#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

InfoLabel::InfoLabel(const QString &infoKey, QWidget *parent) : QWidget(parent), info_text(infoKey)
{
    geometry();
    control();
    appearance();
}

void InfoLabel::geometry()
{
    label = new QLabel(this);
}

void InfoLabel::control()
{
    label->setPixmap(picture("circled_latin_small_letter_i_u24D8_icon_20x20_white.png"));
}

void InfoLabel::appearance()
{
    // Fixed at the icon's 20 by 20 pixels, so a title row does not stretch it.
    label->setFixedSize(20, 20);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0); // the icon sits in a title row: no frame of its own
    box->addWidget(label);
}

void InfoLabel::mousePressEvent(QMouseEvent *event)
{
    // Accepted, so the press does not reach the parent widget as well.
    event->accept();
    showInfo();
}

void InfoLabel::showInfo()
{
    QMessageBox box(this);
    box.setFont(shared_font());
    box.setStyleSheet("QLabel{font-size: 8pt;}");
    box.setWindowFlags(box.windowFlags() | Qt::FramelessWindowHint);
    box.setIcon(QMessageBox::Information);
    // Translated when shown, so the box follows the current language.
    box.setText(Language::instance().translate(info_text));
    box.setStandardButtons(QMessageBox::Close);
    // exec blocks here until Close; the box lives on this stack frame.
    box.exec();
}
