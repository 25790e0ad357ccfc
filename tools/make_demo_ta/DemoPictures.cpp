// SPDX-License-Identifier: GPL-3.0-or-later
#include "make_demo_ta/DemoPictures.h"

#include "support/PcxWriter.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <numbers>
#include <span>

namespace velmora::demo {
namespace {

// kSize is the width and the height of every picture; pixels_ and body_ hold kSize * kSize
// entries, row by row.
constexpr int kSize = kPictureSize;

// The full colour of each ramp, reached at shade 11; shades above it run towards white.
constexpr std::array<Colour, 16> kRampColours{{
    {255, 255, 255},  // Grey (its own straight ramp)
    {48, 104, 220},   // ArmBlue
    {110, 205, 255},  // ArmSky
    {210, 44, 36},    // CoreRed
    {245, 192, 40},   // CoreGold
    {150, 160, 176},  // Steel
    {44, 66, 112},    // ArmNight
    {112, 52, 40},    // CoreDusk
    {30, 112, 176},   // Water
    {64, 168, 64},    // Green
    {255, 134, 24},   // Orange
    {255, 236, 120},  // Glow
    {146, 72, 200},   // Purple
    {136, 94, 52},    // Brown
    {32, 168, 156},   // Teal
    {156, 156, 84},   // Olive
}};

// Shades 0 to 11 scale the base up, so shade 11 is the full colour. Shades 12 to 15 blend towards
// white without reaching it. For a base of 48: shade 5 gives 48 * 6 / 12 = 24, shade 13 gives 48 +
// 207 * 2 / 5 = 130, and shade 15 gives 48 + 207 * 4 / 5 = 213.
std::uint8_t channel(int base, int shade) {
    if (shade <= 11) return static_cast<std::uint8_t>(base * (shade + 1) / 12);
    return static_cast<std::uint8_t>(base + (255 - base) * (shade - 11) / 5);
}

struct Point {
    double x;
    double y;
};

// How one shape is filled.
struct Paint {
    // paletteIndex turns the ramp and shade into one palette entry.
    Ramp ramp;
    int shade;         // the shade at the shape's middle
    int gradient = 4;  // shades between the lit upper left and the shaded lower right
    bool body = true;  // part of the unit (outlined); false for shadows, ground and water
};

// The two colours of a side.
struct Team {
    Ramp main;
    Ramp accent;
    // The ground ramp colours the backdrop and every shadow the unit casts.
    Ramp ground;
};

// A 96 x 96 picture drawn with filled shapes. Shapes of the unit pass through a small scale
// and shift, so that units of one kind differ a little.
class Sketch {
public:
    // Every pixel starts at index 0 and outside the body. drawUnitPicture covers all pixels with
    // the ground before any shape is drawn.
    Sketch(double scaleX, double scaleY, double shiftX)
        : pixels_(kSize * kSize, 0),
          body_(kSize * kSize, false),
          scaleX_(scaleX),
          scaleY_(scaleY),
          shiftX_(shiftX) {}

    // Callers give corners in the unscaled 96 x 96 space; each corner passes through map, so the
    // whole shape follows the unit's scale and shift.
    void polygon(std::initializer_list<Point> corners, const Paint& paint) {
        std::vector<Point> mapped;
        for (const Point& corner : corners)
            mapped.push_back(map(corner));
        fillPolygon(mapped, paint);
    }

    // A pixel belongs to a shape when its centre lies inside it. At scale 1 with no shift,
    // rect(34, 58, 44, 82) therefore covers columns 34 to 43 and rows 58 to 81.
    void rect(double left, double top, double right, double bottom, const Paint& paint) {
        polygon({{left, top}, {right, top}, {right, bottom}, {left, bottom}}, paint);
    }

    // Only the centre is mapped; the radii are scaled but not shifted. A pixel counts when its
    // centre's normalised distance from the centre is at most 1.
    void ellipse(double centreX, double centreY, double radiusX, double radiusY, const Paint& paint) {
        const Point centre = map({centreX, centreY});
        const double rx = radiusX * scaleX_;
        const double ry = radiusY * scaleY_;
        fill(centre.x - rx, centre.y - ry, centre.x + rx, centre.y + ry, paint, [&](double x, double y) {
            const double dx = (x - centre.x) / rx;
            const double dy = (y - centre.y) / ry;
            return dx * dx + dy * dy <= 1.0;
        });
    }

