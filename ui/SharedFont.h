#pragma once
// The shared font of every page (Defines::font at the default size) and the fonts that stand in for it
// where "Century Gothic" is not installed. Main thread.
#include <QFont>

QFont shared_font();

// Maps "Century Gothic" onto its free look-alike, then onto fonts that carry the Chinese texts. Call once,
// after the QApplication exists and before the first widget is built.
void install_font_fallbacks();
