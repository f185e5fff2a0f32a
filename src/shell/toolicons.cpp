/*
 * Maps toolbar command keys to icons, preferring the desktop theme's icon and otherwise painting a
 * picture of our own. Each key has one row in Pictures giving the theme icon names to try, a shape
 * and a colour; pictureOf finds the row, and draw paints its shape at any pixel size. ToolIcon
 * first lets chooseTheme settle on a theme once per process, then tries the theme names in order,
 * falls back to DrawnToolIcon, and keeps the result per key. ToolIconTheme reports the theme
 * settled on.
 */
#include "shell/toolicons.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStandardPaths>

#include <cmath>

namespace {

// Each shape is painted by its own case in draw; a new shape needs a case there or it paints
// nothing.
enum class Shape { Printer, Magnifier, Page, Folder, Disk, ArrowUp, ArrowDown, Cross, Refresh, House, Book, People,
                   Star, Question, Pencil, Pages, Table, Send };

struct Picture
{
    // Matched case-sensitively against the whole key asked for.
    const char *key;
    // Tried left to right; the first one the theme has wins.
    const char *themeNames; // alternatives, separated by blanks
    Shape shape;
    // Outlines use it darkened by 130 and fills lightened by 170, while some shapes fill with it
    // as it is.
    QColor colour;
};

const QColor Ink(0x37, 0x47, 0x4f), Blue(0x1f, 0x6f, 0xc0), Green(0x2e, 0x7d, 0x32), Red(0xc6, 0x28, 0x28),
    Amber(0xe0, 0x9a, 0x1a), Brown(0x8d, 0x5b, 0x2a);

// A blank theme name: the theme's picture is pale grey, the look of a button that does
// nothing (Adwaita's properties, copy, send, documents and home), so ours is drawn.
const Picture Pictures[] = {
    // The main window.
    {"SpravStud", "system-users user-info", Shape::People, Blue},
    {"keyNew", "document-new", Shape::Page, Ink},
    {"Open", "document-open", Shape::Folder, Amber},
    {"Save", "document-save-as document-save", Shape::Disk, Blue},
    {"Print", "document-print", Shape::Printer, Ink},
    {"Search", "system-search edit-find", Shape::Magnifier, Blue},
    {"SpravMe", "", Shape::House, Brown},
    {"SpravSpec", "accessories-dictionary", Shape::Book, Green},
    {"SpravDisc", "accessories-text-editor", Shape::Pencil, Green},
    {"SpravPrivel", "emblem-favorite starred", Shape::Star, Amber},
    {"SpravDoc", "", Shape::Pages, Green},
    {"Reg", "address-book-new x-office-address-book", Shape::Book, Brown},
    {"UchDoc", "document-open-recent", Shape::Table, Brown},
    {"keyKonkurs", "x-office-spreadsheet applications-office", Shape::Table, Red},
    {"keyOtchIsp", "", Shape::Pencil, Red},
    {"keyObn", "system-software-update view-refresh", Shape::Refresh, Green},
    {"keyStart", "help-browser help-faq", Shape::Question, Amber},
    {"keyHelp", "help-contents", Shape::Book, Blue},
    // The list windows.
    {"keyAdd", "document-new list-add", Shape::Page, Ink},
    {"keyEdit", "", Shape::Pencil, Blue},
    {"keyCopy", "", Shape::Pages, Blue},
    {"keyDel", "edit-delete", Shape::Cross, Red},
    {"keyImp", "document-open", Shape::Folder, Amber},
    {"keyUp", "", Shape::ArrowUp, Green},
    {"keyUp1", "", Shape::ArrowUp, Green},
    {"keyDown", "", Shape::ArrowDown, Green},
    {"keyDown1", "", Shape::ArrowDown, Green},
    {"keyCopyTo", "", Shape::Send, Blue},
    {"PrintV", "document-print", Shape::Printer, Ink},
    {"keySved", "document-print-preview document-print", Shape::Printer, Blue},
    // The document window.
    {"keyAllDay", "edit-clear-all edit-clear", Shape::Cross, Amber},
    {"keyPrint", "document-print", Shape::Printer, Ink},
    {"keyFormZach", "view-list-details x-office-spreadsheet", Shape::Table, Blue},
    {"keyVerify", "emblem-default dialog-ok", Shape::Magnifier, Green},
    {"keySaveZach", "emblem-ok-symbolic document-save", Shape::Star, Green},
};

// A linear search in table order, so if a key appeared twice only its first row would count; the
// pointer is into the static table and stays valid.
const Picture *pictureOf(const QString &key)
{
    for (const Picture &p : Pictures)
        if (key == QLatin1String(p.key))
            return &p;
    return nullptr;
}

// A picture drawn on a 24-unit square.
QPixmap draw(Shape shape, const QColor &colour, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates below are in 24 units whatever the size; at 48 pixels the scale is 2, so the
    // rect (7, 3, 10, 7) covers 14 to 34 pixels across.
    p.scale(size / 24.0, size / 24.0);
    // The pen width scales with the picture too: 1.6 units is about 1.07 pixels at 16 and 3.2 at
    // 48.
    const QPen pen(colour.darker(130), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QColor fill = colour.lighter(170);
    p.setBrush(fill);
    // Draws a page with a 5-unit folded corner and leaves the brush white, so a case that fills
    // something after it must set its brush again, as Send does.
    const auto page = [&p](qreal x, qreal y, qreal w, qreal h) {
        QPainterPath path;
        path.moveTo(x, y);
        path.lineTo(x + w - 5, y);
        path.lineTo(x + w, y + 5);
        path.lineTo(x + w, y + h);
        path.lineTo(x, y + h);
        path.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(path);
    };
    switch (shape) {
    case Shape::Printer:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 3, 10, 7));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
        p.setBrush(Qt::white);
        // Painted after the body so the paper overlaps it in front.
        p.drawRect(QRectF(7, 14, 10, 7));
        p.drawLine(QPointF(9, 17), QPointF(15, 17));
        break;
    case Shape::Magnifier:
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(3, 3, 12, 12));
        // A thicker pen for the handle alone; the lens already drew with the thin one.
        p.setPen(QPen(colour.darker(130), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, 14), QPointF(20, 20));
        break;
    case Shape::Page:
        page(5, 3, 14, 18);
        p.drawLine(QPointF(8, 10), QPointF(16, 10));
        p.drawLine(QPointF(8, 14), QPointF(16, 14));
        break;
    case Shape::Pages:
        page(3, 2, 12, 15);
        // The second page is painted last, so it lies over the lower right of the first.
        page(9, 7, 12, 15);
        break;
    case Shape::Folder: {
        QPainterPath path;
        path.moveTo(2, 6);
        path.lineTo(9, 6);
        path.lineTo(11, 8);
        path.lineTo(22, 8);
        path.lineTo(22, 20);
        path.lineTo(2, 20);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Shape::Disk:
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 3, 10, 6));
        p.drawRect(QRectF(6, 13, 12, 8));
        break;
    case Shape::ArrowUp:
    case Shape::ArrowDown: {
        QPolygonF arrow{{12, 3}, {21, 12}, {15, 12}, {15, 21}, {9, 21}, {9, 12}, {3, 12}};
        // Mirrors each point across the middle line: the tip (12, 3) becomes (12, 21) and the base
        // at y 21 moves to y 3.
        if (shape == Shape::ArrowDown)
            for (QPointF &pt : arrow)
                pt.setY(24 - pt.y());
        p.setBrush(colour);
        p.drawPolygon(arrow);
        break;
    }
    case Shape::Cross:
        p.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(19, 19));
        p.drawLine(QPointF(19, 5), QPointF(5, 19));
        break;
    case Shape::Refresh: {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree: the arc starts at 60 degrees and runs 290, leaving
        // a 70-degree gap at the upper right where the arrowhead goes.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 290 * 16);
        p.setBrush(colour);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF{{14, 2}, {21, 5}, {15, 10}});
        break;
    }
    case Shape::House:
        p.drawPolygon(QPolygonF{{12, 3}, {22, 12}, {19, 12}, {19, 21}, {5, 21}, {5, 12}, {2, 12}});
        p.setBrush(Qt::white);
        p.drawRect(QRectF(10, 14, 4, 7));
        break;
    case Shape::Book:
        p.drawRoundedRect(QRectF(4, 3, 16, 18), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 6, 10, 4));
        break;
    case Shape::People:
        p.drawEllipse(QRectF(4, 4, 7, 7));
        p.drawEllipse(QRectF(13, 4, 7, 7));
        // The chord rects reach to y 28, past the 24-unit square, so only their upper halves show
        // as shoulders.
        p.drawChord(QRectF(2, 12, 11, 16), 0, 180 * 16);
        p.drawChord(QRectF(11, 12, 11, 16), 0, 180 * 16);
        break;
    case Shape::Star: {
        QPolygonF star;
        // Ten points alternating outer radius 10 and inner 4.2, every 36 degrees starting straight
        // up; the centre sits at y 12.5 to balance the shape.
        for (int i = 0; i < 10; ++i) {
            const qreal r = i % 2 ? 4.2 : 10;
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(12 + r * std::cos(a), 12.5 + r * std::sin(a));
        }
        p.setBrush(colour);
        p.drawPolygon(star);
        break;
    }
    case Shape::Question: {
        p.setBrush(colour);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        QFont f = p.font();
        f.setBold(true);
        // The pixel size is in the scaled units as well, so the mark grows with the picture.
        f.setPixelSize(15);
        p.setFont(f);
        // drawText paints with the pen, so the question mark comes out white on the coloured disc.
        p.setPen(Qt::white);
        p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case Shape::Pencil:
        p.setBrush(fill);
        p.drawPolygon(QPolygonF{{16, 3}, {21, 8}, {9, 20}, {3, 21}, {4, 15}});
        p.drawLine(QPointF(4, 15), QPointF(9, 20));
        break;
    case Shape::Table:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 4, 18, 16));
        p.drawLine(QPointF(3, 9), QPointF(21, 9));
        p.drawLine(QPointF(3, 14), QPointF(21, 14));
        p.drawLine(QPointF(10, 4), QPointF(10, 20));
        break;
    case Shape::Send:
        page(3, 3, 12, 16);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF{{13, 10}, {21, 15}, {13, 20}});
        break;
    }
    return pm;
}