    // A thin bar from `from` to `to`, `width` pixels wide.
    void bar(Point from, Point to, double width, const Paint& paint) {
        // A bar of zero length draws nothing, which also keeps the division below away from zero.
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        if (length <= 0) return;
        // (nx, ny) is the edge's normal, half the width long. From (0, 0) to (10, 0) with width 4,
        // it gives (0, 2), so the corners are (0, 2), (10, 2), (10, -2) and (0, -2).
        const double nx = -(to.y - from.y) / length * width / 2;
        const double ny = (to.x - from.x) / length * width / 2;
        polygon({{from.x + nx, from.y + ny},
                 {to.x + nx, to.y + ny},
                 {to.x - nx, to.y - ny},
                 {from.x - nx, from.y - ny}},
                paint);
    }

    // Sets one pixel, outside any shape (ground texture, markings).
    void set(int x, int y, std::uint8_t index) {
        // Pixels outside the picture are dropped. Clearing body_ keeps set pixels from being
        // outlined. In a submarine, the hull pixels recoloured below the waterline stop counting
        // as body, so the outline runs along the waterline rather than round the submerged part.
        if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
        pixels_[at(x, y)] = index;
        body_[at(x, y)] = false;
    }

    // A dark line around the unit: every pixel outside it that touches it.
    void outline(std::uint8_t index) {
        // Only the four straight neighbours are tested, so a pixel that touches the body only at a
        // corner keeps its colour. body_ is not changed here, and body pixels keep their own
        // colours.
        std::vector<std::uint8_t> result = pixels_;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (body_[at(x, y)]) continue;
                const bool touches = (x > 0 && body_[at(x - 1, y)]) ||
                                     (x + 1 < kSize && body_[at(x + 1, y)]) ||
                                     (y > 0 && body_[at(x, y - 1)]) || (y + 1 < kSize && body_[at(x, y + 1)]);
                if (touches) result[at(x, y)] = index;
            }
        }
        pixels_ = std::move(result);
    }

    // No bounds check; callers pass coordinates inside the picture.
    [[nodiscard]] std::uint8_t get(int x, int y) const { return pixels_[at(x, y)]; }
    // Moves the pixels out and leaves the sketch empty, so it is the last call on a sketch.
    [[nodiscard]] std::vector<std::uint8_t> take() { return std::move(pixels_); }

private:
    // There is no bounds check; set checks the range before calling, and fill clamps it.
    static std::size_t at(int x, int y) {
        return static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x);
    }

    // Scales about the point (48, 60), so x = 48 and y = 60 stay put apart from the shift. With
    // scaleX 0.9 and shiftX -2, x = 88 maps to 48 + 40 * 0.9 - 2 = 82.
    [[nodiscard]] Point map(Point p) const {
        return {48 + (p.x - 48) * scaleX_ + shiftX_, 60 + (p.y - 60) * scaleY_};
    }

    void fillPolygon(const std::vector<Point>& corners, const Paint& paint) {
        // The box starts at kSize and 0, so left and top never exceed kSize and right and bottom
        // never fall below 0. fill clamps the box to the picture anyway.
        double left = kSize;
        double top = kSize;
        double right = 0;
        double bottom = 0;
        for (const Point& p : corners) {
            left = std::min(left, p.x);
            top = std::min(top, p.y);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
        fill(left, top, right, bottom, paint, [&](double x, double y) {
            // Even-odd rule: count the edges a ray to the right crosses.
            bool inside = false;
            // j trails i, so each pass looks at the edge from corners[j] to corners[i], closing
            // the polygon with the last-to-first edge. The (a.y > y) != (b.y > y) test skips
            // horizontal edges, so the division never meets b.y == a.y.
            for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
                const Point& a = corners[i];
                const Point& b = corners[j];
                if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                    inside = !inside;
            }
            return inside;
        });
    }

    template <class Inside>
    void fill(double left, double top, double right, double bottom, const Paint& paint, Inside inside) {
        // The box is clamped to the picture, and only pixels whose centre passes `inside` are
        // painted.
        const int x0 = std::max(0, static_cast<int>(std::floor(left)));
        const int y0 = std::max(0, static_cast<int>(std::floor(top)));
        const int x1 = std::min(kSize - 1, static_cast<int>(std::ceil(right)));
        const int y1 = std::min(kSize - 1, static_cast<int>(std::ceil(bottom)));
        // Width and height are at least 1, so a box a pixel thin neither divides by zero nor
        // stretches the gradient.
        const double width = std::max(1.0, right - left);
        const double height = std::max(1.0, bottom - top);
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double cx = x + 0.5;
                const double cy = y + 0.5;
                if (!inside(cx, cy)) continue;
                // Light comes from the upper left.
                const double t =
                    std::clamp(0.35 * (cx - left) / width + 0.65 * (cy - top) / height, 0.0, 1.0);
                // The shade runs from shade + gradient / 2 down to shade - gradient / 2. With
                // shade 9 and gradient 4: t = 0 gives 11, t = 0.5 gives 9 - 2 + 2 = 9, and t = 1
                // gives 7.
                const int shade =
                    paint.shade + paint.gradient / 2 - static_cast<int>(std::lround(paint.gradient * t));
                pixels_[at(x, y)] = paletteIndex(paint.ramp, shade);
                // Each shape overwrites both the colour and the body flag of the pixels under it.
                // The shadows are drawn first so the unit's shapes cover them.
                body_[at(x, y)] = paint.body;
            }
        }
    }

    std::vector<std::uint8_t> pixels_;
    std::vector<bool> body_;
    double scaleX_;
    double scaleY_;
    double shiftX_;
};

