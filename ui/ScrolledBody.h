#pragma once
// A page's body below its header, in a frameless area that scrolls when the window is smaller than the
// body: a page taller than a laptop screen keeps its header and first block in view and the rest
// one wheel turn away, instead of running off the window. Main thread.
class QScrollArea;
class QWidget;

QScrollArea *scrolled_body(QWidget *body, QWidget *page);
