/*
 * Sets the variable only when it is unset, so the user's choice wins.
 */
#include "GlIntegration.h"

#include <QByteArray>
#include <QtGlobal>

void skip_unused_gl_integration()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", QByteArrayLiteral("none"));
}
