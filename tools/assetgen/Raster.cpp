/*
 * Paints shapes, masks and other canvases into a canvas of floats and converts the result to 8-bit
 * images. A shape supplies only a distance and a bounding box; coverRegion turns these into a
 * coverage from 0 to 1, and its callers decide what that does: fill and stroke blend a paint,
 * erase scales the pixel down. Colours keep straight alpha until blend multiplies it in, and the
 * canvas stays premultiplied until toImage divides it out. Drawing composes over what is already
 * there, so the order of calls decides what lies on top.
 */
#include "tools/assetgen/Raster.h"

#include <algorithm>
#include <cmath>

namespace qen {
namespace assetgen {

namespace {

constexpr int SamplesPerAxis = 4;
// Beyond this distance from an edge the centre decides a pixel alone. Above
// half the pixel diagonal (0.71), with room for the ellipse's estimate.
constexpr float EdgeBand = 1.5f;

float clamp01(float value) { return std::min(1.f, std::max(0.f, value)); }

class CRoundRect : public IShape {
public:
    // The radius is cut to half the shorter side, so a 20 by 10 rectangle with radius 50 gets 5
    // and becomes a capsule.
    CRoundRect(float x, float y, float width, float height, float radius)
        : CentreX(x + width / 2), CentreY(y + height / 2), HalfW(width / 2), HalfH(height / 2),
          Radius(std::min(radius, std::min(width, height) / 2)) {}

    // Folds the point into one quadrant and measures from the rectangle shrunk by the radius, then
    // takes the radius off again. For a 10 by 10 box with radius 2, the centre has qx = qy = -3
    // and gives -3 - 2 = -5; the corner of the box has qx = qy = 2 and gives 2.83 - 2 = 0.83,
    // which is outside the rounding.
    float distance(float x, float y) const override {
        const float qx = std::fabs(x - CentreX) - HalfW + Radius;
        const float qy = std::fabs(y - CentreY) - HalfH + Radius;
        const float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
        return outside + std::min(std::max(qx, qy), 0.f) - Radius;
    }
    SBox bounds() const override { return {CentreX - HalfW, CentreY - HalfH, CentreX + HalfW, CentreY + HalfH}; }

private:
    float CentreX, CentreY, HalfW, HalfH, Radius;
};

class CEllipse : public IShape {
public:
    // The lower limit on the radii keeps the divisions in distance() away from zero.
    CEllipse(float centreX, float centreY, float radiusX, float radiusY)
        : CentreX(centreX), CentreY(centreY), RadiusX(std::max(radiusX, 0.01f)), RadiusY(std::max(radiusY, 0.01f)) {}

    float distance(float x, float y) const override {
        // The first-order estimate: exact on circles, close near the edge.
        const float px = (x - CentreX) / RadiusX, py = (y - CentreY) / RadiusY;
        const float k0 = std::hypot(px, py);
        const float k1 = std::hypot(px / RadiusX, py / RadiusY);
        // At the centre k0 and k1 both approach zero and their quotient has no value, so the
        // distance to the nearest edge is returned directly.
        if (k1 < 1e-6f)
            return -std::min(RadiusX, RadiusY);
        // On a circle of radius 10, a point 15 from the centre has k0 = 1.5 and k1 = 0.15, which
        // gives 1.5 * 0.5 / 0.15 = 5.
        return k0 * (k0 - 1.f) / k1;
    }
    SBox bounds() const override {
        return {CentreX - RadiusX, CentreY - RadiusY, CentreX + RadiusX, CentreY + RadiusY};
    }

private:
    float CentreX, CentreY, RadiusX, RadiusY;
};

class CPolygon : public IShape {
public:
    // An odd last coordinate has no partner and is dropped, so the loops can read the points in
    // pairs.
    explicit CPolygon(const std::vector<float>& points) : Points(points) {
        if (Points.size() % 2)
            Points.pop_back();
    }