// flat has gradient 0, so the whole shape takes one shade. shadowOn uses shade 0 of the ground
// ramp and lies outside the body, so shadows are never outlined.
Paint flat(Ramp ramp, int shade) { return {ramp, shade, 0}; }
Paint shadowOn(const Team& team) { return {team.ground, 0, 0, false}; }

// The dark ground with a faint grid; ships and submarines get water below the horizon.
void drawGround(Sketch& s, const Team& team, bool water) {
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // y * 3 / 96 is 0 for rows 0 to 31, 1 for rows 32 to 63 and 2 for rows 64 to 95, so
            // the ground lightens from shade 1 to 3 going down. The grid lines at 8, 24, 40 and so
            // on are one shade lighter still.
            int shade = 1 + y * 3 / kSize;
            if (x % 16 == 8 || y % 16 == 8) ++shade;
            std::uint8_t index = paletteIndex(team.ground, shade);
            // Rows 68 to 77 take water shade 3, rising by one every ten rows to shade 5 at the
            // bottom. A crest on every fourth row adds 4 to the shade on 3 columns of each 12, and
            // it moves 3 columns to the right every four rows.
            if (water && y >= 68) {
                const bool crest = (x + 3 * (y / 4)) % 12 < 3 && y % 4 == 0;
                index = paletteIndex(Ramp::Water, 3 + (y - 68) / 10 + (crest ? 4 : 0));
            }
            s.set(x, y, index);
        }
    }
}

// ARM wears a ring, CORE a diamond, in the upper left corner.
void drawEmblem(Sketch& s, const DemoUnit& unit, const Team& team) {
    // Any side other than "ARM" gets the diamond. The ring covers squared distances 12 to 36 from
    // (9, 9), and the diamond covers distances 3 to 6 summed across and down; the middle takes the
    // main colour. The emblem uses set and is drawn after the outline, so it is neither outlined
    // nor scaled.
    const bool arm = unit.side == "ARM";
    for (int y = 3; y <= 15; ++y) {
        for (int x = 3; x <= 15; ++x) {
            const int dx = x - 9;
            const int dy = y - 9;
            if (arm) {
                const int d = dx * dx + dy * dy;
                if (d <= 36 && d >= 12) s.set(x, y, paletteIndex(team.accent, 12));
                if (d < 12) s.set(x, y, paletteIndex(team.main, 10));
            } else {
                const int d = std::abs(dx) + std::abs(dy);
                if (d <= 6 && d >= 3) s.set(x, y, paletteIndex(team.accent, 12));
                if (d < 3) s.set(x, y, paletteIndex(team.main, 10));
            }
        }
    }
}

