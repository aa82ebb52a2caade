/*
 * Builds the About box in a fixed order from the constructor: the widgets are made, wired and laid
 * out, and then filled with text from the language catalogue. Every visible string, including the
 * OK button, is set in update_text, so calling that public method again relabels the whole dialog
 * in the current language.
 */
#include "AboutDialog.h"

#include "LibraryVersions.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "version/BuildVersion.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent), langua(Language::instance())
{
    // Order matters here: control and appearance use the labels and button that geometry creates.
    geometry();
    control();
    appearance();
    update_text();
}

void AboutDialog::geometry()
{
    titleLabel = new QLabel(this);
    versionLabel = new QLabel(this);
    librariesLabel = new QLabel(this);
    licenceLabel = new QLabel(this);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
}

void AboutDialog::control()
{
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The title stays unselectable, while the version, library and licence texts can be copied
    // with the mouse.
    for (QLabel *label : {versionLabel, librariesLabel, licenceLabel})
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void AboutDialog::appearance()
{
    auto *layout = new QVBoxLayout(this);
    for (QLabel *label : {titleLabel, versionLabel, librariesLabel, licenceLabel}) {
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    layout->addWidget(buttons);
    QFont title = titleLabel->font();
    title.setBold(true);
    // The title font is 1.3 times the label's default size.
    title.setPointSizeF(title.pointSizeF() * 1.3);
    titleLabel->setFont(title);
    setMinimumWidth(520);
}

void AboutDialog::update_text()
{
    setWindowTitle(langua.translate("About"));
    titleLabel->setText(langua.translate("InterfaceTitle"));
    QString version = keyText(langua, "AboutVersion", {BuildVersion::number()});
    // When the build string is empty, the version label keeps to one line.
    if (!BuildVersion::build().isEmpty())
        version += QLatin1Char('\n') + keyText(langua, "AboutBuild", {BuildVersion::build()});
    versionLabel->setText(version);
    librariesLabel->setText(
        keyText(langua, "AboutLibraries", {library_versions().join(QStringLiteral(", "))}));
    licenceLabel->setText(langua.translate("CopyrightText") + QStringLiteral("\n\n") +
                          langua.translate("AboutLicences"));
    buttons->button(QDialogButtonBox::Ok)->setText(langua.translate("OK"));
}