    float distance(float x, float y) const override {
        const size_t count = Points.size() / 2;
        // Fewer than three points enclose nothing; the huge distance keeps both fill and stroke
        // from painting them.
        if (count < 3)
            return 1e9f;
        float nearest = 1e9f;
        bool inside = false;
        // Walks the edges from j to i, starting with the one that closes the polygon from the last
        // point to the first.
        for (size_t i = 0, j = count - 1; i < count; j = i++) {
            const float ax = Points[j * 2], ay = Points[j * 2 + 1];
            const float bx = Points[i * 2], by = Points[i * 2 + 1];
            const float ex = bx - ax, ey = by - ay;
            const float length2 = ex * ex + ey * ey;
            // The place of the nearest point along the edge, held between its ends. Two equal
            // points in a row make an edge of length zero, which is treated as a single point.
            const float t = length2 > 0 ? clamp01(((x - ax) * ex + (y - ay) * ey) / length2) : 0.f;
            nearest = std::min(nearest, std::hypot(x - ax - ex * t, y - ay - ey * t));
            // Each edge crossed to the right of the point flips the state. The first test is true
            // only when the ends lie on different sides of y, so ey is not zero in the division,
            // and a vertex shared by two edges is not counted twice on the way through.
            if ((ay > y) != (by > y) && x < ax + (y - ay) * ex / ey)
                inside = !inside;
        }
        return inside ? -nearest : nearest;
    }
    SBox bounds() const override {
        // Starts inside out, so the first point sets all four sides. With no points it stays
        // inside out and coverRegion's loops do not run; 1e9 still fits the conversion to int
        // there.
        SBox box{1e9f, 1e9f, -1e9f, -1e9f};
        for (size_t i = 0; i + 1 < Points.size(); i += 2) {
            box.Left = std::min(box.Left, Points[i]);
            box.Right = std::max(box.Right, Points[i]);
            box.Top = std::min(box.Top, Points[i + 1]);
            box.Bottom = std::max(box.Bottom, Points[i + 1]);
        }
        return box;
    }

private:
    std::vector<float> Points;
};

} // namespace

SColour SColour::fromArgb(uint32_t argb) {
    return {((argb >> 16) & 0xFF) / 255.f,
            ((argb >> 8) & 0xFF) / 255.f,
            (argb & 0xFF) / 255.f,
            ((argb >> 24) & 0xFF) / 255.f};
}

SColour SColour::mix(const SColour& other, float t) const {
    return {R + (other.R - R) * t, G + (other.G - G) * t, B + (other.B - B) * t, A + (other.A - A) * t};
}

SPaint SPaint::solid(const SColour& colour) {
    SPaint paint;
    // Both ends get the colour, so the paint stays uniform even if its Kind is changed afterwards.
    paint.From = paint.To = colour;
    return paint;
}

// Positions before the start or past the end of a gradient take the end colours. With X0 = 0 and
// X1 = 100 on a level line, x = 25 gives t = 0.25. A gradient without length or radius gives From.
SColour SPaint::at(float x, float y) const {
    switch (Kind) {
    case Linear: {
        const float dx = X1 - X0, dy = Y1 - Y0;
        const float length2 = dx * dx + dy * dy;
        const float t = length2 > 0 ? clamp01(((x - X0) * dx + (y - Y0) * dy) / length2) : 0.f;
        return From.mix(To, t);
    }
    case Radial:
        return From.mix(To, X1 > 0 ? clamp01(std::hypot(x - X0, y - Y0) / X1) : 0.f);
    case Solid:
    default:
        return From;
    }
}

std::unique_ptr<IShape> makeRoundRect(float x, float y, float width, float height, float radius) {
    return std::make_unique<CRoundRect>(x, y, width, height, radius);
}

std::unique_ptr<IShape> makeEllipse(float centreX, float centreY, float radiusX, float radiusY) {
    return std::make_unique<CEllipse>(centreX, centreY, radiusX, radiusY);
}

std::unique_ptr<IShape> makePolygon(const std::vector<float>& points) { return std::make_unique<CPolygon>(points); }

// Negative sizes become 0. Pixels is sized from Width and Height, which works because they are
// declared before it; the size_t cast comes first so that the product is not computed in int.
CCanvas::CCanvas(int width, int height)
    : Width(std::max(width, 0)), Height(std::max(height, 0)), Pixels(size_t(Width) * Height * 4, 0.f) {}

// Does not check x and y: callers must clip to the canvas first. Half-transparent red at coverage
// 0.5 over opaque blue has alpha 0.25 and leaves red 0.25, blue 0.75 and alpha 0.25 + 0.75 = 1.
void CCanvas::blend(int x, int y, const SColour& colour, float coverage) {
    const float alpha = colour.A * coverage;
    if (alpha <= 0.f)
        return;
    float* pixel = &Pixels[(size_t(y) * Width + x) * 4];
    const float keep = 1.f - alpha;
    pixel[0] = colour.R * alpha + pixel[0] * keep;
    pixel[1] = colour.G * alpha + pixel[1] * keep;
    pixel[2] = colour.B * alpha + pixel[2] * keep;
    pixel[3] = alpha + pixel[3] * keep;
}

template <class Distance>
void CCanvas::paintRegion(const SBox& box, const SPaint& paint, float soft, const Distance& distance) {
    // The paint is read once, at the pixel's centre, even where the coverage comes from many
    // samples.
    coverRegion(box, soft, distance, [&](int x, int y, float coverage) {
        blend(x, y, paint.at(x + 0.5f, y + 0.5f), coverage);
    });
}

template <class Distance, class Apply>
void CCanvas::coverRegion(const SBox& box, float soft, const Distance& distance, const Apply& apply) {
    // The box is widened so that the outer half of a soft edge is not cut off. Clipping to the
    // canvas below leaves empty loops for a shape that lies wholly outside.
    const float margin = EdgeBand + soft;
    const int left = std::max(0, static_cast<int>(std::floor(box.Left - margin)));
    const int top = std::max(0, static_cast<int>(std::floor(box.Top - margin)));
    const int right = std::min(Width, static_cast<int>(std::ceil(box.Right + margin)));
    const int bottom = std::min(Height, static_cast<int>(std::ceil(box.Bottom + margin)));
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const float cx = x + 0.5f, cy = y + 0.5f;
            const float d = distance(cx, cy);
            float coverage;
            if (soft > 0.f) {
                // The ramp is centred on the edge: with soft = 4 the coverage is 1 at distance -2,
                // 0.5 on the edge, 0.25 at 1 and 0 from 2 on.
                coverage = clamp01(0.5f - d / soft);
            } else if (d <= -EdgeBand) {
                coverage = 1.f;
            } else if (d >= EdgeBand) {
                continue;
            } else {
                // Counts the samples that fall inside, spread evenly over the pixel at 0.125,
                // 0.375, 0.625 and 0.875 on each axis. Six of the 16 inside give a coverage of
                // 0.375.
                int inside = 0;
                for (int sy = 0; sy < SamplesPerAxis; ++sy)
                    for (int sx = 0; sx < SamplesPerAxis; ++sx)
                        inside += distance(x + (sx + 0.5f) / SamplesPerAxis, y + (sy + 0.5f) / SamplesPerAxis) < 0.f;
                coverage = inside / float(SamplesPerAxis * SamplesPerAxis);
            }
            if (coverage > 0.f)
                apply(x, y, coverage);
        }
    }
}