void drawKbot(Sketch& s, const Team& t, Shape shape, bool extra) {
    // The heavy kbot widens its legs by 3 and its torso and shoulders by 5. The legs come first,
    // so the hip plate, arms and torso drawn later cover their tops.
    const bool heavy = shape == Shape::KbotHeavy;
    s.ellipse(48, 88, 28, 4, shadowOn(t));
    // Legs and feet.
    const double leg = heavy ? 3 : 0;
    s.rect(34 - leg, 58, 44, 82, {t.main, 6});
    s.rect(52, 58, 62 + leg, 82, {t.main, 6});
    s.rect(34 - leg, 67, 44, 71, {Ramp::Steel, 9, 1});
    s.rect(52, 67, 62 + leg, 71, {Ramp::Steel, 9, 1});
    s.rect(30 - leg, 80, 46, 87, {Ramp::Steel, 6});
    s.rect(50, 80, 66 + leg, 87, {Ramp::Steel, 6});
    s.rect(36, 54, 60, 61, {Ramp::Steel, 7});
    // Arms, then the torso over them.
    s.rect(17 - leg, 34, 27, 58, {Ramp::Steel, 8});
    s.rect(69, 34, 79 + leg, 58, {Ramp::Steel, 8});
    const double wide = heavy ? 5 : 0;
    s.polygon({{26 - wide, 28}, {70 + wide, 28}, {63 + wide / 2, 56}, {33 - wide / 2, 56}}, {t.main, 9});
    s.polygon({{40, 34}, {56, 34}, {53, 47}, {43, 47}}, {t.accent, 10, 2});
    s.ellipse(24 - wide, 32, 8 + wide / 2, 7, {t.main, 11});
    s.ellipse(72 + wide, 32, 8 + wide / 2, 7, {t.main, 11});
    // Head and visor.
    s.rect(39, 13, 57, 28, {t.main, 11});
    s.rect(42, 18, 54, 23, flat(t.accent, 14));
    // `extra`, one bit of the name's hash, adds an antenna to the head.
    if (extra) s.rect(53, 4, 55, 13, flat(Ramp::Steel, 11));

    switch (shape) {
        case Shape::KbotMissile:  // a rocket pod on each shoulder
            for (const double x : {13.0, 67.0}) {
                s.rect(x, 14, x + 16, 28, {Ramp::Steel, 8});
                for (int i = 0; i < 3; ++i)
                    s.ellipse(x + 3.5 + 4.5 * i, 21, 1.6, 1.6, flat(Ramp::Grey, 2));
            }
            break;
        case Shape::KbotBuilder:  // a building arm with its glowing nozzle
            s.bar({74, 46}, {90, 26}, 5, {Ramp::Steel, 9, 2});
            s.ellipse(90, 24, 4, 4, flat(Ramp::Green, 13));
            s.rect(16, 56, 26, 62, {Ramp::Steel, 6});
            break;
        default:  // guns in the hands; the heavy kbot carries one on each arm
            s.rect(70, 56, 77, 76, {Ramp::Steel, 5});
            s.rect(71, 74, 76, 78, flat(Ramp::Orange, 12));
            if (heavy) {
                s.rect(16, 56, 24, 78, {Ramp::Steel, 5});
                s.rect(17, 76, 23, 80, flat(Ramp::Orange, 12));
            }
            break;
    }
}

void drawTracks(Sketch& s) {
    // Five road wheels 13 pixels apart, from x = 22 to 74, sit between the rounded ends at 17 and
    // 79.
    s.rect(16, 63, 80, 81, {Ramp::Grey, 3, 1});
    s.ellipse(17, 72, 9, 9, {Ramp::Grey, 3, 1});
    s.ellipse(79, 72, 9, 9, {Ramp::Grey, 3, 1});
    for (int i = 0; i < 5; ++i) {
        const double x = 22 + 13 * i;
        s.ellipse(x, 72, 5.5, 5.5, {Ramp::Steel, 8, 2});
        s.ellipse(x, 72, 2, 2, flat(Ramp::Steel, 4));
    }
}

