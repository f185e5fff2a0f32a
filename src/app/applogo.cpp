/*
 * Draws the program's pictures at run time with QPainter onto transparent pixmaps. AppLogo scales
 * every coordinate by its size argument, so one routine serves any icon size. GlyphIcon always
 * paints a fixed 32-pixel tile, whatever the text.
 */
#include "app/applogo.h"

#include <QPainter>
#include <QPainterPath>

QPixmap AppLogo(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The tile keeps a 4% margin on each side; at size 64 it spans 2.56 to 61.44 pixels in both
    // directions.
    const QRectF r(size * 0.04, size * 0.04, size * 0.92, size * 0.92);
    p.setBrush(QColor(0x1f, 0x4e, 0x8c));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(r, size * 0.16, size * 0.16);
    // A mortar-board over the letter: the admissions office's own sign.
    QPainterPath cap;
    // The cap is a diamond traced top, right, bottom, left; at size 64 its top point is at (32,
    // 8.96) and its bottom at (32, 26.88).
    cap.moveTo(size * 0.5, size * 0.14);
    cap.lineTo(size * 0.86, size * 0.28);
    cap.lineTo(size * 0.5, size * 0.42);
    cap.lineTo(size * 0.14, size * 0.28);
    cap.closeSubpath();
    p.setBrush(QColor(0xf2, 0xc1, 0x4e));
    p.drawPath(cap);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(int(size * 0.46));
    p.setFont(f);
    p.setPen(Qt::white);
    // The letter's box starts at 0.36 of the height, so the letter is centred in the lower part
    // and only its top reaches the cap's lower point at 0.42.
    p.drawText(QRectF(0, size * 0.36, size, size * 0.58), Qt::AlignCenter, QStringLiteral("А"));
    return pixmap;
}

QIcon GlyphIcon(const QString &text, const QColor &colour)
{
    const int size = 32;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(2, 2, size - 4, size - 4), 6, 6);
    QFont f = p.font();
    f.setBold(true);
    // Two or more characters get the smaller 13-pixel font so that they fit inside the 28-pixel
    // tile; a single letter gets 18.
    f.setPixelSize(text.size() > 1 ? 13 : 18);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, text);
    return QIcon(pixmap);
}