// A theme counts as installed when any search path holds its folder with an index.theme file.
bool themeInstalled(const QString &name)
{
    for (const QString &dir : QIcon::themeSearchPaths())
        if (QFileInfo::exists(QDir(dir).filePath(name + QStringLiteral("/index.theme"))))
            return true;
    return false;
}

// A desktop that names no theme (or only the bare hicolor) gets ours.
void chooseTheme()
{
    // A function-local static, so the choice runs once in a process; a later change of theme by
    // the desktop does not rerun it.
    static const bool chosen = [] {
        // Platforms without a desktop (offscreen, a bare X server) look nowhere by themselves.
        QStringList paths = QIcon::themeSearchPaths();
        // The data-location icon folders are added after the existing paths, and only those not
        // already listed.
        for (const QString &dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                            QStandardPaths::LocateDirectory))
            if (!paths.contains(dir))
                paths << dir;
        QIcon::setThemeSearchPaths(paths);
        // Breeze is tried before Adwaita, and the loop stops at the first one installed.
        for (const char *name : {"breeze", "Adwaita"}) {
            const QString theme = QString::fromLatin1(name);
            if (!themeInstalled(theme))
                continue;
            const QString current = QIcon::themeName();
            // A named theme that is installed and is not hicolor is kept as it is.
            if (current.isEmpty() || current == u"hicolor" || !themeInstalled(current))
                QIcon::setThemeName(theme);
            if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == u"hicolor")
                QIcon::setFallbackThemeName(theme);
            return true;
        }
        // With neither installed, the theme settings stay untouched and ToolIcon falls back to
        // drawing for any name the current theme lacks.
        return false;
    }();
    Q_UNUSED(chosen);
}

} // namespace