void drawTank(Sketch& s, const Team& t, Shape shape, bool extra) {
    s.ellipse(48, 87, 42, 4, shadowOn(t));
    // A hover returns before the tracks and turret, keeping its own skirt, two fans and a short
    // gun.
    if (shape == Shape::Hover) {
        s.polygon({{6, 68}, {90, 68}, {84, 82}, {12, 82}}, {Ramp::Grey, 4, 2});
        s.rect(10, 74, 86, 76, flat(t.accent, 9));
        s.polygon({{10, 70}, {86, 70}, {78, 50}, {22, 50}}, {t.main, 9});
        for (const double x : {24.0, 38.0}) {
            s.ellipse(x, 60, 6, 6, {Ramp::Steel, 7});
            s.ellipse(x, 60, 2.5, 2.5, flat(Ramp::Grey, 2));
        }
        s.polygon({{46, 50}, {70, 50}, {66, 40}, {50, 40}}, {t.main, 11});
        s.rect(64, 43, 90, 46, {Ramp::Steel, 9, 1});
        return;
    }
    drawTracks(s);
    const bool heavy = shape == Shape::TankHeavy;
    // The heavy tank raises the hull top from 48 to 44 and the turret top from 34 to 28. The
    // turret in the default case starts from that same hull top.
    s.polygon({{8, 64}, {88, 64}, {80, heavy ? 44.0 : 48.0}, {18, heavy ? 44.0 : 48.0}}, {t.main, 9});
    s.rect(20, 55, 78, 58, flat(t.accent, 11));
    switch (shape) {
        case Shape::TankArtillery:  // a long gun raised high
            s.polygon({{30, 48}, {64, 48}, {60, 32}, {34, 32}}, {t.main, 11});
            s.bar({54, 36}, {86, 10}, 5, {Ramp::Steel, 9, 2});
            s.ellipse(86, 10, 3.5, 3.5, {Ramp::Steel, 6, 0});
            break;
        case Shape::TankBuilder:  // a crane with its glowing nozzle
            s.rect(30, 38, 52, 48, {t.main, 11});
            s.bar({44, 40}, {76, 16}, 5, {Ramp::Steel, 9, 2});
            s.bar({76, 16}, {86, 28}, 4, {Ramp::Steel, 8, 1});
            s.ellipse(86, 30, 4, 4, flat(Ramp::Green, 13));
            for (int i = 0; i < 4; ++i)
                s.rect(24 + 14 * i, 55, 30 + 14 * i, 58, flat(Ramp::Grey, 2));
            break;
        default: {
            const double top = heavy ? 28 : 34;
            s.polygon({{28, heavy ? 44.0 : 48.0}, {64, heavy ? 44.0 : 48.0}, {58, top}, {34, top}},
                      {t.main, 11});
            s.ellipse(44, top, 5, 2, {t.main, 13, 0});
            s.rect(58, top + 4, 90, top + 8, {Ramp::Steel, 9, 2});
            s.rect(87, top + 2, 92, top + 10, {Ramp::Steel, 6, 1});
            // A heavy tank, or any tank whose hash sets `extra`, gets a second barrel below the
            // first.
            if (heavy || extra) {
                s.rect(58, top + 10, 86, top + 13, {Ramp::Steel, 8, 1});
            }
            break;
        }
    }
}

// Each aircraft draws a copy of its wing outline as a shadow, offset down and to the right and
// outside the body, before the plane itself. All three end with the same orange exhaust at the
// tail.
void drawAircraft(Sketch& s, const Team& t, Shape shape) {
    switch (shape) {
        case Shape::Bomber:
            s.polygon({{50, 42}, {94, 60}, {92, 68}, {50, 64}, {6, 68}, {4, 60}}, shadowOn(t));
            s.polygon({{48, 34}, {92, 52}, {90, 60}, {48, 56}, {6, 60}, {4, 52}}, {t.main, 8});
            for (const double x : {26.0, 70.0})
                s.ellipse(x, 52, 4.5, 10, {Ramp::Steel, 8});
            s.ellipse(48, 50, 9, 38, {t.main, 10});
            s.polygon({{48, 76}, {66, 88}, {66, 92}, {48, 88}, {30, 92}, {30, 88}}, {t.main, 8});
            s.ellipse(48, 22, 4, 8, {t.accent, 14, 1});
            s.rect(45, 44, 51, 60, flat(t.accent, 10));
            break;
        case Shape::Transport:
            s.rect(10, 46, 94, 56, shadowOn(t));
            s.rect(4, 38, 92, 48, {t.main, 8});
            s.rect(4, 38, 12, 48, flat(t.accent, 11));
            s.rect(84, 38, 92, 48, flat(t.accent, 11));
            s.ellipse(48, 50, 13, 36, {t.main, 10});
            s.rect(30, 80, 66, 86, {t.main, 8});
            s.rect(42, 46, 54, 66, flat(Ramp::Grey, 3));
            s.ellipse(48, 20, 5, 6, {t.accent, 14, 1});
            break;
        default:  // a fighter
            s.polygon({{52, 40}, {88, 72}, {88, 78}, {52, 70}, {16, 78}, {16, 72}}, shadowOn(t));
            s.polygon({{48, 30}, {84, 62}, {84, 68}, {48, 60}, {12, 68}, {12, 62}}, {t.main, 8});
            s.polygon({{76, 55}, {84, 62}, {84, 68}, {76, 66}}, flat(t.accent, 11));
            s.polygon({{20, 55}, {12, 62}, {12, 68}, {20, 66}}, flat(t.accent, 11));
            s.ellipse(48, 50, 7, 38, {t.main, 10});
            s.polygon({{48, 74}, {62, 86}, {62, 90}, {48, 86}, {34, 90}, {34, 86}}, {t.main, 8});
            s.ellipse(48, 26, 3.5, 8, {t.accent, 14, 1});
            break;
    }
    s.ellipse(48, 89, 3, 2.5, flat(Ramp::Orange, 13));
}

