#pragma once
// The window paints with the raster engine only (no OpenGL widget, no GL plot canvas). On X11, Qt's xcb
// platform still loads its GLX or EGL integration at start (Mesa's drivers with it), which costs about
// 50 MB of resident memory for nothing. This switches it off before the application object exists,
// unless the user chose an integration in QT_XCB_GL_INTEGRATION.
void skip_unused_gl_integration();