QIcon DrawnToolIcon(const QString &key)
{
    const Picture *picture = pictureOf(key);
    if (!picture)
        return {};
    QIcon icon;
    // Four sizes, so QIcon can pick the nearest one for a toolbar instead of scaling a single
    // picture.
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(draw(picture->shape, picture->colour, size));
    return icon;
}

QIcon ToolIcon(const QString &key)
{
    const Picture *picture = pictureOf(key);
    if (!picture)
        return {};
    // Found once a key: every window's toolbar asks again, and a theme look-up reads the
    // theme's folders each time.
    static QHash<QString, QIcon> found;
    // Whatever a key first resolved to is returned from then on, including a drawn picture.
    if (const auto it = found.constFind(key); it != found.constEnd())
        return *it;
    // Run before the look-up so the search paths and theme name are in place when hasThemeIcon
    // reads them.
    chooseTheme();
    QIcon icon;
    // A blank list splits into no names, so those keys always go to the drawing.
    for (const QString &name : QString::fromLatin1(picture->themeNames).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (QIcon::hasThemeIcon(name)) {
            icon = QIcon::fromTheme(name);
            break;
        }
    if (icon.isNull())
        icon = DrawnToolIcon(key);
    found.insert(key, icon);
    return icon;
}

QString ToolIconTheme()
{
    chooseTheme();
    // The theme name is given only when its folder is really found, so a name set but not
    // installed gives an empty text.
    return themeInstalled(QIcon::themeName()) ? QIcon::themeName() : QString();
}