void drawShip(Sketch& s, const Team& t, Shape shape, bool extra) {
    if (shape == Shape::Submarine) {
        s.ellipse(48, 66, 42, 11, {t.main, 7});
        s.rect(38, 44, 54, 60, {t.main, 9});
        s.rect(34, 50, 58, 53, {t.main, 8});
        s.rect(50, 32, 52, 44, flat(Ramp::Steel, 10));
        s.rect(20, 59, 30, 62, flat(t.accent, 11));
        s.rect(66, 59, 76, 62, flat(t.accent, 11));
        // Below the waterline the hull is seen through the water.
        for (int y = 69; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // under % 16 is the shade within its 16-entry row of demoPalette. Shades 0 to 15
                // become water shades 2 to 7, so a lit part of the hull stays lighter under water.
                const std::uint8_t under = s.get(x, y);
                if (rampOf(under) == t.main) s.set(x, y, paletteIndex(Ramp::Water, 2 + (under % 16) / 3));
            }
        }
        return;
    }
    // The battleship lifts its superstructure by 6 pixels and adds guns fore and aft plus a
    // funnel. `extra` gives a boat only the forward gun.
    const bool big = shape == Shape::Battleship;
    s.polygon({{2, 52}, {94, 52}, {84, 72}, {12, 72}}, {t.main, 8});
    s.rect(6, 49, 90, 53, {Ramp::Steel, 9, 1});
    s.rect(12, 62, 84, 64, flat(t.accent, 10));
    s.rect(34, big ? 32.0 : 38.0, 62, 50, {t.main, 11});
    s.rect(38, big ? 24.0 : 30.0, 56, big ? 32.0 : 38.0, {t.main, 12});
    s.rect(40, big ? 26.0 : 32.0, 54, big ? 29.0 : 35.0, flat(t.accent, 14));
    s.rect(47, 10, 49, big ? 24.0 : 30.0, flat(Ramp::Steel, 10));
    s.rect(42, 15, 54, 17, flat(Ramp::Steel, 10));
    s.rect(66, 42, 78, 49, {Ramp::Steel, 8});
    s.rect(76, 44, 92, 46, {Ramp::Steel, 6, 1});
    if (big || extra) {
        s.rect(18, 42, 30, 49, {Ramp::Steel, 8});
        s.rect(4, 44, 20, 46, {Ramp::Steel, 6, 1});
    }
    if (big) {
        s.rect(80, 38, 88, 44, {Ramp::Steel, 8});
        s.rect(86, 40, 94, 42, {Ramp::Steel, 6, 1});
        s.rect(24, 28, 32, 42, {Ramp::Grey, 5, 2});
    }
}

