/*
 * Works out where the main window opens, from the texts stored in the settings and from the
 * monitors the window reports, and writes its placement back. Stored values are in twips, while
 * monitor geometry and work areas come in pixels and are scaled by the layout's twips per pixel,
 * with halves rounded to even. MainPosCompute falls back to FixedPlacement when the screens or the
 * values cannot be used. It uses a default placement on the nearest monitor's work area when the
 * window would lie outside it.
 */
#include "shell/placement.h"

#include "shell/settings.h"

#include <cmath>
#include <limits>

namespace {

const QString SectionSettings = QStringLiteral("Settings");

// Half goes to the even neighbour.
qint64 roundEven(double v) { return qint64(std::nearbyint(v)); }

// A stored number within the range of a 32-bit integer.
std::optional<double> storedNumber(const QString &text)
{
    const auto v = SettingToNumber(text);
    // Text that is not a number, or beyond ±2147483647, gives nothing; MainPosCompute treats that
    // as unusable.
    if (!v || std::fabs(*v) > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return v;
}

// Rectangles that only touch or lie apart give 0; (0,0,100,100) and (50,50,200,200) share 50 × 50
// = 2500.
qint64 overlap(const Rect &a, const Rect &b)
{
    const qint64 w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const qint64 h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// The gap between edges, zero along an axis where the ranges overlap: (0,0,10,10) and
// (13,14,20,20) are 3 and 4 apart, so the distance is 5.
double distance(const Rect &a, const Rect &b)
{
    const double dx = double(std::max<qint64>({0, b.left - a.right, a.left - b.right}));
    const double dy = double(std::max<qint64>({0, b.top - a.bottom, a.top - b.bottom}));
    return std::hypot(dx, dy);
}

} // namespace

// At 15 twips per pixel, a left edge of 10 pixels becomes 150 twips.
Rect RectToTwips(const Rect &p, double tx, double ty)
{
    return {roundEven(double(p.left) * tx), roundEven(double(p.top) * ty), roundEven(double(p.right) * tx),
            roundEven(double(p.bottom) * ty)};
}

Rect RectToPixels(const Rect &t, double tx, double ty)
{
    return {roundEven(double(t.left) / tx), roundEven(double(t.top) / ty), roundEven(double(t.right) / tx),
            roundEven(double(t.bottom) / ty)};
}

bool RectInArea(const Rect &r, const Rect &a)
{
    // 120 twips is 8 pixels at 15 twips per pixel, so an edge may lie that far outside the area.
    constexpr qint64 m = 120;
    const auto within = [](qint64 v, qint64 lo, qint64 hi) { return lo - m <= v && v <= hi + m; };
    return within(r.left, a.left, a.right) && within(r.right, a.left, a.right) && within(r.top, a.top, a.bottom)
           && within(r.bottom, a.top, a.bottom);
}

int NearestMonitor(const QList<MonitorInfo> &monitors, const Rect &w)
{
    // Only a strictly larger overlap replaces the best, so ties go to the first monitor; with no
    // overlap the closest by edge distance is taken, again first on a tie, and an empty list gives
    // -1.
    int best = -1;
    qint64 bestOverlap = 0;
    for (int i = 0; i < monitors.size(); ++i) {
        const qint64 o = overlap(monitors[i].geometry, w);
        if (o > bestOverlap) {
            bestOverlap = o;
            best = i;
        }
    }
    if (best >= 0)
        return best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < monitors.size(); ++i) {
        const double d = distance(monitors[i].geometry, w);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

Rect WorkArea(bool primaryOnly, const ScreenLayout &s, const Rect &windowPixels)
{
    // A primary index out of range falls back to monitor 0, and an empty list to an all-zero Rect.
    Rect area = s.monitors.value(s.primary, s.monitors.value(0)).workArea;
    if (!primaryOnly && s.monitors.size() > 1) {
        const int i = NearestMonitor(s.monitors, windowPixels);
        if (i >= 0)
            area = s.monitors[i].workArea;
    }
    return area;
}

Placement DefaultPlacement(const Rect &a)
{
    const double w = double(a.right - a.left);
    const double h = double(a.bottom - a.top);
    // An area of (0,0,19200,10800) gives left 1920, top 1080, width 15360 and height 8640.
    return {roundEven(double(a.left) + 0.1 * w), roundEven(double(a.top) + 0.1 * h), roundEven(0.8 * std::fabs(w)),
            roundEven(0.8 * std::fabs(h)), StateNormal};
}

Placement MainPosCompute(const StoredPlacement &stored, const ScreenLayout &s)
{
    // Without monitors, or with a scale that is not positive, nothing can be converted.
    if (s.monitors.isEmpty() || s.twipsPerPixelX <= 0 || s.twipsPerPixelY <= 0)
        return FixedPlacement;
    const double tx = s.twipsPerPixelX;
    const double ty = s.twipsPerPixelY;

    // The primary work area supplies the fallbacks for missing keys only.
    const Rect a = RectToTwips(WorkArea(true, s, {}), tx, ty);
    const double aw = double(a.right - a.left);
    const double ah = double(a.bottom - a.top);

    // A missing key takes its fallback, but a stored text that is not a usable number gives
    // nothing and forces FixedPlacement.
    const auto value = [](const std::optional<QString> &text, double fallback) -> std::optional<double> {
        if (!text)
            return fallback;
        return storedNumber(*text);
    };
    const auto left = value(stored.left, double(a.left) + 0.1 * aw);
    const auto top = value(stored.top, double(a.top) + 0.1 * ah);
    const auto width = value(stored.width, 0.8 * std::fabs(aw));
    const auto height = value(stored.height, 0.8 * std::fabs(ah));
    const auto state = value(stored.state, 0);
    // A window cannot take a negative size or a state beyond the three.
    if (!left || !top || !width || !height || !state || *width < 0 || *height < 0 || *state != std::trunc(*state)
        || *state < 0 || *state > 2)
        return FixedPlacement;

    Placement p{roundEven(*left), roundEven(*top), roundEven(*width), roundEven(*height), int(*state)};
    // The window never opens minimised; it opens normal within its stored edges.
    if (p.state == StateMinimized)
        p.state = StateNormal;

    Rect w{p.left, p.top, p.left + p.width, p.top + p.height};
    if (p.state == StateMaximized) {
        // Maximised, the window fills the work area of the monitor it belongs to.
        const Rect px = RectToPixels(w, tx, ty);
        const int i = NearestMonitor(s.monitors, px);
        // When no monitor is found, the primary's work area is used.
        w = RectToTwips(s.monitors.value(i < 0 ? s.primary : i).workArea, tx, ty);
    }
    // The bounds are those of the monitor nearest the window, so a window stored on a second
    // monitor stays there.
    const Rect b = RectToTwips(WorkArea(false, s, RectToPixels(w, tx, ty)), tx, ty);
    if (RectInArea(w, b))
        return p;
    // A window stored at left 50000 on a single 1920-pixel monitor at 15 twips per pixel (28800
    // twips) fails the check and gets this area's default.
    return DefaultPlacement(b);
}

StoredPlacement ReadStoredPlacement()
{
    const auto read = [](const char *key) -> std::optional<QString> {
        // The marker default tells a missing key apart from one stored empty, which an empty
        // default could not.
        const QString missing = QStringLiteral("\x01missing");
        const QString v = GetSetting(SectionSettings, QString::fromLatin1(key), missing);
        if (v == missing)
            return std::nullopt;
        return v;
    };
    return {read("MainLeft"), read("MainTop"), read("MainWidth"), read("MainHeight"), read("MainState")};
}

void SaveMainPlacement(const Placement &p)
{
    // A minimised window still saves state 1, which MainPosCompute turns into normal on the next
    // start.
    if (p.state != StateMinimized) {
        SaveSetting(SectionSettings, QStringLiteral("MainLeft"), QString::number(p.left));
        SaveSetting(SectionSettings, QStringLiteral("MainTop"), QString::number(p.top));
        SaveSetting(SectionSettings, QStringLiteral("MainWidth"), QString::number(p.width));
        SaveSetting(SectionSettings, QStringLiteral("MainHeight"), QString::number(p.height));
    }
    SaveSetting(SectionSettings, QStringLiteral("MainState"), QString::number(p.state));
}