void CCanvas::fill(const IShape& shape, const SPaint& paint, float soft) {
    paintRegion(shape.bounds(), paint, soft, [&](float x, float y) { return shape.distance(x, y); });
}

void CCanvas::erase(const IShape& shape, float soft) {
    coverRegion(
        shape.bounds(),
        soft,
        [&](float x, float y) { return shape.distance(x, y); },
        [&](int x, int y, float coverage) {
            // All four channels shrink by the same factor, as premultiplied values must, so what
            // remains keeps its colour and only becomes more transparent.
            float* pixel = &Pixels[(size_t(y) * Width + x) * 4];
            for (int c = 0; c < 4; ++c)
                pixel[c] *= 1.f - coverage;
        });
}

void CCanvas::stroke(const IShape& shape, const SPaint& paint, float lineWidth) {
    SBox box = shape.bounds();
    const float half = lineWidth / 2;
    box = {box.Left - half, box.Top - half, box.Right + half, box.Bottom + half};
    // Folding the distance at the edge turns the outline into a shape of its own: with a width of
    // 4, distances of 1 and -1 both give -1, inside the band, and 3 gives 1, outside. The box grew
    // by the same half width to hold the outer part.
    paintRegion(box, paint, 0.f, [&](float x, float y) { return std::fabs(shape.distance(x, y)) - half; });
}

void CCanvas::blendMask(
    const std::vector<float>& mask, int maskWidth, int maskHeight, int x, int y, const SColour& colour) {
    // The mask is read row by row and must hold maskWidth * maskHeight values. Parts beyond the
    // canvas are skipped, so x and y may be negative.
    for (int my = 0; my < maskHeight; ++my) {
        const int py = y + my;
        if (py < 0 || py >= Height)
            continue;
        for (int mx = 0; mx < maskWidth; ++mx) {
            const int px = x + mx;
            if (px >= 0 && px < Width)
                blend(px, py, colour, mask[size_t(my) * maskWidth + mx]);
        }
    }
}

void CCanvas::cover(const SColour& colour) {
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            blend(x, y, colour, 1.f);
}

