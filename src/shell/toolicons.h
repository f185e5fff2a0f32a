#pragma once

#include <QIcon>
#include <QString>

// The picture of a toolbar command by its key (the main window's and the list windows'
// keys): the icon of the desktop's theme (Breeze or Adwaita when none is set), or, with no
// theme at hand, a picture of our own drawing that shows the same thing. A key that names
// no picture gives the null icon.
QIcon ToolIcon(const QString &key);

// Our own drawing of a key's picture, whatever the theme.
QIcon DrawnToolIcon(const QString &key);

// The theme the pictures come from; empty when none of ours is installed.
QString ToolIconTheme();
