/*
 * Paints the launcher's artwork procedurally with QPainter, each picture onto a new transparent
 * premultiplied ARGB image. Draw maps a catalog id to one of the painters. Background lays out a
 * fixed 987 x 388 scene and Icon a 320 x 320 one, both scaled to the requested size; the buttons
 * and frame are drawn directly in pixels, and the progress images are filled pixel by pixel. The
 * scene is composed back to front: sky, clouds, islands, sea, ships, gulls and darkening bands
 * clipped to the panel outline, then the frame, crest, wheel and title on top. Every random
 * element comes from a Random with a fixed seed created inside its own drawing function, so
 * repeated runs give identical images and one function's draws never shift another's.
 */
#include "ArtworkPainter.h"

#include "artwork/ArtworkCatalog.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>

namespace {

// Fixed-seed generator, so the artwork is the same on every run.
class Random {
public:
    // The seed is the whole state, so equal seeds give equal sequences.
    explicit Random(uint32_t seed) : state_(seed) {}
    double Next() {
        // Unsigned 32-bit arithmetic makes this step wrap modulo 2^32. Example: seed 0 gives state
        // 1013904223.
        state_ = state_ * 1664525u + 1013904223u;
        // Keeps the top 24 bits, because the low bits of such a step repeat with short periods,
        // and divides by 2^24 to give [0, 1) that never reaches 1. Example: 1013904223 >> 8 is
        // 3960563, and 3960563 / 16777216 is about 0.236.
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24);
    }
    // Linear map of Next into [low, high). Each call consumes one step, so reordering calls
    // changes every later value.
    double Range(double low, double high) { return low + (high - low) * Next(); }

private:
    uint32_t state_;
};

QImage NewCanvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's memory is uninitialised, so the fill is needed for the untouched areas to
    // stay transparent.
    image.fill(Qt::transparent);
    return image;
}

void Prepare(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

QFont ArtFont(const QStringList& families, double pixelSize, bool bold) {
    QFont font;
    font.setFamilies(families);
    // Pixel sizes are integers, so the size is rounded: 17.5 becomes 18. With hinting off, glyph
    // outlines are not snapped to the pixel grid, which keeps text paths smooth when scaled.
    font.setPixelSize(static_cast<int>(std::lround(pixelSize)));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont ChineseFont(double pixelSize, bool bold) {
    return ArtFont({QStringLiteral("WenQuanYi Micro Hei")}, pixelSize, bold);
}

// Polished gold running from a light top-left to a dark bottom-right.
QLinearGradient Gold(QPointF from, QPointF to) {
    // The stops turn dark at 0.55 and light again at 0.78, which gives a banded metal look rather
    // than a plain ramp. Callers pass the corners of the shape being filled so that the bands
    // cross it diagonally.
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0.0, QColor(0xff, 0xf1, 0xbe));
    gradient.setColorAt(0.28, QColor(0xf0, 0xc8, 0x62));
    gradient.setColorAt(0.55, QColor(0xb9, 0x82, 0x25));
    gradient.setColorAt(0.78, QColor(0xe6, 0xb6, 0x4f));
    gradient.setColorAt(1.0, QColor(0x7a, 0x4c, 0x10));
    return gradient;
}

const QColor kGoldDark(0x3a, 0x24, 0x06);

// ---- edition background ------------------------------------------------------------------

constexpr double kPanelLeft = 140;
constexpr double kPanelTop = 96;
constexpr double kPanelRight = 985;
constexpr double kPanelBottom = 360;
// The horizon divides sky from sea. The islands, ships, haze and glints are all placed relative to
// it.
constexpr double kHorizon = 262;
// The sun's x is shared by the glow, the cloud lighting, the glints and the wave colours, so all
// the lighting agrees.
constexpr double kSunX = 655;

QPainterPath PanelPath() {
    // Octagon: the panel rectangle with each corner cut by 16 at 45 degrees. Starting after the
    // top-left cut and going clockwise, closeSubpath adds the last diagonal. The same path clips
    // the scene and is stroked as the frame, so the two line up.
    constexpr double cut = 16;
    QPainterPath path;
    path.moveTo(kPanelLeft + cut, kPanelTop);
    path.lineTo(kPanelRight - cut, kPanelTop);
    path.lineTo(kPanelRight, kPanelTop + cut);
    path.lineTo(kPanelRight, kPanelBottom - cut);
    path.lineTo(kPanelRight - cut, kPanelBottom);
    path.lineTo(kPanelLeft + cut, kPanelBottom);
    path.lineTo(kPanelLeft, kPanelBottom - cut);
    path.lineTo(kPanelLeft, kPanelTop + cut);
    path.closeSubpath();
    return path;
}

void DrawSky(QPainter& painter) {
    // The gradient runs only in y, from the panel top to the horizon, so x is 0.
    QLinearGradient sky(0, kPanelTop, 0, kHorizon);
    sky.setColorAt(0.0, QColor(0x07, 0x13, 0x2a));
    sky.setColorAt(0.30, QColor(0x14, 0x34, 0x5f));
    sky.setColorAt(0.58, QColor(0x4a, 0x5b, 0x86));
    sky.setColorAt(0.80, QColor(0xc2, 0x7c, 0x5e));
    sky.setColorAt(0.93, QColor(0xf0, 0xab, 0x60));
    sky.setColorAt(1.0, QColor(0xff, 0xd6, 0x86));
    painter.fillRect(QRectF(kPanelLeft, kPanelTop, kPanelRight - kPanelLeft, kHorizon - kPanelTop), sky);

    // Faint stars where the dusk is deepest.
    Random random(7);
    // The stars lie in the top 70 units. x, y, alpha and radius are drawn in that order for each
    // star, so changing the order moves every star.
    for (int i = 0; i < 70; ++i) {
        const QPointF at(random.Range(kPanelLeft, kPanelRight), random.Range(kPanelTop, kPanelTop + 70));
        // fade is 1 at the panel top and 0 at 70 below. A star at y 131 gets fade 0.5, so its
        // alpha is between 20 and 75.
        const double fade = 1.0 - (at.y() - kPanelTop) / 70.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 250, 235, static_cast<int>(random.Range(40, 150) * fade)));
        const double radius = random.Range(0.4, 1.1);
        painter.drawEllipse(at, radius, radius);
    }

    // The low sun and its glow.
    QRadialGradient glow(QPointF(kSunX, kHorizon - 4), 260);
    // The glow is centred 4 above the horizon at the sun with radius 260, and its last stop is
    // fully transparent, so it blends into the sky without an edge.
    glow.setColorAt(0.0, QColor(255, 236, 170, 230));
    glow.setColorAt(0.12, QColor(255, 205, 120, 150));
    glow.setColorAt(0.45, QColor(240, 150, 90, 50));
    glow.setColorAt(1.0, QColor(240, 150, 90, 0));
    painter.fillRect(QRectF(kPanelLeft, kPanelTop, kPanelRight - kPanelLeft, kHorizon - kPanelTop), glow);
    painter.save();
    // The disc's centre lies 2 below the horizon, so clipping to y < horizon leaves a sun partly
    // sunk into the sea. save and restore keep the clip local, and 987 is the full layout width.
    painter.setClipRect(QRectF(0, 0, 987, kHorizon));
    QRadialGradient disc(QPointF(kSunX, kHorizon + 2), 26);
    disc.setColorAt(0.0, QColor(255, 252, 235));
    disc.setColorAt(0.75, QColor(255, 236, 180));
    disc.setColorAt(1.0, QColor(255, 220, 150, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(QPointF(kSunX, kHorizon + 2), 26, 26);
    painter.restore();
}

void DrawClouds(QPainter& painter) {
    struct Bank {
        double x, y, width, height;
    };
    // Each bank gives a centre x and y and the span of its puffs.
    const Bank banks[] = {
        {200, 150, 200, 16}, {350, 122, 260, 20}, {540, 170, 170, 11}, {780, 134, 280, 18}, {880, 196, 170, 12},
        {280, 206, 150, 8},  {450, 226, 230, 6},  {800, 230, 190, 6},  {620, 112, 170, 13}, {950, 156, 110, 12},
    };
    Random random(11);
    painter.setPen(Qt::NoPen);
    for (const Bank& bank : banks) {
        // nearSun is 1 at the sun's x and falls to 0 at 520 away. Example: a bank at x 350 is 305
        // away, giving 0.413.
        const double nearSun = 1.0 - std::min(1.0, std::abs(bank.x - kSunX) / 520.0);
        // low is 0 at the panel top and 1 at the horizon. Example: y 150 gives 54 / 166, about
        // 0.325.
        const double low = (bank.y - kPanelTop) / (kHorizon - kPanelTop);
        // Soft puffs: a dark slate body, then warm light on the underside facing the low sun.
        const int puffs = 10 + static_cast<int>(random.Range(0, 6));
        for (int layer = 0; layer < 2; ++layer) {
            // Reseeded the same way for both layers, so the warm layer repeats the body's puff
            // positions and sizes exactly and lights their undersides. Example: the bank at (200,
            // 150) uses seed 1550.
            Random puffRandom(static_cast<uint32_t>(bank.x * 7 + bank.y));
            for (int i = 0; i < puffs; ++i) {
                const double cx = bank.x + puffRandom.Range(-bank.width / 2, bank.width / 2);
                const double rx = puffRandom.Range(bank.width * 0.12, bank.width * 0.26);
                const double ry = puffRandom.Range(bank.height * 0.5, bank.height * 0.95);
                const double cy = bank.y + puffRandom.Range(-bank.height * 0.3, bank.height * 0.15);
                QColor colour;
                QPointF centre(cx, cy);
                if (layer == 0) {
                    colour = QColor(70 + static_cast<int>(60 * low), 66 + static_cast<int>(30 * low),
                                    100 + static_cast<int>(10 * low), 120);
                } else {
                    // The alpha peaks near the sun and low in the sky. With nearSun 1 and the
                    // lowest bank's low of about 0.81, it reaches about 182, within QColor's 0 to
                    // 255.
                    colour = QColor(255, 168 + static_cast<int>(50 * nearSun), 110 + static_cast<int>(40 * nearSun),
                                    static_cast<int>(60 + 90 * nearSun * (0.4 + low)));
                    // The warm puff moves down by 0.45 of its height, onto the underside of the
                    // dark puff.
                    centre += QPointF(0, ry * 0.45);
                }
                // A unit gradient at the origin, stretched by the following translate and scale,
                // fades along the ellipse's own shape rather than as a circle.
                QRadialGradient puff(QPointF(0, 0), 1.0);
                puff.setColorAt(0.0, colour);
                // Integer arithmetic: an alpha of 120 gives 80 at the middle stop.
                puff.setColorAt(0.6, QColor(colour.red(), colour.green(), colour.blue(), colour.alpha() * 2 / 3));
                puff.setColorAt(1.0, QColor(colour.red(), colour.green(), colour.blue(), 0));
                painter.save();
                painter.translate(centre);
                // The warm layer is flattened to 0.55 of the height, so it reads as a lit rim
                // rather than a second puff.
                painter.scale(rx, layer == 0 ? ry : ry * 0.55);
                painter.setBrush(puff);
                painter.drawEllipse(QPointF(0, 0), 1.0, 1.0);
                painter.restore();
            }
        }
    }
}

// Thirteen inner points at t = i / 14 follow a half-sine envelope jittered by 0.7 to 1.05.
// Example: i = 7 gives t 0.5 and envelope 1, so the height is 0.7 to 1.05 times the peak. The base
// sits 1 below the horizon so that the shape meets the sea.
QPainterPath IslandPath(double left, double right, double peak, uint32_t seed) {
    Random random(seed);
    QPainterPath path;
    path.moveTo(left, kHorizon + 1);
    const int steps = 14;
    for (int i = 1; i < steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double envelope = std::sin(t * std::numbers::pi);
        const double height = peak * envelope * random.Range(0.7, 1.05);
        path.lineTo(left + (right - left) * t, kHorizon - height);
    }
    path.lineTo(right, kHorizon + 1);
    path.closeSubpath();
    return path;
}

void DrawIslands(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(86, 70, 104, 200));
    // Drawn far to near with different alphas. The last island runs past the panel's right edge at
    // 985 and is cut by the panel clip.
    painter.drawPath(IslandPath(250, 360, 9, 3));
    painter.setBrush(QColor(58, 46, 78, 235));
    painter.drawPath(IslandPath(300, 480, 16, 5));
    painter.setBrush(QColor(70, 56, 92, 220));
    painter.drawPath(IslandPath(860, 990, 22, 9));
    // Haze lying on the horizon.
    QLinearGradient haze(0, kHorizon - 14, 0, kHorizon + 14);
    haze.setColorAt(0.0, QColor(255, 200, 150, 0));
    haze.setColorAt(0.5, QColor(255, 205, 150, 70));
    haze.setColorAt(1.0, QColor(255, 200, 150, 0));
    // A band 28 tall centred on the horizon, transparent at both ends.
    painter.fillRect(QRectF(kPanelLeft, kHorizon - 14, kPanelRight - kPanelLeft, 28), haze);
}