void drawBuilding(Sketch& s, const Team& t, Shape shape, bool extra, std::uint32_t hash) {
    switch (shape) {
        case Shape::Factory:
            s.polygon({{10, 80}, {60, 94}, {94, 76}, {44, 64}}, shadowOn(t));
            s.polygon({{12, 48}, {58, 60}, {58, 88}, {12, 76}}, {t.main, 8});
            s.polygon({{58, 60}, {86, 46}, {86, 74}, {58, 88}}, {t.main, 5, 2});
            s.polygon({{12, 48}, {40, 36}, {86, 46}, {58, 60}}, {t.main, 11, 2});
            s.polygon({{22, 60}, {48, 67}, {48, 86}, {22, 79}}, flat(Ramp::Grey, 2));
            s.polygon({{22, 57}, {48, 64}, {48, 67}, {22, 60}}, flat(t.accent, 12));
            for (int i = 0; i < 3; ++i) {
                const double y = 58 + 8 * i;
                s.polygon({{64, y}, {80, y - 8}, {80, y - 5}, {64, y + 3}}, flat(t.accent, 9));
            }
            s.rect(56, 30, 68, 46, {Ramp::Steel, 9});
            s.ellipse(62, 30, 6, 2.5, flat(Ramp::Steel, 12));
            if (extra) {
                s.rect(26, 32, 34, 46, {Ramp::Steel, 8});
                s.ellipse(30, 32, 4, 2, flat(Ramp::Steel, 12));
            }
            break;
        case Shape::Tower:
            s.ellipse(50, 87, 28, 5, shadowOn(t));
            s.polygon({{22, 88}, {74, 88}, {66, 70}, {30, 70}}, {Ramp::Steel, 7});
            s.rect(38, 40, 58, 72, {t.main, 8});
            s.rect(38, 52, 58, 56, flat(t.accent, 11));
            s.ellipse(48, 36, 17, 12, {t.main, 11});
            s.rect(56, 31, 88, 37, {Ramp::Steel, 9, 2});
            s.ellipse(89, 34, 3.5, 3.5, flat(Ramp::Glow, 14));
            break;
        case Shape::Radar:
            s.ellipse(50, 87, 24, 5, shadowOn(t));
            s.polygon({{26, 88}, {70, 88}, {62, 72}, {34, 72}}, {Ramp::Steel, 7});
            s.rect(45, 30, 51, 74, {Ramp::Steel, 9, 2});
            s.ellipse(48, 28, 27, 11, {t.accent, 11});
            s.ellipse(48, 28, 20, 7, {t.main, 7, 2});
            s.ellipse(48, 28, 3, 3, flat(Ramp::Glow, 14));
            s.bar({48, 28}, {48, 10}, 2, flat(Ramp::Steel, 11));
            break;
        case Shape::Solar: {
            s.polygon({{10, 84}, {86, 84}, {80, 92}, {16, 92}}, shadowOn(t));
            s.rect(23, 60, 31, 86, {t.main, 8});
            s.rect(65, 54, 73, 86, {t.main, 8});
            s.rect(18, 82, 78, 88, {Ramp::Steel, 7});
            const Point a{8, 34};
            const Point b{74, 20};
            const Point c{90, 54};
            const Point d{24, 68};
            // The solar cells are teal when the main ramp is ArmBlue and purple for every other
            // side.
            const Ramp cells = t.main == Ramp::ArmBlue ? Ramp::Teal : Ramp::Purple;
            s.polygon({a, b, c, d}, {cells, 6, 4});
            const auto mix = [](Point p, Point q, double f) {
                return Point{p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f};
            };
            // mix(p, q, f) is the point a fraction f of the way from p to q. With f at 1/4, 2/4
            // and 3/4, bars join the opposite edges of the panel in both directions, making a 4 x
            // 4 grid of cells.
            for (int i = 1; i < 4; ++i) {
                const double f = i / 4.0;
                s.bar(mix(a, b, f), mix(d, c, f), 1.2, flat(Ramp::Steel, 10));
                s.bar(mix(a, d, f), mix(b, c, f), 1.2, flat(Ramp::Steel, 10));
            }
            s.polygon({a, b, {74, 22}, {8, 36}}, flat(t.accent, 12));
            break;
        }
        case Shape::Wind: {
            s.ellipse(48, 88, 20, 4, shadowOn(t));
            s.polygon({{34, 90}, {62, 90}, {58, 80}, {38, 80}}, {Ramp::Steel, 7});
            s.polygon({{45, 82}, {51, 82}, {50, 32}, {46, 32}}, {Ramp::Steel, 9, 2});
            // hash % 120 gives a turn of 0 to 119 degrees. With three blades 120 degrees apart,
            // that covers every position the rotor can show.
            const double turn = static_cast<double>(hash % 120) * std::numbers::pi / 180.0;
            for (int i = 0; i < 3; ++i) {
                const double angle = turn + i * 2 * std::numbers::pi / 3;
                const Point tip{48 + 38 * std::cos(angle), 30 + 38 * std::sin(angle)};
                s.bar({48, 30}, tip, 5, {t.accent, 11, 2});
            }
            s.ellipse(48, 30, 7, 6, {t.main, 10});
            break;
        }
        case Shape::Reactor:
            s.ellipse(50, 86, 34, 6, shadowOn(t));
            s.rect(22, 34, 74, 80, {t.main, 8});
            s.ellipse(48, 80, 26, 7, {t.main, 7});
            s.ellipse(48, 34, 26, 7, {t.main, 12, 2});
            s.rect(22, 44, 74, 47, flat(t.accent, 11));
            s.rect(22, 68, 74, 71, flat(t.accent, 11));
            s.ellipse(48, 57, 12, 9, {Ramp::Glow, 12, 3});
            s.ellipse(48, 57, 6, 4, flat(Ramp::Glow, 15));
            break;
        default:  // a metal extractor
            s.ellipse(48, 74, 42, 15, {Ramp::Steel, 6});
            s.ellipse(48, 66, 32, 11, {t.main, 9});
            s.ellipse(48, 66, 21, 7, flat(Ramp::Grey, 2));
            s.ellipse(48, 67, 9, 3, flat(Ramp::Orange, 13));
            s.rect(43, 26, 53, 66, {Ramp::Steel, 9, 2});
            s.ellipse(48, 26, 11, 5, {t.accent, 12});
            for (const double x : {20.0, 76.0})
                s.rect(x - 3, 56, x + 3, 70, flat(t.accent, 10));
            break;
    }
}

}  // namespace

