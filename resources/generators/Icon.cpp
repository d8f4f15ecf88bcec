// The application icon: the game's dial in miniature, six coloured sections in a gold rim with
// a steel pointer, on a transparent ground.
//   icon-128.ico  an icon file with 16, 24, 32, 48, 64 and 256 pixel pictures, each an
//                 uncompressed 32-bit bitmap with alpha (the window and the About box);
//   wirbelix-N.png  the pictures of 16, 24, 32, 48, 64, 128 and 256 pixels for the desktop's
//                   icon theme (installed, not embedded);
//   wirbelix.svg    the same design as a scalable picture for the icon theme.
// The small sizes use a thicker rim and pointer so that they stay readable. The scalable
// picture draws the large design with the same measures; its shading follows the raster one
// with gradients.
#include "BitmapWriter.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace gen;

const std::uint32_t kSectionColours[6] = {0xC8283A, 0xE9621B, 0xEDC21F, 0x2E9D4E, 0x2466C2, 0x7A3DA8};

// The design's measures, in units of a 256 pixel icon; "small" ones are for 32 pixels and less.
constexpr double kRimOuter = 124, kRimWidth = 16, kRimWidthSmall = 26;
constexpr double kNeedleWide = 15, kNeedleWideSmall = 22, kNeedleTail = 14, kNeedleOutline = 2.5;
constexpr double kHub = 24, kHubSmall = 30, kDividerHalfWidth = 2.2;
constexpr double kNeedleAngle = -30;  // degrees from straight up: the middle of the top-left section
constexpr std::uint32_t kRimDark = 0x9C6F12, kRimLight = 0xFFE58A, kHubDark = 0xA67A18, kHubLight = 0xFFEFA8;
constexpr std::uint32_t kOutline = 0x3A2806, kDivider = 0xE2B43C, kNeedleEdge = 0x15181D;
constexpr std::uint32_t kNeedleLit = 0xF2F5F8, kNeedleShade = 0x9AA4AF;

// The needle's outline: tip, one wing, tail, the other wing (the lit half is tip, the second
// wing and tail).
std::vector<Point> Needle(double cx, double cy, double len, double wide, double tail) {
    double a = kNeedleAngle * kPi / 180;
    double ux = std::sin(a), uy = -std::cos(a);  // towards the tip
    return {
        {cx + ux * len, cy + uy * len},
        {cx + ux * len * 0.35 - uy * wide, cy + uy * len * 0.35 + ux * wide},
        {cx - ux * tail, cy - uy * tail},
        {cx + ux * len * 0.35 + uy * wide, cy + uy * len * 0.35 - ux * wide},
    };
}

// A gold disc of the given radius round (cx, cy): a dark outline of width edge, then gold that is
// lighter towards the top left, from colour dark to colour light.
void GoldDisc(Canvas& c, double cx, double cy, double radius, double edge, std::uint32_t dark,
              std::uint32_t light) {
    c.Fill([&](double x, double y) { return DistCircle(x, y, cx, cy, radius); },
           [](double, double) { return Rgb(kOutline); });
    c.Fill([&](double x, double y) { return DistCircle(x, y, cx, cy, radius - edge); },
           [&](double x, double y) {
               double t = Clamp01(0.5 - ((x - cx) * 0.6 + (y - cy) * 0.8) / (2 * radius));
               return Mix(Rgb(dark), Rgb(light), t);
           });
}