void DrawSea(QPainter& painter) {
    const QRectF sea(kPanelLeft, kHorizon, kPanelRight - kPanelLeft, kPanelBottom - kHorizon);
    QLinearGradient water(0, kHorizon, 0, kPanelBottom);
    // A hazy stop right at the horizon turns to deep blue by 0.08, so the far water looks lit by
    // the sky.
    water.setColorAt(0.0, QColor(0x6a, 0x68, 0x80));
    water.setColorAt(0.08, QColor(0x2c, 0x45, 0x6c));
    water.setColorAt(0.45, QColor(0x15, 0x2d, 0x50));
    water.setColorAt(1.0, QColor(0x06, 0x12, 0x26));
    painter.fillRect(sea, water);

    // The sun's road on the water: broken golden glints widening towards the viewer.
    Random glints(23);
    // Rows every 2.2 units, stopping 20 above the bottom. depth stays below 0.796 there, so spread
    // grows from 10 to about 105 and count from 2 to at most 6.
    for (double y = kHorizon + 1; y < kPanelBottom - 20; y += 2.2) {
        const double depth = (y - kHorizon) / (kPanelBottom - kHorizon);
        const double spread = 10 + depth * 120;
        const int count = 2 + static_cast<int>(depth * 6);
        for (int i = 0; i < count; ++i) {
            const double x = kSunX + glints.Range(-spread, spread);
            // closeness is 1 at the sun's x and near 0 at the spread's edge. The +1 keeps it above
            // 0 at the edge.
            const double closeness = 1.0 - std::abs(x - kSunX) / (spread + 1);
            const double length = glints.Range(3, 10 + depth * 28) * (0.4 + closeness);
            // Dims with depth and distance from the centre line. Example: depth 0.5 at the sun's x
            // gives 145, and at the spread's edge 50.
            const int alpha = static_cast<int>((230 - depth * 170) * (0.35 + 0.65 * closeness));
            painter.setPen(
                QPen(QColor(255, 214, 140, std::max(alpha, 0)), 1.0 + depth * 1.2, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(x - length / 2, y), QPointF(x + length / 2, y));
        }
    }

    // Long swells: soft light and dark bands, closer together near the horizon.
    for (double y = kHorizon + 2, step = 1.5; y < kPanelBottom; y += step, step *= 1.09) {
        // Each band's step grows by 9 percent: 1.5, then about 1.64, then 1.78, so swells are
        // tight at the horizon and widen towards the viewer.
        const double depth = (y - kHorizon) / (kPanelBottom - kHorizon);
        // Light at the top, clear in the middle and dark at the bottom, so each band reads as a
        // ridge. The darkness grows with depth.
        QLinearGradient band(0, y, 0, y + step);
        band.setColorAt(0.0, QColor(120, 160, 210, static_cast<int>(10 + 22 * depth)));
        band.setColorAt(0.5, QColor(0, 0, 0, 0));
        band.setColorAt(1.0, QColor(0, 4, 14, static_cast<int>(20 + 40 * depth)));
        painter.fillRect(QRectF(kPanelLeft, y, kPanelRight - kPanelLeft, step), band);
    }

    // Wave crests: short bright strokes, larger and sparser towards the viewer.
    Random waves(31);
    for (int i = 0; i < 700; ++i) {
        // An exponent below 1 pushes values up: 0.5 becomes about 0.574, so more crests fall in
        // the nearer water.
        const double depth = std::pow(waves.Next(), 0.8);
        const double y = kHorizon + 3 + depth * (kPanelBottom - kHorizon - 3);
        const double x = waves.Range(kPanelLeft, kPanelRight);
        const double length = 6 + depth * waves.Range(14, 46);
        const double rise = 0.4 + depth * 1.6;
        QPainterPath crest;
        crest.moveTo(x - length / 2, y + rise * 0.3);
        // Both control points lift the middle by rise while the ends sit 0.3 rise below y, giving
        // an arched stroke.
        crest.cubicTo(x - length / 4, y - rise, x + length / 4, y - rise, x + length / 2, y + rise * 0.3);
        // sunward is 1 at the sun's x and 0 beyond 260. Above 0.3, meaning within 182 of the sun,
        // a crest is warm and capped at alpha 170; otherwise it is blue and capped at 130.
        // Example: x 700 gives 0.827, so warm.
        const double sunward = 1.0 - std::min(1.0, std::abs(x - kSunX) / 260.0);
        const int alpha = static_cast<int>(waves.Range(30, 90) * (0.6 + 0.6 * depth));
        const QColor colour = sunward > 0.3 ? QColor(255, 210, 150, std::min(alpha + 30, 170))
                                            : QColor(150, 192, 236, std::min(alpha, 130));
        painter.setPen(QPen(colour, 0.7 + depth * 0.9, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(crest);
    }
}

// A battleship seen from the side, bow to the right, standing on `waterline`, in a 200-unit
// long drawing grid (x from the stern, y up from the waterline).
void DrawBattleship(QPainter& painter,
                    double left,
                    double waterline,
                    double length,
                    const QColor& body,
                    const QColor& rim) {
    // s converts the 200-unit grid to the requested length. at() flips y so that grid y rises
    // above the waterline. Example: length 56 gives s 0.28, and the bow point (200, 15) maps to
    // (left + 56, waterline - 4.2).
    const double s = length / 200.0;
    auto at = [&](double x, double y) { return QPointF(left + x * s, waterline - y * s); };
    // Takes grid points, moves to the first, draws lines through the rest and closes the shape.
    auto polygon = [&](std::initializer_list<QPointF> points) {
        QPainterPath path;
        bool first = true;
        for (const QPointF& p : points) {
            if (first)
                path.moveTo(at(p.x(), p.y()));
            else
                path.lineTo(at(p.x(), p.y()));
            first = false;
        }
        path.closeSubpath();
        return path;
    };

    // Hull with a sheer rising to a raked clipper bow and a rounded stern.
    QPainterPath hull;
    // The keel runs 1.5 units below the waterline, so the hull sits in the water. (200, 15) is the
    // bow tip.
    hull.moveTo(at(2, 7));
    hull.cubicTo(at(0, 4), at(2, 0), at(8, -1.5));
    hull.lineTo(at(182, -1.5));
    hull.lineTo(at(200, 15));
    hull.lineTo(at(196, 15.5));
    hull.cubicTo(at(170, 12.5), at(140, 11.5), at(122, 11.5));
    hull.lineTo(at(122, 12.5));
    hull.lineTo(at(60, 12.5));
    hull.lineTo(at(60, 10));
    hull.cubicTo(at(30, 9.5), at(12, 8.5), at(2, 7));
    hull.closeSubpath();

    // All the superstructure is gathered here so that it can be merged with the hull into one
    // outline.
    QPainterPath upper;
    // Forward superstructure: a stepped tower with the bridge and the fire-control top.
    upper.addPath(polygon({{98, 12},
                           {98, 20},
                           {101, 20},
                           {101, 28},
                           {104, 28},
                           {104, 36},
                           {106, 36},
                           {106, 44},
                           {108, 44},
                           {108, 52},
                           {115, 52},
                           {115, 44},
                           {117, 44},
                           {117, 33},
                           {121, 33},
                           {121, 24},
                           {125, 24},
                           {125, 12}}));
    // Because at() flips y, the higher grid corner comes first as the top-left, which keeps each
    // rectangle's width and height positive.
    upper.addRect(QRectF(at(110.5, 68), at(112, 52)));    // foremast
    upper.addRect(QRectF(at(105, 62.5), at(118, 61.3)));  // yard
    upper.addRect(QRectF(at(107, 57), at(116, 55.8)));
    // Raked funnel with its cap.
    upper.addPath(polygon({{80, 12}, {81, 24}, {83, 40}, {94, 40}, {94, 24}, {96, 12}}));
    upper.addRect(QRectF(at(82.5, 42), at(94.5, 40)));
    // Aft superstructure and mainmast.
    upper.addPath(polygon({{56, 12}, {56, 20}, {60, 20}, {60, 27}, {74, 27}, {74, 20}, {78, 20}, {78, 12}}));
    upper.addRect(QRectF(at(66, 50), at(67.3, 27)));
    upper.addRect(QRectF(at(61, 45), at(72, 44)));
    // Main turrets (two forward, two aft; the inner ones superfiring) and their guns.
    struct Turret {
        double x, deck, dir;
    };
    // dir 1 faces the bow and -1 the stern, and mirrors both the housing and the guns. Each turret
    // has its x and the height of its deck.
    const Turret turrets[] = {{150, 13.5, 1}, {136, 19.5, 1}, {44, 12.5, -1}, {32, 11.5, -1}};
    for (const Turret& t : turrets) {
        // Only the raised turret at 19.5 gets a barbette, reaching down to the deck at 12.5.
        if (t.deck > 15)
            upper.addRect(QRectF(at(t.x - 6, t.deck), at(t.x + 6, 12.5)));  // barbette
        upper.addPath(polygon({{t.x - 8 * t.dir, t.deck},
                               {t.x - 7 * t.dir, t.deck + 5.5},
                               {t.x + 5 * t.dir, t.deck + 5.5},
                               {t.x + 8 * t.dir, t.deck + 2},
                               {t.x + 8 * t.dir, t.deck}}));
        // Barrels reach 24 grid units ahead of the turret centre, in the facing direction.
        const double muzzle = t.x + 24 * t.dir;
        upper.addPath(polygon({{t.x + 5 * t.dir, t.deck + 3.6},
                               {muzzle, t.deck + 4.3},
                               {muzzle, t.deck + 3.2},
                               {t.x + 5 * t.dir, t.deck + 2.4}}));
    }
    // Secondary mounts along the deck.
    for (double x : {84.0, 100.0, 128.0, 70.0})
        upper.addPath(polygon({{x - 3, 12}, {x - 2.5, 15.5}, {x + 2.5, 15.5}, {x + 3, 12}}));

    QPainterPath ship = hull;
    ship.addPath(upper);
    // QPainterPath fills odd-even by default, which would make holes where parts overlap. Winding
    // fill plus simplified merges every part into one outline, so the rim stroke follows only the
    // silhouette.
    ship.setFillRule(Qt::WindingFill);
    ship = ship.simplified();

    painter.setPen(Qt::NoPen);
    painter.setBrush(body);
    painter.drawPath(ship);

    // Rim light from the low sun on the upper edges, and a few lit portholes.
    painter.save();
    // The clip is set before the translate and stays in place. The outline, shifted down and
    // right, survives only inside the ship, which lights its upper edges.
    painter.setClipPath(ship);
    painter.translate(0.6 * s, 0.9 * s);
    // Small ships would get a sub-pixel line: s 0.28 gives 0.31, raised to 0.7.
    painter.setPen(QPen(rim, std::max(0.7, 1.1 * s)));
    painter.setBrush(Qt::NoBrush);
    QPainterPath outline = ship;
    painter.drawPath(outline);
    painter.restore();
    // Portholes only on the large ship: x runs 30, 39 and so on to 174, which is 17 of them.
    if (length > 100) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 214, 140, 170));
        for (double x = 30; x < 175; x += 9)
            painter.drawEllipse(at(x, 5.5), 0.5 * s, 0.5 * s);
    }

    // Smoke drifting aft from the funnel.
    Random random(static_cast<uint32_t>(left));
    for (int i = 0; i < 16; ++i) {
        // t runs 0 to 1 over 16 puffs. They drift from the funnel at grid (87, 46) aft to x 7
        // while rising 14, grow from 4 to 14 units and fade from alpha 120 to 0. The pen is still
        // NoPen, restored from before the save.
        const double t = i / 15.0;
        const QPointF centre = at(87 - t * 80, 46 + t * 14 + random.Range(-2, 2));
        const double radius = (4 + t * 10) * s;
        QRadialGradient puff(centre, radius);
        puff.setColorAt(0.0, QColor(52, 52, 64, static_cast<int>(120 * (1 - t))));
        puff.setColorAt(1.0, QColor(52, 52, 64, 0));
        painter.setBrush(puff);
        painter.drawEllipse(centre, radius * 1.5, radius);
    }
}

