// Start-up to the first painted frame of the main window, and peak resident memory, for one launch.
// bench/startup.sh runs it repeatedly and summarises. ONX_BENCH_T0 holds the launch time (epoch ns)
// taken by the launcher just before exec, so process loading is counted too.
#include "app/GlIntegration.h"
#include "app/OnxGUI.h"
#include "app/Palette.h"
#include "ui/UI_helper.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

qint64 nowNs()
{
    return QDateTime::currentMSecsSinceEpoch() * 1000000;
}

class FirstPaint : public QObject
{
public:
    explicit FirstPaint(qint64 startNs) : t0(startNs) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen) {
            seen = true;
            const double ms = (nowNs() - t0) / 1e6;
            struct rusage usage
            {
            };
            getrusage(RUSAGE_SELF, &usage);
            std::printf("\nfirst_paint_ms %.1f peak_rss_mb %.1f\n", ms, usage.ru_maxrss / 1024.0);
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
        return false;
    }

private:
    qint64 t0;
    bool seen = false;
};

} // namespace

int main(int argc, char *argv[])
{
    const char *t0text = std::getenv("ONX_BENCH_T0");
    const qint64 t0 = t0text ? std::strtoll(t0text, nullptr, 10) : nowNs();
    skip_unused_gl_integration();
    QApplication app(argc, argv);
    QApplication::setStyle("Fusion");
    QApplication::setPalette(setup_color(0));
    install_font_fallbacks();
    OnxGUI window(0);
    FirstPaint probe(t0);
    window.installEventFilter(&probe);
    window.show();
    return app.exec();
}
