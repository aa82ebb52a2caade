#include "CertificateWriter.h"

#include "CertificateDocument.h"
#include "catalogue/Defines.h"
#include "catalogue/Language.h"
#include "device/SerialFileName.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextOption>

namespace {

constexpr int MaxSuffix = 999;
constexpr double MinPointSize = 6;

QString withSuffix(const QString &path, int n)
{
    if (n <= 1)
        return path;
    QString out = path;
    return out.insert(out.size() - 4, QStringLiteral("_%1").arg(n));
}

// Creates `path` only if it does not exist yet; false with `reason` otherwise.
bool writeNew(const QString &path, const QByteArray &bytes, QString *reason, bool *taken)
{
    QFile file(path);
    *taken = file.exists();
    if (*taken) {
        *reason = QStringLiteral("exists");
        return false;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *reason = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *reason = file.errorString();
        file.remove();
        return false;
    }
    file.close();
    return true;
}

} // namespace

QString CertificateWriter::pathFor(const QString &reportPath, const CertificateData &data)
{
    const QString name =
        QStringLiteral("%1_%2_certificate.pdf")
            .arg(SerialFileName::of(data.serial), data.issued.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    return QFileInfo(reportPath).dir().filePath(name);
}

QByteArray CertificateWriter::render(const CertificateData &data, const Language &language)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        writer.setResolution(300);
        writer.setTitle(language.translate(QStringLiteral("CertTitle")));
        writer.setCreator(QStringLiteral("onx"));

        QTextDocument doc;
        // Laid out on the writer itself, so that point sizes are points on paper.
        doc.documentLayout()->setPaintDevice(&writer);
        QFont font(Defines::font, 9);
        // The window's face and fallbacks, so that onx-report prints the same page as the window.
        font.setFamilies({Defines::font, QStringLiteral("URW Gothic"), QStringLiteral("WenQuanYi Micro Hei"),
                          QStringLiteral("DejaVu Sans")});
        // Without shaping no two letters become one glyph: text copied from the PDF is the text printed.
        font.setStyleStrategy(QFont::PreferNoShaping);
        doc.setDefaultFont(font);
        // Lines break between words only: a word or figure wider than its cell widens the column
        // instead of being split ("BESTAN" / "DEN").
        QTextOption wrap = doc.defaultTextOption();
        wrap.setWrapMode(QTextOption::WordWrap);
        doc.setDefaultTextOption(wrap);
        doc.setHtml(CertificateDocument(data, language).html());
        const QSizeF page = writer.pageLayout().paintRectPixels(writer.resolution()).size();
        doc.setPageSize(page);
        // Wide figures in a narrow font could push the last column off the paper: a smaller face
        // instead.
        while (doc.size().width() > page.width() && font.pointSizeF() > MinPointSize) {
            font.setPointSizeF(font.pointSizeF() - 0.5);
            doc.setDefaultFont(font);
        }
        doc.print(&writer);
    }
    return buffer.data();
}

QString CertificateWriter::write(const QString &reportPath, const CertificateData &data,
                                 const Language &language, QString *error, const QString &target)
{
    const QByteArray bytes = render(data, language);
    const QString base = target.isEmpty() ? pathFor(reportPath, data) : target;
    QString reason;
    bool taken = false;
    for (int n = 1; n <= (target.isEmpty() ? MaxSuffix : 1); ++n) {
        const QString path = withSuffix(base, n);
        if (writeNew(path, bytes, &reason, &taken))
            return path;
        if (!taken)
            break;
    }
    if (error)
        *error = QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(base), reason);
    return {};
}
