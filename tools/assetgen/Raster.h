#pragma once

// The art rasteriser: shapes given by signed distance (negative inside),
// filled or stroked with solid colours and linear or radial gradients into a
// premultiplied float canvas. A pixel well inside or outside a shape is
// decided from its centre; only pixels near an edge take 4x4 samples, which
// keeps whole pages fast and the edges smooth.

#include "tools/assetgen/ImageFiles.h"

#include <memory>
#include <vector>

namespace qen {
namespace assetgen {

// Straight alpha, each channel 0 to 1.
struct SColour {
    float R = 0, G = 0, B = 0, A = 0;

    static SColour fromArgb(uint32_t argb);
    SColour withAlpha(float factor) const { return {R, G, B, A * factor}; }
    SColour mix(const SColour& other, float t) const;
};

struct SPaint {
    enum EKind { Solid, Linear, Radial };
    EKind Kind = Solid;
    SColour From, To;
    // Linear: from (X0, Y0) to (X1, Y1). Radial: centre (X0, Y0), radius X1.
    float X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;

    static SPaint solid(const SColour& colour);
    SColour at(float x, float y) const;
};

struct SBox {
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class IShape {
public:
    virtual ~IShape() = default;
    // Signed distance in pixels; below 0 inside. Shapes whose distance is an
    // estimate keep it exact enough within a couple of pixels of the edge.
    virtual float distance(float x, float y) const = 0;
    virtual SBox bounds() const = 0;
};

std::unique_ptr<IShape> makeRoundRect(float x, float y, float width, float height, float radius);
std::unique_ptr<IShape> makeEllipse(float centreX, float centreY, float radiusX, float radiusY);
// Points x0, y0, x1, y1, ...; even-odd inside.
std::unique_ptr<IShape> makePolygon(const std::vector<float>& points);

class CCanvas {
public:
    CCanvas(int width, int height);

    int width() const { return Width; }
    int height() const { return Height; }

    // Paints the inside; `soft` above 0 blurs the edge over that many pixels.
    void fill(const IShape& shape, const SPaint& paint, float soft = 0.f);
    // Clears the inside back to transparent (holes in a darkening).
    void erase(const IShape& shape, float soft = 0.f);
    // Paints a band of `lineWidth` centred on the edge.
    void stroke(const IShape& shape, const SPaint& paint, float lineWidth);
    // Composes a coverage mask (0 to 1 a pixel) at (x, y) in one colour.
    void blendMask(const std::vector<float>& mask, int maskWidth, int maskHeight, int x, int y, const SColour& colour);
    // Composes one colour over every pixel (fades and flashes).
    void cover(const SColour& colour);
    // Composes another canvas, scaled about its top-left corner, placed at
    // (x, y), bilinear sampled.
    void drawCanvas(const CCanvas& source, float x, float y, float scale, float alpha);

    SImage toImage() const;
    // The canvas composed over black, every pixel opaque, into `image`
    // (resized to the canvas): the frames of a clip.
    void toOpaqueImage(SImage& image) const;

private:
    void blend(int x, int y, const SColour& colour, float coverage);
    template <class Distance, class Apply>
    void coverRegion(const SBox& box, float soft, const Distance& distance, const Apply& apply);
    template <class Distance>
    void paintRegion(const SBox& box, const SPaint& paint, float soft, const Distance& distance);

    int Width, Height;
    // Premultiplied RGBA.
    std::vector<float> Pixels;
};

} // namespace assetgen
} // namespace qen
