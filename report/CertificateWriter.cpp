#include "CertificateWriter.h"

#include "CertificateDocument.h"
#include "Defines.h"
#include "Language.h"
#include "SerialFileName.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextDocument>

QString CertificateWriter::pathFor(const QString &reportPath, const CertificateData &data)
{
    const QString name =
        QStringLiteral("%1_%2_certificate.pdf")
            .arg(SerialFileName::of(data.serial), data.issued.toString(QStringLiteral("yyyyMMdd-HHmm")));
    return QFileInfo(reportPath).dir().filePath(name);
}

QString CertificateWriter::write(const QString &reportPath, const CertificateData &data,
                                 const Language &language, QString *error)
{
    const QString path = pathFor(reportPath, data);
    QPdfWriter writer(path);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    writer.setResolution(300);
    writer.setTitle(language.translate(QStringLiteral("CertTitle")));
    writer.setCreator(QStringLiteral("onx-gui"));

    QTextDocument doc;
    // Laid out on the writer itself, so that point sizes are points on paper.
    doc.documentLayout()->setPaintDevice(&writer);
    doc.setDefaultFont(QFont(Defines::font, 9));
    doc.setHtml(CertificateDocument(data, language).html());
    doc.setPageSize(writer.pageLayout().paintRectPixels(writer.resolution()).size());
    doc.print(&writer);
    // QPdfWriter reports no failure of its own: a file that is not there or empty did not get written.
    if (QFileInfo(path).size() <= 0) {
        if (error)
            *error = path;
        return {};
    }
    return path;
}