Canvas MakeIcon(int size) {
    Canvas c(size, size);
    double s = size / 256.0;  // design units: a 256 pixel icon
    double cx = size / 2.0, cy = size / 2.0;
    bool small = size <= 32;
    double rimOuter = kRimOuter * s, rimWidth = (small ? kRimWidthSmall : kRimWidth) * s;
    double faceR = rimOuter - rimWidth;

    // Soft shadow below the dial (not on the smallest sizes, where it would only blur).
    if (size >= 48) {
        Canvas shadow(size, size);
        shadow.Fill([&](double x, double y) { return DistCircle(x, y, cx + 2 * s, cy + 5 * s, rimOuter - 3 * s); },
                    [](double, double) { return Rgb(0x000000, 0.45); });
        shadow.Blur(std::max(1, size / 64));
        c.Over(shadow);
    }
    // The rim: gold, lighter at the top left.
    GoldDisc(c, cx, cy, rimOuter, std::max(1.0, 4 * s), kRimDark, kRimLight);
    // The sections, with a darker edge towards the rim.
    c.Fill([&](double x, double y) { return DistCircle(x, y, cx, cy, faceR); },
           [&](double x, double y) {
               double dx = x - cx, dy = y - cy;
               double theta = std::atan2(dx, -dy) * 180.0 / kPi;
               if (theta < 0) theta += 360.0;
               int k = std::min(5, static_cast<int>(theta / 60.0));
               double r = std::hypot(dx, dy) / faceR;
               return Scale(Rgb(kSectionColours[k]), 1.08 - 0.22 * r * r);
           });
    // Gold dividers on the larger sizes.
    if (!small)
        for (int k = 0; k < 6; ++k) {
            double a = k * kPi / 3;
            c.Fill([&](double x, double y) {
                       return DistCapsule(x, y, cx, cy, cx + std::sin(a) * faceR, cy - std::cos(a) * faceR,
                                          kDividerHalfWidth * s);
                   },
                   [](double, double) { return Rgb(kDivider); });
        }
    // The pointer, aimed at the middle of the top-left section, and the hub.
    double a = kNeedleAngle * kPi / 180;
    double ux = std::sin(a), uy = -std::cos(a);  // towards the tip
    std::vector<Point> needle =
        Needle(cx, cy, faceR * 0.92, (small ? kNeedleWideSmall : kNeedleWide) * s, kNeedleTail * s);
    c.Fill([&](double x, double y) { return DistPolygon(x, y, needle) - std::max(0.6, kNeedleOutline * s); },
           [](double, double) { return Rgb(kNeedleEdge); });
    c.Fill([&](double x, double y) { return DistPolygon(x, y, needle); },
           [&](double x, double y) {
               double side = (x - cx) * (-uy) + (y - cy) * ux;  // left of the ridge is lit
               return side < 0 ? Rgb(kNeedleLit) : Rgb(kNeedleShade);
           });
    double hub = (small ? kHubSmall : kHub) * s;
    GoldDisc(c, cx, cy, hub, std::max(1.0, 4 * s), kHubDark, kHubLight);
    return c;
}

// One picture of the icon file: the information header with the doubled height of an icon,
// the 32-bit pixels bottom row first and an all-clear AND mask (the alpha channel decides).
Bytes IconImage(const Canvas& c) {
    Bytes dib = Dib32(c);
    int w = c.Width(), h = c.Height();
    std::uint32_t doubled = static_cast<std::uint32_t>(2 * h);
    for (int i = 0; i < 4; ++i) dib[8 + i] = static_cast<std::uint8_t>(doubled >> (8 * i));
    int maskStride = ((w + 31) / 32) * 4;
    dib.insert(dib.end(), static_cast<std::size_t>(maskStride) * h, 0);
    std::uint32_t imageSize = static_cast<std::uint32_t>(dib.size() - 40);
    for (int i = 0; i < 4; ++i) dib[20 + i] = static_cast<std::uint8_t>(imageSize >> (8 * i));
    return dib;
}


// ---- The scalable picture --------------------------------------------------------------------

std::string Hex(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb));
    return text;
}

std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// A gold disc as GoldDisc draws it: the outline, then a linear gradient from dark at the lower
// right to light at the upper left (t = 0.5 - ((x - cx) 0.6 + (y - cy) 0.8) / 2r).
std::string SvgGoldDisc(const std::string& id, double cx, double cy, double radius, double edge,
                        std::uint32_t dark, std::uint32_t light) {
    std::string out;
    out += "  <linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"" +
           Num(cx + 0.6 * radius) + "\" y1=\"" + Num(cy + 0.8 * radius) + "\" x2=\"" +
           Num(cx - 0.6 * radius) + "\" y2=\"" + Num(cy - 0.8 * radius) + "\">\n";
    out += "    <stop offset=\"0\" stop-color=\"" + Hex(dark) + "\"/>\n";
    out += "    <stop offset=\"1\" stop-color=\"" + Hex(light) + "\"/>\n";
    out += "  </linearGradient>\n";
    out += "  <circle cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" r=\"" + Num(radius) + "\" fill=\"" +
           Hex(kOutline) + "\"/>\n";
    out += "  <circle cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" r=\"" + Num(radius - edge) +
           "\" fill=\"url(#" + id + ")\"/>\n";
    return out;
}

std::string PointText(const Point& p) { return Num(p.x) + "," + Num(p.y); }