void DrawShips(QPainter& painter) {
    // The two far ships stand on the horizon. The large one stands 6 lower, so it reads as nearer,
    // and is drawn last so that it overlaps the others. At length 220 it spans x 560 to 780.
    DrawBattleship(painter, 392, kHorizon + 1, 56, QColor(50, 42, 66, 230), QColor(255, 200, 140, 60));
    DrawBattleship(painter, 470, kHorizon + 1, 38, QColor(58, 48, 74, 220), QColor(255, 200, 140, 50));
    DrawBattleship(painter, 560, kHorizon + 7, 220, QColor(0x0b, 0x12, 0x22), QColor(255, 196, 120, 170));
    // The battleship's wake and reflection.
    painter.setPen(QPen(QColor(200, 220, 240, 90), 1.4, Qt::SolidLine, Qt::RoundCap));
    // Short wake strokes near the stern and the bow.
    painter.drawLine(QPointF(560, kHorizon + 8), QPointF(520, kHorizon + 10));
    painter.drawLine(QPointF(772, kHorizon + 6), QPointF(792, kHorizon + 9));
    QLinearGradient reflection(0, kHorizon + 7, 0, kHorizon + 22);
    reflection.setColorAt(0.0, QColor(5, 10, 22, 150));
    reflection.setColorAt(1.0, QColor(5, 10, 22, 0));
    // A shadowed reflection 15 tall under the large hull, fading downward.
    painter.fillRect(QRectF(565, kHorizon + 7, 205, 15), reflection);
}

