// Compiled with the core library's settings and the Qt Widgets headers reachable: it must
// not build, or the core library could grow a dependency on widgets unnoticed.
#include <QtWidgets/QWidget>

int probe()
{
    QWidget w;
    return w.width();
}