// The large design (48 pixels and more) as SVG in a 256 x 256 view box.
std::string MakeSvg() {
    const double cx = 128, cy = 128, faceR = kRimOuter - kRimWidth;
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        "  <title>Wirbelix</title>\n"
        "  <filter id=\"shadow\" x=\"-10%\" y=\"-10%\" width=\"120%\" height=\"120%\">\n"
        "    <feGaussianBlur stdDeviation=\"2.5\"/>\n"
        "  </filter>\n"
        "  <circle cx=\"130\" cy=\"133\" r=\"" + Num(kRimOuter - 3) +
        "\" fill=\"#000000\" fill-opacity=\"0.45\" filter=\"url(#shadow)\"/>\n";
    out += SvgGoldDisc("rim", cx, cy, kRimOuter, 4, kRimDark, kRimLight);
    // The sections clockwise from straight up, each a sixth of the face.
    for (int k = 0; k < 6; ++k) {
        double a0 = k * kPi / 3, a1 = (k + 1) * kPi / 3;
        Point p0{cx + std::sin(a0) * faceR, cy - std::cos(a0) * faceR};
        Point p1{cx + std::sin(a1) * faceR, cy - std::cos(a1) * faceR};
        out += "  <path d=\"M" + Num(cx) + "," + Num(cy) + " L" + PointText(p0) + " A" + Num(faceR) + "," +
               Num(faceR) + " 0 0 1 " + PointText(p1) + " Z\" fill=\"" + Hex(kSectionColours[k]) + "\"/>\n";
    }
    // The face is brighter in the middle and darker towards the rim (1.08 - 0.22 r^2 of the colour).
    out += "  <radialGradient id=\"face\" gradientUnits=\"userSpaceOnUse\" cx=\"128\" cy=\"128\" r=\"" +
           Num(faceR) + "\">\n"
           "    <stop offset=\"0\" stop-color=\"#FFFFFF\" stop-opacity=\"0.08\"/>\n"
           "    <stop offset=\"0.6\" stop-color=\"#FFFFFF\" stop-opacity=\"0\"/>\n"
           "    <stop offset=\"1\" stop-color=\"#000000\" stop-opacity=\"0.14\"/>\n"
           "  </radialGradient>\n"
           "  <circle cx=\"128\" cy=\"128\" r=\"" + Num(faceR) + "\" fill=\"url(#face)\"/>\n";
    for (int k = 0; k < 6; ++k) {
        double a = k * kPi / 3;
        out += "  <line x1=\"128\" y1=\"128\" x2=\"" + Num(cx + std::sin(a) * faceR) + "\" y2=\"" +
               Num(cy - std::cos(a) * faceR) + "\" stroke=\"" + Hex(kDivider) + "\" stroke-width=\"" +
               Num(2 * kDividerHalfWidth) + "\" stroke-linecap=\"round\"/>\n";
    }
    const std::vector<Point> n = Needle(cx, cy, faceR * 0.92, kNeedleWide, kNeedleTail);
    out += "  <polygon points=\"" + PointText(n[0]) + " " + PointText(n[1]) + " " + PointText(n[2]) + " " +
           PointText(n[3]) + "\" fill=\"" + Hex(kNeedleEdge) + "\" stroke=\"" + Hex(kNeedleEdge) +
           "\" stroke-width=\"" + Num(2 * kNeedleOutline) + "\" stroke-linejoin=\"round\"/>\n";
    out += "  <polygon points=\"" + PointText(n[0]) + " " + PointText(n[1]) + " " + PointText(n[2]) +
           "\" fill=\"" + Hex(kNeedleShade) + "\"/>\n";
    out += "  <polygon points=\"" + PointText(n[0]) + " " + PointText(n[3]) + " " + PointText(n[2]) +
           "\" fill=\"" + Hex(kNeedleLit) + "\"/>\n";
    out += SvgGoldDisc("hub", cx, cy, kHub, 4, kHubDark, kHubLight);
    out += "</svg>\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::string dir = argv[1];
    const int sizes[] = {16, 24, 32, 48, 64, 256};
    std::vector<Bytes> images;
    for (int size : sizes) images.push_back(IconImage(MakeIcon(size)));
    Bytes ico;
    Put16(ico, 0);
    Put16(ico, 1);  // an icon, not a cursor
    Put16(ico, static_cast<unsigned>(images.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        Put8(ico, sizes[i] >= 256 ? 0 : static_cast<unsigned>(sizes[i]));
        Put8(ico, sizes[i] >= 256 ? 0 : static_cast<unsigned>(sizes[i]));
        Put8(ico, 0);   // no palette
        Put8(ico, 0);
        Put16(ico, 1);  // planes
        Put16(ico, 32);
        Put32(ico, static_cast<std::uint32_t>(images[i].size()));
        Put32(ico, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const Bytes& image : images) ico.insert(ico.end(), image.begin(), image.end());
    bool ok = WriteFile(dir, "icon-128.ico", ico);
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        ok = ok && WriteFile(dir, "wirbelix-" + std::to_string(size) + ".png", PngRgba(MakeIcon(size)));
    const std::string svg = MakeSvg();
    ok = ok && WriteFile(dir, "wirbelix.svg", Bytes(svg.begin(), svg.end()));
    return ok ? 0 : 1;
}