void DrawGulls(QPainter& painter) {
    const QPointF gulls[] = {{430, 150}, {452, 162}, {470, 146}, {505, 175}, {820, 168}, {842, 176}};
    painter.setPen(QPen(QColor(12, 18, 34, 200), 1.3, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    for (const QPointF& g : gulls) {
        QPainterPath wing;
        // Two quadratic curves meet at the body point, with wingtips 6 to each side and 1 higher.
        wing.moveTo(g + QPointF(-6, -1));
        wing.quadTo(g + QPointF(-3, -4), g);
        wing.quadTo(g + QPointF(3, -4), g + QPointF(6, -1));
        painter.drawPath(wing);
    }
}

// Dark bands under the window buttons and under the progress line, so text stays readable.
void DrawInterfaceBands(QPainter& painter) {
    // Darkest at the panel top and clear at 152.
    QLinearGradient top(0, kPanelTop, 0, 152);
    top.setColorAt(0.0, QColor(3, 8, 20, 200));
    top.setColorAt(1.0, QColor(3, 8, 20, 0));
    painter.fillRect(QRectF(kPanelLeft, kPanelTop, kPanelRight - kPanelLeft, 152 - kPanelTop), top);

    // Clear at 306, then dark by 0.3 and darkest at the panel bottom.
    QLinearGradient bottom(0, 306, 0, kPanelBottom);
    bottom.setColorAt(0.0, QColor(3, 8, 20, 0));
    bottom.setColorAt(0.3, QColor(3, 8, 20, 190));
    bottom.setColorAt(1.0, QColor(2, 6, 16, 240));
    painter.fillRect(QRectF(kPanelLeft, 306, kPanelRight - kPanelLeft, kPanelBottom - 306), bottom);

    // The gradient runs along x, so a 1-unit-tall fill at y 320 becomes a gold rule that fades at
    // both ends.
    QLinearGradient line(300, 0, 975, 0);
    line.setColorAt(0.0, QColor(240, 200, 110, 0));
    line.setColorAt(0.15, QColor(240, 200, 110, 170));
    line.setColorAt(0.85, QColor(240, 200, 110, 170));
    line.setColorAt(1.0, QColor(240, 200, 110, 0));
    painter.fillRect(QRectF(300, 320, 675, 1), line);

    // Clear within 70 percent of the 560 radius, about 392, then darkening towards the corners. It
    // is drawn last inside the clip so that it darkens everything beneath.
    QRadialGradient vignette(QPointF(600, 230), 560);
    vignette.setColorAt(0.0, QColor(0, 0, 0, 0));
    vignette.setColorAt(0.7, QColor(0, 0, 0, 0));
    vignette.setColorAt(1.0, QColor(0, 0, 0, 140));
    painter.fillRect(QRectF(kPanelLeft, kPanelTop, kPanelRight - kPanelLeft, kPanelBottom - kPanelTop), vignette);
}

void DrawRivet(QPainter& painter, QPointF centre, double radius) {
    // The gradient's centre sits up and left by 0.35 of the radius, so the highlight matches the
    // light of Gold.
    QRadialGradient stud(centre - QPointF(radius * 0.35, radius * 0.35), radius * 1.3);
    stud.setColorAt(0.0, QColor(255, 246, 210));
    stud.setColorAt(0.5, QColor(214, 160, 60));
    stud.setColorAt(1.0, QColor(90, 56, 12));
    painter.setPen(QPen(kGoldDark, 0.8));
    painter.setBrush(stud);
    painter.drawEllipse(centre, radius, radius);
}

void DrawPanelFrame(QPainter& painter) {
    const QPainterPath panel = PanelPath();
    painter.setBrush(Qt::NoBrush);
    // A 7-wide dark stroke, then a 4-wide gold stroke on top, leaves a dark edge of 1.5 on each
    // side. Miter joins keep the cut corners sharp.
    painter.setPen(QPen(QColor(10, 6, 0, 200), 7, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPath(panel);
    painter.setPen(QPen(QBrush(Gold(QPointF(kPanelLeft, kPanelTop), QPointF(kPanelRight, kPanelBottom))), 4,
                        Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPath(panel);
    // A thin inner line gives the frame depth.
    QTransform inset;
    // Translate, scale, translate scales about the centre. The panel shrinks by 12 units in each
    // direction, 6 on each side: sx is 833 / 845 and sy is 252 / 264.
    const double sx = (kPanelRight - kPanelLeft - 12) / (kPanelRight - kPanelLeft);
    const double sy = (kPanelBottom - kPanelTop - 12) / (kPanelBottom - kPanelTop);
    const QPointF centre((kPanelLeft + kPanelRight) / 2, (kPanelTop + kPanelBottom) / 2);
    inset.translate(centre.x(), centre.y());
    inset.scale(sx, sy);
    inset.translate(-centre.x(), -centre.y());
    painter.setPen(QPen(QColor(255, 226, 160, 80), 1));
    painter.drawPath(inset.map(panel));

    // Each rivet sits 9 in from a corner, inside the 16 cut.
    const QPointF corners[] = {{kPanelLeft + 9, kPanelTop + 9},
                               {kPanelRight - 9, kPanelTop + 9},
                               {kPanelRight - 9, kPanelBottom - 9},
                               {kPanelLeft + 9, kPanelBottom - 9}};
    for (const QPointF& c : corners)
        DrawRivet(painter, c, 3.2);
}

void DrawAnchor(QPainter& painter, QPointF top, double size, const QColor& colour) {
    // The anchor is drawn on a 20-unit grid with its top at the origin. The pen width scales with
    // it. Example: size 13 gives s 0.65 and a 1.3-wide line.
    const double s = size / 20.0;
    painter.save();
    painter.translate(top);
    painter.scale(s, s);
    painter.setPen(QPen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(0, 2), 2.2, 2.2);
    painter.drawLine(QPointF(0, 4.2), QPointF(0, 19));
    painter.drawLine(QPointF(-5, 7.5), QPointF(5, 7.5));
    QPainterPath arms;
    arms.moveTo(-8, 13);
    arms.quadTo(-7, 19.5, 0, 19.5);
    arms.quadTo(7, 19.5, 8, 13);
    painter.drawPath(arms);
    painter.drawLine(QPointF(-8, 13), QPointF(-9.5, 15.5));
    painter.drawLine(QPointF(8, 13), QPointF(9.5, 15.5));
    painter.restore();
}

void DrawStar(QPainter& painter, QPointF centre, double radius, const QColor& colour) {
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Ten vertices, 36 degrees apart, alternate between the full radius and 0.42 of it,
        // starting straight up, which gives a five-pointed star.
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double r = (i % 2 == 0) ? radius : radius * 0.42;
        const QPointF p(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0)
            star.moveTo(p);
        else
            star.lineTo(p);
    }
    star.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(star);
}

// The crest above the middle of the panel's top edge.
void DrawCrest(QPainter& painter) {
    // A trapezoid 180 wide at the panel top, narrowing to 128 at y 74. The thick dark stroke is
    // drawn first so that the gold fill covers its inner half, leaving a dark edge outside.
    QPainterPath plaque;
    plaque.moveTo(560, kPanelTop + 2);
    plaque.lineTo(586, 74);
    plaque.lineTo(714, 74);
    plaque.lineTo(740, kPanelTop + 2);
    plaque.closeSubpath();
    painter.setPen(QPen(QColor(10, 6, 0, 210), 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(plaque);
    painter.setPen(QPen(kGoldDark, 1));
    painter.setBrush(Gold(QPointF(560, 74), QPointF(740, 100)));
    painter.drawPath(plaque);

    // The navy inset stops at y 94, above the frame, while the gold plaque reaches 98 and overlaps
    // the frame's stroke.
    QPainterPath inner;
    inner.moveTo(576, kPanelTop - 2);
    inner.lineTo(592, 79);
    inner.lineTo(708, 79);
    inner.lineTo(724, kPanelTop - 2);
    inner.closeSubpath();
    QLinearGradient navy(0, 79, 0, kPanelTop);
    navy.setColorAt(0.0, QColor(0x1a, 0x35, 0x62));
    navy.setColorAt(1.0, QColor(0x08, 0x14, 0x2c));
    painter.setPen(QPen(QColor(255, 230, 170, 120), 0.8));
    painter.setBrush(navy);
    painter.drawPath(inner);

    // x 650 is the plaque's middle, with the stars and rivets placed symmetrically around it.
    DrawAnchor(painter, QPointF(650, 80), 13, QColor(0xf4, 0xd3, 0x82));
    DrawStar(painter, QPointF(620, 87), 4.5, QColor(0xf4, 0xd3, 0x82));
    DrawStar(painter, QPointF(680, 87), 4.5, QColor(0xf4, 0xd3, 0x82));
    DrawRivet(painter, QPointF(572, 92), 2.6);
    DrawRivet(painter, QPointF(728, 92), 2.6);
}

// A gold ship's wheel: the emblem on the left whose handles break the panel's outline.
void DrawWheel(QPainter& painter, QPointF centre) {
    // The rim spans radii 94 to 112, and the handles end at 150. Icon's 320 layout relies on that
    // reach.
    constexpr double rimOuter = 112;
    constexpr double rimInner = 94;
    constexpr double handleEnd = 150;
    constexpr int spokes = 8;
    // The gradient covers the square that holds the handles' full reach.
    const QLinearGradient gold = Gold(centre - QPointF(handleEnd, handleEnd), centre + QPointF(handleEnd, handleEnd));

    QPainterPath shape;
    QPainterPath ring;
    ring.addEllipse(centre, rimOuter, rimOuter);
    QPainterPath hole;
    hole.addEllipse(centre, rimInner, rimInner);
    ring = ring.subtracted(hole);
    shape.addPath(ring);

    for (int i = 0; i < spokes; ++i) {
        // Eight spokes 45 degrees apart, offset by 22.5 degrees so that none lies exactly level or
        // upright.
        const double angle = i * 2 * std::numbers::pi / spokes + std::numbers::pi / 8;
        QTransform rotate;
        rotate.translate(centre.x(), centre.y());
        rotate.rotateRadians(angle);
        QPainterPath spoke;
        // In the rotated frame a spoke runs from x 20, inside the 30 hub, to 114, just past the
        // rim, so the union joins hub, spoke and rim.
        spoke.addRoundedRect(QRectF(20, -4.5, rimOuter - 18, 9), 3, 3);
        QPainterPath handle;  // turned wooden-handle profile, in gold
        // The handle starts at 110, inside the rim, and ends in a rounded tip near 153. It is
        // symmetric about the spoke's axis.
        handle.moveTo(rimOuter - 2, -5);
        handle.cubicTo(rimOuter + 8, -8, rimOuter + 14, -4, rimOuter + 20, -6.5);
        handle.cubicTo(handleEnd - 14, -9.5, handleEnd - 4, -9, handleEnd, -5);
        handle.cubicTo(handleEnd + 3, -2, handleEnd + 3, 2, handleEnd, 5);
        handle.cubicTo(handleEnd - 4, 9, handleEnd - 14, 9.5, rimOuter + 20, 6.5);
        handle.cubicTo(rimOuter + 14, 4, rimOuter + 8, 8, rimOuter - 2, 5);
        handle.closeSubpath();
        // rotate maps the local x axis onto the spoke's direction about the centre.
        shape.addPath(rotate.map(spoke));
        shape.addPath(rotate.map(handle));
    }
    QPainterPath hub;
    hub.addEllipse(centre, 30, 30);
    shape.addPath(hub);
    // Merging ring, spokes, handles and hub means the outline stroke traces only the outer
    // silhouette, not each part's edges.
    shape = shape.simplified();

    // Shadow, outline, metal.
    painter.save();
    // The shadow is the same shape offset by (3, 5). save and restore undo the offset.
    painter.translate(3, 5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 110));
    painter.drawPath(shape);
    painter.restore();
    // Stroked before the gold fill, so only the outer 1.75 of the 3.5 line stays visible.
    painter.setPen(QPen(QColor(20, 12, 0, 230), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gold);
    painter.drawPath(shape);

    // Engraved grooves along the rim and a boss on the hub.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(90, 56, 10, 170), 1.4));
    painter.drawEllipse(centre, rimOuter - 6, rimOuter - 6);
    painter.drawEllipse(centre, rimInner + 4, rimInner + 4);
    painter.setPen(QPen(QColor(255, 244, 200, 120), 1.0));
    // Angles are in sixteenths of a degree: the highlight arcs from 40 to 140 degrees, across the
    // top of the rim.
    painter.drawArc(QRectF(centre.x() - rimOuter + 2, centre.y() - rimOuter + 2, 2 * rimOuter - 4, 2 * rimOuter - 4),
                    40 * 16, 100 * 16);
    // The boss has radius 22 under a gradient of radius 34 centred up and left, so its highlight
    // is off-centre.
    QRadialGradient boss(centre - QPointF(8, 8), 34);
    boss.setColorAt(0.0, QColor(255, 248, 214));
    boss.setColorAt(0.45, QColor(226, 172, 70));
    boss.setColorAt(1.0, QColor(110, 68, 14));
    painter.setPen(QPen(kGoldDark, 1.2));
    painter.setBrush(boss);
    painter.drawEllipse(centre, 22, 22);
}

void DrawTitle(QPainter& painter, QPointF centre) {
    // A navy plate across the wheel, edged in gold, carrying the game's name.
    const QRectF plate(centre.x() - 150, centre.y() - 30, 300, 60);
    QPainterPath shape;
    shape.moveTo(plate.left(), plate.center().y());
    shape.lineTo(plate.left() + 18, plate.top());
    shape.lineTo(plate.right() - 18, plate.top());
    shape.lineTo(plate.right(), plate.center().y());
    shape.lineTo(plate.right() - 18, plate.bottom());
    shape.lineTo(plate.left() + 18, plate.bottom());
    shape.closeSubpath();
    painter.setPen(QPen(QColor(10, 6, 0, 220), 6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    QLinearGradient navy(0, plate.top(), 0, plate.bottom());
    navy.setColorAt(0.0, QColor(0x20, 0x40, 0x72));
    navy.setColorAt(0.5, QColor(0x0c, 0x1d, 0x3c));
    navy.setColorAt(1.0, QColor(0x05, 0x0d, 0x1f));
    // The dark 6-wide stroke drawn before this 3-wide gold one leaves a dark edge outside the
    // gold.
    painter.setPen(
        QPen(QBrush(Gold(plate.topLeft(), plate.bottomRight())), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(navy);
    painter.drawPath(shape);

    const QFont titleFont = ArtFont({QStringLiteral("DejaVu Serif")}, 40, true);
    const QString title = QStringLiteral("QORVANE");
    QPainterPath text;
    QFont spaced = titleFont;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    // The text becomes a path at the origin and is then centred by its own bounding box, so the
    // centring does not depend on font metrics. Letter spacing adds 3 between letters.
    text.addText(0, 0, spaced, title);
    const QRectF bounds = text.boundingRect();
    text.translate(centre.x() - bounds.center().x(), centre.y() - bounds.center().y());
    // A 4-wide dark stroke, then the fill with no pen, leaves a 2-wide dark outline around the
    // letters.
    painter.setPen(QPen(QColor(20, 10, 0, 240), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(text);
    // Read after the translate, so the gradient spans the letters where they now sit.
    QLinearGradient letters(0, text.boundingRect().top(), 0, text.boundingRect().bottom());
    letters.setColorAt(0.0, QColor(255, 250, 220));
    letters.setColorAt(0.45, QColor(246, 208, 110));
    letters.setColorAt(0.55, QColor(196, 138, 40));
    letters.setColorAt(1.0, QColor(250, 214, 120));
    painter.setPen(Qt::NoPen);
    painter.setBrush(letters);
    painter.drawPath(text);

    // A red ribbon below with the slogan.
    const double top = plate.bottom() + 6;
    // A ribbon 156 x 26, placed 6 below the plate.
    const QRectF band(centre.x() - 78, top, 156, 26);
    // Two open subpaths form swallowtail ends running 6 to 32 below the ribbon's top. Their open
    // ends lie 6 inside the ribbon, which is drawn over them, so the unstroked closing edge is
    // hidden.
    QPainterPath tails;
    tails.moveTo(band.left() + 6, top + 6);
    tails.lineTo(band.left() - 22, top + 6);
    tails.lineTo(band.left() - 12, top + 19);
    tails.lineTo(band.left() - 22, top + 32);
    tails.lineTo(band.left() + 6, top + 32);
    tails.moveTo(band.right() - 6, top + 6);
    tails.lineTo(band.right() + 22, top + 6);
    tails.lineTo(band.right() + 12, top + 19);
    tails.lineTo(band.right() + 22, top + 32);
    tails.lineTo(band.right() - 6, top + 32);
    painter.setPen(QPen(QColor(40, 4, 4), 1.2));
    painter.setBrush(QColor(0x7c, 0x14, 0x16));
    painter.drawPath(tails);
    QLinearGradient red(0, band.top(), 0, band.bottom());
    red.setColorAt(0.0, QColor(0xe0, 0x3c, 0x32));
    red.setColorAt(1.0, QColor(0x96, 0x1a, 0x1a));
    painter.setPen(QPen(QBrush(Gold(band.topLeft(), band.bottomRight())), 1.6));
    painter.setBrush(red);
    painter.drawRect(band);
    painter.setFont(ChineseFont(17, true));
    // A dark copy offset by one, then the light text, gives a drop shadow.
    painter.setPen(QColor(40, 0, 0, 200));
    painter.drawText(band.translated(1, 1), Qt::AlignCenter, QStringLiteral("怒 海 争 锋"));
    painter.setPen(QColor(0xff, 0xeb, 0xb8));
    painter.drawText(band, Qt::AlignCenter, QStringLiteral("怒 海 争 锋"));
}

// ---- message frame and buttons -----------------------------------------------------------

void DrawCompassRose(QPainter& painter, QPointF centre, double radius, const QColor& colour) {
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    painter.drawEllipse(centre, radius * 0.82, radius * 0.82);
    // Eight points, 45 degrees apart from the +x axis. The even ones reach 1.08 of the radius and
    // the odd ones 0.62. Each is a triangle from the tip to two base points 90 degrees to either
    // side, and the 1-wide pen also outlines it.
    for (int i = 0; i < 8; ++i) {
        const double angle = i * std::numbers::pi / 4;
        const double length = (i % 2 == 0) ? radius * 1.08 : radius * 0.62;
        const double side = (i % 2 == 0) ? radius * 0.12 : radius * 0.09;
        const QPointF tip(centre.x() + length * std::cos(angle), centre.y() + length * std::sin(angle));
        const QPointF left(centre.x() + side * std::cos(angle - std::numbers::pi / 2),
                           centre.y() + side * std::sin(angle - std::numbers::pi / 2));
        const QPointF right(centre.x() + side * std::cos(angle + std::numbers::pi / 2),
                            centre.y() + side * std::sin(angle + std::numbers::pi / 2));
        QPainterPath point;
        point.moveTo(left);
        point.lineTo(tip);
        point.lineTo(right);
        point.closeSubpath();
        painter.setBrush(colour);
        painter.drawPath(point);
    }
}

QPainterPath RoundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    // The radius is in absolute units on both axes.
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

QImage ArtworkPainter::Draw(int id, int width, int height) const {
    // Each id gets one painter; the button variants differ only in their gold and hover flags.
    switch (id) {
        case artwork::kEditionBackground:
            return Background(width, height);
        case artwork::kMessageFrame:
            return MessageFrame(width, height);
        case artwork::kGoldButton:
            return MessageButton(width, height, true, false);
        case artwork::kGoldButtonHover:
            return MessageButton(width, height, true, true);
        case artwork::kBlueButton:
            return MessageButton(width, height, false, false);
        case artwork::kBlueButtonHover:
            return MessageButton(width, height, false, true);
        case artwork::kCloseButton:
            return CloseButton(width, height, false);
        case artwork::kCloseButtonHover:
            return CloseButton(width, height, true);
        case artwork::kMinimizeButton:
            return MinimizeButton(width, height, false);
        case artwork::kMinimizeButtonHover:
            return MinimizeButton(width, height, true);
        case artwork::kNewsButton:
            return NewsButton(width, height);
        case artwork::kProgressFill:
            return ProgressFill(width, height);
        case artwork::kProgressTrack:
            return ProgressTrack(width, height);
        default:
            // Unknown ids give a null image, and the size is ignored.
            return {};
    }
}

QImage ArtworkPainter::Icon(int size) const {
    QImage image = NewCanvas(size, size);
    QPainter painter(&image);
    Prepare(painter);
    // Laid out on 320 x 320: the wheel's handles reach 150 from its centre, its shadow a little more.
    painter.scale(size / 320.0, size / 320.0);
    const QPointF centre(157, 156);

    QPainterPath disc;
    // A radius of 100 lies under the rim, which starts at 94, so the disc's edge is hidden.
    disc.addEllipse(centre, 100, 100);
    painter.save();
    painter.setClipPath(disc);
    QLinearGradient sky(0, centre.y() - 100, 0, centre.y() + 12);
    sky.setColorAt(0.0, QColor(0x07, 0x13, 0x2a));
    sky.setColorAt(0.45, QColor(0x14, 0x34, 0x5f));
    sky.setColorAt(0.80, QColor(0xc2, 0x7c, 0x5e));
    sky.setColorAt(1.0, QColor(0xff, 0xd6, 0x86));
    // Sky down to 12 below the centre and sea below it. The disc clip cuts both fills into a
    // circle.
    painter.fillRect(QRectF(centre.x() - 100, centre.y() - 100, 200, 112), sky);
    QLinearGradient water(0, centre.y() + 12, 0, centre.y() + 100);
    water.setColorAt(0.0, QColor(0x2c, 0x45, 0x6c));
    water.setColorAt(1.0, QColor(0x06, 0x12, 0x26));
    painter.fillRect(QRectF(centre.x() - 100, centre.y() + 12, 200, 88), water);
    painter.restore();

    DrawWheel(painter, centre);
    return image;
}

QImage ArtworkPainter::Background(int width, int height) {
    QImage image = NewCanvas(width, height);
    QPainter painter(&image);
    Prepare(painter);
    // The artwork is laid out for 987 x 388; other sizes scale it.
    painter.scale(width / 987.0, height / 388.0);

    painter.save();
    // The clipped scene is painted back to front. The sea covers whatever lies below the horizon,
    // the ships and gulls sit on it, and the bands darken everything last.
    painter.setClipPath(PanelPath());
    DrawSky(painter);
    DrawClouds(painter);
    DrawIslands(painter);
    DrawSea(painter);
    DrawShips(painter);
    DrawGulls(painter);
    DrawInterfaceBands(painter);
    painter.restore();

    // Unclipped, because the frame, the crest reaching up to y 74 and the wheel reaching past the
    // panel's left edge all extend outside it.
    DrawPanelFrame(painter);
    DrawCrest(painter);
    const QPointF wheelCentre(172, 204);
    DrawWheel(painter, wheelCentre);
    // Drawn after the wheel and 8 above its centre, so the plate lies across it.
    DrawTitle(painter, wheelCentre + QPointF(0, -8));
    return image;
}

QImage ArtworkPainter::MessageFrame(int width, int height) {
    QImage image = NewCanvas(width, height);
    QPainter painter(&image);
    Prepare(painter);
    // Inset by 1 so the 2-wide outline is not cut off at the image's edges. Every inset below is
    // in pixels, so the border keeps its width at any size.
    const QRectF outer(1, 1, width - 2, height - 2);

    // Gold ring, a dark channel, then the navy panel that the box's text sits on.
    painter.setPen(QPen(QColor(16, 8, 0, 230), 2));
    painter.setBrush(Gold(outer.topLeft(), outer.bottomRight()));
    painter.drawPath(RoundedRect(outer, 12));
    painter.setPen(QPen(QColor(255, 244, 205, 140), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(RoundedRect(outer.adjusted(3, 3, -3, -3), 9));

    // The dark channel is 10 in from the sides and 9 from the top and bottom, and the navy panel
    // sits 3 further in.
    const QRectF channel = outer.adjusted(10, 9, -10, -9);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(18, 10, 2));
    painter.drawPath(RoundedRect(channel, 6));

    const QRectF panel = channel.adjusted(3, 3, -3, -3);
    QLinearGradient navy(0, panel.top(), 0, panel.bottom());
    navy.setColorAt(0.0, QColor(0x17, 0x33, 0x5c));
    navy.setColorAt(0.45, QColor(0x0c, 0x1e, 0x3b));
    navy.setColorAt(1.0, QColor(0x05, 0x0e, 0x20));
    painter.setBrush(navy);
    painter.drawPath(RoundedRect(panel, 4));
    // The light is centred at the panel's top middle with a radius of 0.6 of its width,
    // brightening the top.
    QRadialGradient light(QPointF(panel.center().x(), panel.top()), panel.width() * 0.6);
    light.setColorAt(0.0, QColor(120, 170, 230, 60));
    light.setColorAt(1.0, QColor(120, 170, 230, 0));
    painter.setBrush(light);
    painter.drawPath(RoundedRect(panel, 4));
    DrawCompassRose(painter, panel.center() + QPointF(0, 6), 52, QColor(150, 190, 240, 22));
    painter.setPen(QPen(QColor(240, 200, 110, 90), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(RoundedRect(panel.adjusted(2.5, 2.5, -2.5, -2.5), 3));

    // Studs 6 in from each corner of the outer edge.
    const QPointF studs[] = {{outer.left() + 6, outer.top() + 6},
                             {outer.right() - 6, outer.top() + 6},
                             {outer.right() - 6, outer.bottom() - 6},
                             {outer.left() + 6, outer.bottom() - 6}};
    for (const QPointF& s : studs)
        DrawRivet(painter, s, 3.0);
    // An anchor medallion in the middle of the top edge.
    const QPointF medal(outer.center().x(), outer.top() + 5);
    // A rivet of radius 5.5 at the top middle, with a navy star drawn on top of it.
    DrawRivet(painter, medal + QPointF(0, 0.5), 5.5);
    painter.setPen(QPen(kGoldDark, 1));
    DrawStar(painter, medal + QPointF(0, 0.5), 3.2, QColor(0x1a, 0x35, 0x62));
    return image;
}

QImage ArtworkPainter::MessageButton(int width, int height, bool gold, bool hover) {
    QImage image = NewCanvas(width, height);
    QPainter painter(&image);
    Prepare(painter);
    const QRectF body(1, 1, width - 2, height - 2);

    // Stops at 0.48 and 0.52 sit close together, giving a sharp break at mid-height for a glossy
    // look. Hover raises every stop.
    QLinearGradient fill(0, body.top(), 0, body.bottom());
    QColor edge;
    QColor shine;
    if (gold) {
        fill.setColorAt(0.0, hover ? QColor(0xff, 0xe9, 0xa6) : QColor(0xf6, 0xd4, 0x7c));
        fill.setColorAt(0.48, hover ? QColor(0xe0, 0xa6, 0x3c) : QColor(0xc6, 0x8c, 0x2c));
        fill.setColorAt(0.52, hover ? QColor(0xc0, 0x82, 0x20) : QColor(0xa6, 0x6c, 0x16));
        fill.setColorAt(1.0, hover ? QColor(0x9a, 0x64, 0x14) : QColor(0x78, 0x4c, 0x0c));
        edge = QColor(0x4a, 0x2c, 0x04);
        shine = QColor(255, 250, 220, hover ? 200 : 150);
    } else {
        fill.setColorAt(0.0, hover ? QColor(0x9a, 0xd8, 0xff) : QColor(0x6c, 0xb6, 0xf4));
        fill.setColorAt(0.48, hover ? QColor(0x3c, 0x96, 0xea) : QColor(0x2a, 0x78, 0xd0));
        fill.setColorAt(0.52, hover ? QColor(0x24, 0x78, 0xd0) : QColor(0x1a, 0x5c, 0xae));
        fill.setColorAt(1.0, hover ? QColor(0x1a, 0x56, 0xa4) : QColor(0x10, 0x3a, 0x78));
        edge = QColor(0x06, 0x1c, 0x40);
        shine = QColor(220, 245, 255, hover ? 200 : 150);
    }
    painter.setPen(QPen(edge, 1.5));
    painter.setBrush(fill);
    painter.drawPath(RoundedRect(body, 6));
    // Bevel: a bright upper edge and a darker lower edge.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(shine, 1));
    // The bevel lines stop 6 short of each end so they stay inside the 6-radius corners.
    painter.drawLine(QPointF(body.left() + 6, body.top() + 1.5), QPointF(body.right() - 6, body.top() + 1.5));
    painter.setPen(QPen(QColor(0, 0, 0, 70), 1));
    painter.drawLine(QPointF(body.left() + 6, body.bottom() - 1.5), QPointF(body.right() - 6, body.bottom() - 1.5));
    // Small gold or silver end caps like rope fittings.
    const QColor cap = gold ? QColor(0x5a, 0x36, 0x08, 160) : QColor(0xd8, 0xec, 0xff, 130);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cap);
    // Caps 8 in from each end at mid-height.
    painter.drawEllipse(QPointF(body.left() + 8, body.center().y()), 2.2, 2.2);
    painter.drawEllipse(QPointF(body.right() - 8, body.center().y()), 2.2, 2.2);
    if (hover) {
        // The glow reuses the body's shape; the pen is still NoPen from the caps.
        QRadialGradient glow(body.center(), body.width() * 0.55);
        glow.setColorAt(0.0, QColor(255, 255, 255, 60));
        glow.setColorAt(1.0, QColor(255, 255, 255, 0));
        painter.setBrush(glow);
        painter.drawPath(RoundedRect(body, 6));
    }
    return image;
}

QImage ArtworkPainter::CloseButton(int width, int height, bool hover) {
    QImage image = NewCanvas(width, height);
    QPainter painter(&image);
    Prepare(painter);
    const QPointF centre(width / 2.0, height / 2.0);
    // Half the smaller side, less 1.2, so the 1.6 pen fits. Example: 24 x 24 gives 10.8, with the
    // stroke reaching 11.6.
    const double radius = std::min(width, height) / 2.0 - 1.2;

    // The gradient's centre sits up and left by (0.3, 0.4) of the radius, with radius 1.4, for a
    // lit-from-above look.
    QRadialGradient fill(centre - QPointF(radius * 0.3, radius * 0.4), radius * 1.4);
    if (hover) {
        fill.setColorAt(0.0, QColor(0xf0, 0x6a, 0x4a));
        fill.setColorAt(1.0, QColor(0x8a, 0x16, 0x10));
    } else {
        fill.setColorAt(0.0, QColor(0x24, 0x40, 0x6a, 235));
        fill.setColorAt(1.0, QColor(0x06, 0x10, 0x24, 235));
    }
    painter.setPen(QPen(QBrush(Gold(centre - QPointF(radius, radius), centre + QPointF(radius, radius))), 1.6));
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);

    // Each arm reaches 0.38 of the radius from the centre. Example: a radius of 10.8 gives 4.1.
    const double arm = radius * 0.38;
    painter.setPen(QPen(hover ? QColor(255, 255, 255) : QColor(0xf2, 0xd8, 0x9a), 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
    painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
    return image;
}

QImage ArtworkPainter::MinimizeButton(int width, int height, bool hover) {
    QImage image = NewCanvas(width, height);
    QPainter painter(&image);
    Prepare(painter);
    // A pennant hanging from the top edge, with a notch at its foot.
    const double left = 3;
    const double right = width - 3;
    const double foot = height - 2;
    QPainterPath pennant;
    pennant.moveTo(left, 0);
    pennant.lineTo(right, 0);
    pennant.lineTo(right, foot);
    // The notch rises 7 above the foot at mid-width.
    pennant.lineTo(width / 2.0, foot - 7);
    pennant.lineTo(left, foot);
    pennant.closeSubpath();

    const QRectF bounds(0, 0, width, height);
    painter.setPen(
        QPen(QBrush(Gold(bounds.topLeft(), bounds.bottomRight())), 1.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // Hover swaps the colours: a gold fill with a navy bar instead of a navy fill with a gold bar.
    if (hover) {
        painter.setBrush(Gold(bounds.topLeft(), bounds.bottomRight()));
    } else {
        QLinearGradient navy(0, 0, 0, height);
        navy.setColorAt(0.0, QColor(0x22, 0x3e, 0x6a, 240));
        navy.setColorAt(1.0, QColor(0x07, 0x12, 0x28, 240));
        painter.setBrush(navy);
    }
    painter.drawPath(pennant);
    painter.setPen(QPen(hover ? QColor(0x0c, 0x1d, 0x3c) : QColor(0xf2, 0xd8, 0x9a), 2.6, Qt::SolidLine, Qt::RoundCap));
    // A bar 13 wide at 42 percent of the height, above the notch.
    painter.drawLine(QPointF(width / 2.0 - 6.5, height * 0.42), QPointF(width / 2.0 + 6.5, height * 0.42));
    return image;
}

QImage ArtworkPainter::NewsButton(int width, int height) {
    QImage image = NewCanvas(width, height);
    QPainter painter(&image);
    Prepare(painter);
    // Inset by 0.75 so the 1.3 pen's outer half stays inside the image.
    const QRectF body(0.75, 0.75, width - 1.5, height - 1.5);
    QLinearGradient navy(0, 0, 0, height);
    navy.setColorAt(0.0, QColor(0x1c, 0x38, 0x64, 225));
    navy.setColorAt(1.0, QColor(0x06, 0x10, 0x24, 235));
    painter.setPen(QPen(QBrush(Gold(body.topLeft(), body.bottomRight())), 1.3));
    painter.setBrush(navy);
    painter.drawPath(RoundedRect(body, 4));

    // Size 16 gives a scale of 0.8, so the anchor spans roughly x 7 to 23 and ends before the text
    // area starts at 26.
    DrawAnchor(painter, QPointF(15, 5), 16, QColor(0xf4, 0xd3, 0x82));
    painter.setFont(ChineseFont(15, true));
    painter.setPen(QColor(0xf6, 0xdc, 0x9c));
    // The text area ends 18 before the right edge, leaving room for the chevron at width - 15 to
    // width - 9.
    painter.drawText(QRectF(26, 0, width - 44, height), Qt::AlignCenter, QStringLiteral("官方网站 · 最新公告"));
    QPainterPath arrow;
    arrow.moveTo(width - 15, height / 2.0 - 4.5);
    arrow.lineTo(width - 9, height / 2.0);
    arrow.lineTo(width - 15, height / 2.0 + 4.5);
    painter.setPen(QPen(QColor(0xf6, 0xdc, 0x9c), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arrow);
    return image;
}

QImage ArtworkPainter::ProgressFill(int width, int height) {
    QImage image = NewCanvas(width, height);
    // Gold with a bright top row and a subtle sheen along the length.
    const QColor rows[] = {QColor(0xff, 0xf2, 0xb8), QColor(0xf6, 0xc8, 0x5a), QColor(0xdc, 0x9c, 0x2c),
                           QColor(0xa8, 0x6c, 0x14)};
    for (int y = 0; y < height; ++y) {
        // y * 4 / height picks one of four colours for each quarter. Example: height 8 gives two
        // rows per colour, while height 3 uses only the first three. min keeps the index at most
        // 3.
        const QColor base = rows[std::min(y * 4 / std::max(height, 1), 3)];
        for (int x = 0; x < width; ++x) {
            // A sheen of plus or minus 8 percent with a period of 57 pixels.
            const double sheen = 0.92 + 0.08 * std::sin(x * 2 * std::numbers::pi / 57.0);
            // The ramp goes from 0.8 at the left to 1.0 at the right. For a width of 1 the divisor
            // is held at 1, so the single column gets 0.8.
            const double ramp = 0.8 + 0.2 * x / std::max(width - 1, 1);
            const double k = sheen * ramp;
            // The dim end gets up to 20 times 0.2, so 4, extra red, which warms it. The colours
            // are opaque, unlike the canvas's transparent fill.
            image.setPixelColor(x, y,
                                QColor(std::min(255, static_cast<int>(base.red() * k + 20 * (1 - ramp))),
                                       std::min(255, static_cast<int>(base.green() * k)),
                                       std::min(255, static_cast<int>(base.blue() * k))));
        }
    }
    return image;
}

QImage ArtworkPainter::ProgressTrack(int width, int height) {
    QImage image = NewCanvas(width, height);
    // A groove cut into the panel: dark on top, a faint light lip below.
    for (int y = 0; y < height; ++y) {
        QColor colour;
        // Rows are checked top first, so a height of 1 gives only the dark row and a height of 2
        // gives the dark row and the lip.
        if (y == 0)
            colour = QColor(0, 0, 0, 220);
        else if (y == height - 1)
            colour = QColor(120, 150, 190, 140);
        else
            colour = QColor(18, 32, 58, 230);
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, colour);
    }
    return image;
}
