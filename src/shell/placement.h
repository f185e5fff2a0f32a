#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// The main window's placement on the monitors' work areas, in twips (1/1440 inch), as
// it is stored in section "Settings". Pure arithmetic: the window feeds it the screens.

struct Rect
{
    qint64 left = 0;
    qint64 top = 0;
    qint64 right = 0;
    qint64 bottom = 0;
    friend bool operator==(const Rect &, const Rect &) = default;
};

struct MonitorInfo
{
    Rect geometry; // pixels, the whole monitor
    Rect workArea; // pixels, less the panels
};

struct ScreenLayout
{
    QList<MonitorInfo> monitors;
    int primary = 0;
    double twipsPerPixelX = 15.0;
    double twipsPerPixelY = 15.0;
};

// The stored texts; nullopt for a missing key.
struct StoredPlacement
{
    std::optional<QString> left, top, width, height, state;
};

enum WindowStateCode { StateNormal = 0, StateMinimized = 1, StateMaximized = 2 };

struct Placement
{
    qint64 left = 0;
    qint64 top = 0;
    qint64 width = 0;
    qint64 height = 0;
    int state = StateNormal;
    friend bool operator==(const Placement &, const Placement &) = default;
};

Rect RectToTwips(const Rect &pixels, double twipsPerPixelX, double twipsPerPixelY);
Rect RectToPixels(const Rect &twips, double twipsPerPixelX, double twipsPerPixelY);
// True when rect lies within the area widened by 120 twips on every side.
bool RectInArea(const Rect &rect, const Rect &area);

// The monitor a window rectangle (pixels) belongs to: the one it overlaps most, else the
// closest; -1 when there is none.
int NearestMonitor(const QList<MonitorInfo> &monitors, const Rect &windowPixels);

// The primary work area, or with primaryOnly false and several monitors, the work area of
// the monitor nearest to the window; pixels.
Rect WorkArea(bool primaryOnly, const ScreenLayout &screens, const Rect &windowPixels);

// 10 % in from the area's left and top, 80 % of its width and height; normal state.
Placement DefaultPlacement(const Rect &areaTwips);
// Where the window goes when the stored values cannot be used.
inline constexpr Placement FixedPlacement{1000, 1000, 10000, 7000, StateNormal};

Placement MainPosCompute(const StoredPlacement &stored, const ScreenLayout &screens);

// Reading and writing the keys "MainLeft", "MainTop", "MainWidth", "MainHeight", "MainState".
StoredPlacement ReadStoredPlacement();
// The four edges are kept from the last time when the window closes minimised.
void SaveMainPlacement(const Placement &placement);
