#pragma once

#include <QIcon>
#include <QPixmap>

// The program's logo, drawn rather than shipped.
QPixmap AppLogo(int size);
// A small toolbar picture: a letter or two on a coloured tile.
QIcon GlyphIcon(const QString &text, const QColor &colour);