// Entry ramp * 16 + shade. Ramp 0 is a straight grey of 17 * shade, running from 0 to 255, so the
// first entry of kRampColours is never read. Entry 19 is ramp 1 at shade 3: (48 * 4 / 12, 104 * 4
// / 12, 220 * 4 / 12) = (16, 34, 73).
std::array<Colour, 256> demoPalette() {
    std::array<Colour, 256> palette{};
    for (int ramp = 0; ramp < 16; ++ramp) {
        for (int shade = 0; shade < 16; ++shade) {
            const auto index = static_cast<std::size_t>(ramp * 16 + shade);
            if (ramp == 0) {
                const auto grey = static_cast<std::uint8_t>(17 * shade);
                palette[index] = {grey, grey, grey};
                continue;
            }
            const Colour& base = kRampColours[static_cast<std::size_t>(ramp)];
            palette[index] = {channel(base.red, shade), channel(base.green, shade),
                              channel(base.blue, shade)};
        }
    }
    return palette;
}

// Four bytes per entry: red, green, blue and a zero, so 256 entries give 1024 bytes.
std::string gamePaletteFile() {
    std::string file;
    for (const Colour& colour : demoPalette()) {
        file += static_cast<char>(colour.red);
        file += static_cast<char>(colour.green);
        file += static_cast<char>(colour.blue);
        file += '\0';
    }
    return file;
}

std::vector<std::uint8_t> drawUnitPicture(const DemoUnit& unit) {
    // The hash depends only on the unit name, so the same unit always gets the same picture.
    const std::uint32_t hash = stableHash(unit.unitName);
    const bool arm = unit.side == "ARM";
    const Team team = arm ? Team{Ramp::ArmBlue, Ramp::ArmSky, Ramp::ArmNight}
                          : Team{Ramp::CoreRed, Ramp::CoreGold, Ramp::CoreDusk};
    // Units of one kind differ a little in width, height and place.
    const double scaleX = 0.90 + 0.01 * static_cast<double>(hash % 11);
    const double scaleY = 0.92 + 0.01 * static_cast<double>((hash >> 4) % 9);
    const double shiftX = static_cast<double>((hash >> 8) % 5) - 2;
    const bool extra = ((hash >> 12) & 1U) != 0;

    Sketch s(scaleX, scaleY, shiftX);
    const bool water =
        unit.shape == Shape::Boat || unit.shape == Shape::Battleship || unit.shape == Shape::Submarine;
    drawGround(s, team, water);
    switch (unit.shape) {
        case Shape::Kbot:
        case Shape::KbotHeavy:
        case Shape::KbotMissile:
        case Shape::KbotBuilder:
            drawKbot(s, team, unit.shape, extra);
            break;
        case Shape::Tank:
        case Shape::TankHeavy:
        case Shape::TankArtillery:
        case Shape::TankBuilder:
        case Shape::Hover:
            drawTank(s, team, unit.shape, extra);
            break;
        case Shape::Fighter:
        case Shape::Bomber:
        case Shape::Transport:
            drawAircraft(s, team, unit.shape);
            break;
        case Shape::Boat:
        case Shape::Battleship:
        case Shape::Submarine:
            drawShip(s, team, unit.shape, extra);
            break;
        case Shape::Factory:
        case Shape::Tower:
        case Shape::Radar:
        case Shape::Solar:
        case Shape::Wind:
        case Shape::Reactor:
        case Shape::Extractor:
            drawBuilding(s, team, unit.shape, extra, hash);
            break;
    }
    // The outline comes after every shape, so it surrounds the finished body. The emblem comes
    // after it, so the outline neither runs round the emblem nor covers it.
    s.outline(paletteIndex(Ramp::Grey, 1));
    drawEmblem(s, unit, team);
    return s.take();
}

std::string unitPicturePcx(const DemoUnit& unit) {
    const std::vector<std::uint8_t> pixels = drawUnitPicture(unit);
    const test::PcxLayout layout;  // 96 x 96, version 5, one 8-bit plane
    std::string file = test::pcxHeader(layout);
    // Each of the 96 rows is encoded on its own, from top to bottom.
    for (std::size_t row = 0; row < static_cast<std::size_t>(kSize); ++row) {
        file += test::encodeRow(std::span(pixels).subspan(row * kSize, kSize), true);
    }
    // The byte 12 marks the 256-colour palette that follows the image data in a PCX file. Its 768
    // bytes are red, green and blue, with no fourth byte, unlike gamePaletteFile.
    file += static_cast<char>(12);
    for (const Colour& colour : demoPalette()) {
        file += static_cast<char>(colour.red);
        file += static_cast<char>(colour.green);
        file += static_cast<char>(colour.blue);
    }
    return file;
}

}  // namespace velmora::demo