void CCanvas::drawCanvas(const CCanvas& source, float x, float y, float scale, float alpha) {
    if (scale <= 0.f || source.Width == 0 || source.Height == 0)
        return;
    const int left = std::max(0, static_cast<int>(std::floor(x)));
    const int top = std::max(0, static_cast<int>(std::floor(y)));
    const int right = std::min(Width, static_cast<int>(std::ceil(x + source.Width * scale)));
    const int bottom = std::min(Height, static_cast<int>(std::ceil(y + source.Height * scale)));
    // Positions outside the source repeat its border pixels, which the bilinear step needs at the
    // rim, where one neighbour lies outside.
    auto sample = [&](int sx, int sy, int channel) {
        sx = std::min(std::max(sx, 0), source.Width - 1);
        sy = std::min(std::max(sy, 0), source.Height - 1);
        return source.Pixels[(size_t(sy) * source.Width + sx) * 4 + channel];
    };
    // Unscaled on whole pixels, each pixel takes one source pixel whole (the
    // bilinear weights would be 1 and 0): the same values, far fewer steps.
    if (scale == 1.f && x == std::floor(x) && y == std::floor(y)) {
        const int offsetX = static_cast<int>(x), offsetY = static_cast<int>(y);
        for (int py = top; py < bottom; ++py)
            for (int px = left; px < right; ++px) {
                // No clamping is needed: left, top, right and bottom already limit the target to
                // the pixels the source covers.
                const float* from = &source.Pixels[(size_t(py - offsetY) * source.Width + (px - offsetX)) * 4];
                float* pixel = &Pixels[(size_t(py) * Width + px) * 4];
                const float keep = 1.f - from[3] * alpha;
                for (int c = 0; c < 4; ++c)
                    pixel[c] = from[c] * alpha + pixel[c] * keep;
            }
        return;
    }
    for (int py = top; py < bottom; ++py) {
        for (int px = left; px < right; ++px) {
            // Maps the centre of the target pixel back to source pixels counted from their
            // centres. At scale 2 and x = 0, target pixel 1 gives 1.5 / 2 - 0.5 = 0.25, so it
            // takes three quarters of source pixel 0 and one quarter of pixel 1.
            const float u = (px + 0.5f - x) / scale - 0.5f, v = (py + 0.5f - y) / scale - 0.5f;
            const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
            const float fu = u - u0, fv = v - v0;
            float value[4];
            for (int c = 0; c < 4; ++c) {
                const float top0 = sample(u0, v0, c) * (1 - fu) + sample(u0 + 1, v0, c) * fu;
                const float bottom0 = sample(u0, v0 + 1, c) * (1 - fu) + sample(u0 + 1, v0 + 1, c) * fu;
                // Multiplying all four channels by alpha is the right fade for premultiplied
                // values; colour must not be multiplied by its own alpha again.
                value[c] = (top0 * (1 - fv) + bottom0 * fv) * alpha;
            }
            float* pixel = &Pixels[(size_t(py) * Width + px) * 4];
            const float keep = 1.f - value[3];
            for (int c = 0; c < 4; ++c)
                pixel[c] = value[c] + pixel[c] * keep;
        }
    }
}

SImage CCanvas::toImage() const {
    SImage image(Width, Height);
    for (size_t i = 0; i < size_t(Width) * Height; ++i) {
        const float* pixel = &Pixels[i * 4];
        const float alpha = clamp01(pixel[3]);
        uint8_t* out = &image.Pixels[i * 4];
        // Goes back to straight alpha: a stored red of 0.25 with alpha 0.5 is written as red 128
        // and alpha 128. Fully transparent pixels become black, which avoids a division by zero.
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<uint8_t>(std::lround(alpha > 0 ? clamp01(pixel[c] / alpha) * 255.f : 0.f));
        out[3] = static_cast<uint8_t>(std::lround(alpha * 255.f));
    }
    return image;
}

void CCanvas::toOpaqueImage(SImage& image) const {
    // An image that already has the right size is written in place, so a caller that passes the
    // same one for each frame saves the allocation.
    if (image.Width != Width || image.Height != Height)
        image = SImage(Width, Height);
    // Premultiplied colour over black is the colour itself.
    for (size_t i = 0; i < size_t(Width) * Height; ++i) {
        const float* pixel = &Pixels[i * 4];
        uint8_t* out = &image.Pixels[i * 4];
        for (int c = 0; c < 3; ++c)
            out[c] = static_cast<uint8_t>(clamp01(pixel[c]) * 255.f + 0.5f);
        out[3] = 255;
    }
}

} // namespace assetgen
} // namespace qen
