// onx-imagegen OUTDIR [ICONDIR]: draws every picture of the resource folder "Images" into OUTDIR and, with
// ICONDIR, each profile's window icon in the freedesktop sizes into ICONDIR/p<profile>/<side>.png for the
// package. The PNGs are committed; this program is run by hand when a picture needs to change.
#include "DevicePicture.h"
#include "InfoFigure.h"
#include "Marks.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

namespace {

// Pixel sizes per profile for the short logo, long logo and device picture, plus the square icon's
// side.
struct ProfileSizes
{
    QSize shortLogo, longLogo, device;
    int icon;
};

// Indexed by profile number 0 to 2, in step with `sizes`. The index also becomes the "p<n>" part
// of every file name, so the order of both arrays must match.
const Brand brands[] = {
    {"Orvessa SA", QString::fromUtf8("Veldrin™ On-X"), "GAS QUALITY SENSING", MarkShape::FlameRing,
     QColor("#28D791")},
    {"Dravik", "KLT 5", "GAS ANALYSIS", MarkShape::WaveDiamond, QColor(86, 180, 233)},
    {"PMR", "PMR On-X", "GAS METERING", MarkShape::Bars, QColor(242, 169, 0)},
};

const ProfileSizes sizes[] = {
    {{250, 210}, {600, 280}, {250, 100}, 64},
    {{250, 77}, {250, 123}, {250, 100}, 64},
    {{160, 90}, {212, 99}, {160, 100}, 128},
};

// `suffix` names the file as info_figure_<suffix>.png. The last FigureTexts value is the `chinese`
// flag, set only for the Chinese texts.
const struct
{
    const char *suffix;
    FigureTexts texts;
} figures[] = {
    {"en",
     {"Reference conditions t1/t2, p2", "Combustion reference  t1",
      "The heating value Hs / Hi is the energy released when the gas burns completely, with gas, air and "
      "combustion products at the temperature t1.",
      "Metering reference  t2, p2",
      QString::fromUtf8(
          "The gas volume the value refers to (1\u00a0m³) is measured at the temperature t2 and the "
          "pressure p2."),
      "Notation", "combustion temperature", "metering temperature", "metering pressure", false}},
    {"de",
     {"Referenzbedingungen t1/t2, p2", "Verbrennungsbezug  t1",
      QString::fromUtf8(
          "Brennwert Hs bzw. Heizwert Hi: die Energie, die bei vollständiger Verbrennung des Gases "
          "frei wird; Gas, Luft und Verbrennungsprodukte haben dabei die Temperatur t1."),
      "Volumenbezug  t2, p2",
      QString::fromUtf8(
          "Das Gasvolumen, auf das sich der Wert bezieht (1\u00a0m³), gilt bei der Temperatur t2 und "
          "dem Druck p2."),
      "Schreibweise", "Temperatur Verbrennung", "Temperatur Volumen", "Druck Volumen", false}},
    {"zh",
     {QString::fromUtf8("参比条件 t1/t2, p2"), QString::fromUtf8("燃烧参比  t1"),
      QString::fromUtf8(
          "发热量 Hs / Hi 是气体完全燃烧时释放的能量，燃烧前的气体、空气及燃烧产物均处于温度 t1。"),
      QString::fromUtf8("计量参比  t2, p2"),
      QString::fromUtf8("数值所对应的气体体积（1\u00a0m³）按温度 t2 和压力 p2 计量。"),
      QString::fromUtf8("表示方法"), QString::fromUtf8("燃烧温度"), QString::fromUtf8("计量温度"),
      QString::fromUtf8("计量压力"), true}},
};

// Each side is written as <side>.png under each profile's folder, which makes 3 × 7 = 21 files.
const int desktopIconSides[] = {16, 24, 32, 48, 64, 128, 256};

// Failure is reported on stderr and returned rather than stopping the run, so callers can go on
// writing the remaining pictures.
bool save(const QImage &image, const QDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    if (image.save(path, "PNG"))
        return true;
    QTextStream(stderr) << "cannot write " << path << "\n";
    return false;
}

bool saveDesktopIcons(const QDir &iconDir)
{
    bool ok = true;
    for (int profile = 0; profile < 3; ++profile) {
        const QString sub = QString("p%1").arg(profile);
        // A folder that cannot be created ends the whole icon export at once. A single failed
        // image write only clears `ok` and the loop continues.
        if (!iconDir.mkpath(sub)) {
            QTextStream(stderr) << "cannot create " << iconDir.filePath(sub) << "\n";
            return false;
        }
        for (const int side : desktopIconSides)
            ok &= save(Marks::windowIcon(brands[profile], side), QDir(iconDir.filePath(sub)),
                       QString("%1.png").arg(side));
    }
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    // Without a chosen platform, the offscreen one lets the program run with no display. It has to
    // be set before QGuiApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Exit code 2 means wrong arguments; 1 means a folder or file could not be written.
    if (argc != 2 && argc != 3) {
        QTextStream(stderr) << "usage: onx-imagegen OUTDIR [ICONDIR]\n";
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        QTextStream(stderr) << "cannot create " << out.path() << "\n";
        return 1;
    }

    bool ok = true;
    // Each profile writes five files: logo_short_p<n>.png, logo_long, device, icon and blank. `ok
    // &= save(...)` still calls save after an earlier failure, unlike `&&`.
    for (int profile = 0; profile < 3; ++profile) {
        const Brand &brand = brands[profile];
        const ProfileSizes &size = sizes[profile];
        const QString suffix = QString("_p%1.png").arg(profile);
        ok &= save(Marks::shortLogo(brand, size.shortLogo.width(), size.shortLogo.height()), out,
                   "logo_short" + suffix);
        ok &= save(Marks::longLogo(brand, size.longLogo.width(), size.longLogo.height()), out,
                   "logo_long" + suffix);
        ok &= save(devicePicture(brand, size.device.width(), size.device.height()), out, "device" + suffix);
        ok &= save(Marks::windowIcon(brand, size.icon), out, "icon" + suffix);
        // The blank picture is a fully transparent image the size of the device picture.
        QImage blank(size.device, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        ok &= save(blank, out, "blank" + suffix);
    }
    // The eye and info icons do not depend on a brand and are written only once.
    ok &= save(Marks::eyeIcon(32, false), out, "eye_white.png");
    ok &= save(Marks::eyeIcon(32, true), out, "hidden_white.png");
    ok &= save(Marks::infoIcon(20), out, "circled_latin_small_letter_i_u24D8_icon_20x20_white.png");
    for (const auto &figure : figures)
        ok &= save(infoFigure(figure.texts, 800, 484), out, QString("info_figure_%1.png").arg(figure.suffix));
    if (argc == 3)
        ok &= saveDesktopIcons(QDir(QString::fromLocal8Bit(argv[2])));
    // Any failed write makes the exit code 1, even though every other picture has still been
    // written.
    return ok ? 0 : 1;
}
