/*
 * Places images on atlas pages and writes the pages with an XML index. packFrames trims each input
 * to a rectangle of its source image, sorts these by height, and takes each one's place from a
 * list of free rectangles kept per page, copying pixels as it goes. The result holds pages and
 * frame entries, where an entry's Page is an index into Pages. writeAtlasCollection and
 * atlasCollectionXml both build the page file names from that index, so the two must stay in step.
 */
#include "tools/assetgen/AtlasPacker.h"

#include <algorithm>
#include <cstring>

namespace qen {
namespace assetgen {

namespace {

// The part of an input that goes on the page, in source pixels. It points into the input list, so
// that list must not be resized or destroyed while these are in use.
struct STrimmed {
    const SPackInput* Input;
    int Left, Top, Width, Height;
};

STrimmed trimFrame(const SPackInput& input) {
    const SImage& image = input.Image;
    if (!input.Trim)
        return {&input, 0, 0, image.Width, image.Height};
    // Starts inside out, so the first visible pixel sets all four edges; right is still -1 when
    // there was none. An alpha of 1 already counts as visible.
    int left = image.Width, top = image.Height, right = -1, bottom = -1;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x)
            if (image.at(x, y)[3] != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) // nothing visible: keep one transparent pixel
        return {&input, 0, 0, 1, 1};
    // The edges are inclusive, hence the + 1: visible columns 3 to 7 give a width of 5.
    return {&input, left, top, right - left + 1, bottom - top + 1};
}

// An unused area of a page. Those of one page never overlap, because each comes from cutting up an
// earlier one.
struct SFreeRect {
    int X, Y, Width, Height;
};

// Cuts what is left of `rect` beside a used width x height corner into two
// rectangles, by the cut that leaves the larger piece larger.
void splitFreeRect(const SFreeRect& rect, int width, int height, std::vector<SFreeRect>& free) {
    const int restWidth = rect.Width - width, restHeight = rect.Height - height;
    // Compares the larger piece each cut would give, in 64 bits so the products cannot overflow.
    // Using 40 x 50 of 100 x 60 leaves 60 x 60 at the right with a vertical cut (3600) or 100 x 10
    // below with a horizontal one (1000), so the vertical cut wins and 40 x 10 remains below.
    const long long verticalCutLarger = static_cast<long long>(restWidth) * rect.Height;
    const long long horizontalCutLarger = static_cast<long long>(rect.Width) * restHeight;
    SFreeRect right, below;
    if (verticalCutLarger >= horizontalCutLarger) {
        right = {rect.X + width, rect.Y, restWidth, rect.Height};
        below = {rect.X, rect.Y + height, width, restHeight};
    } else {
        right = {rect.X + width, rect.Y, restWidth, height};
        below = {rect.X, rect.Y + height, rect.Width, restHeight};
    }
    // A frame that fills the full width or height leaves an empty piece, which is not worth
    // keeping.
    if (right.Width > 0 && right.Height > 0)
        free.push_back(right);
    if (below.Width > 0 && below.Height > 0)
        free.push_back(below);
}

// Copies row by row, four bytes a pixel, without checking bounds: the caller must have reserved
// the place on the page.
void copyInto(SImage& page, const STrimmed& frame, int x, int y) {
    for (int row = 0; row < frame.Height; ++row)
        std::memcpy(page.at(x, y + row), frame.Input->Image.at(frame.Left, frame.Top + row), size_t(frame.Width) * 4);
}

} // namespace

bool packFrames(std::vector<SPackInput> inputs,
                int pageWidth,
                int pageHeight,
                int padding,
                SPackResult& result,
                std::string& error) {
    result = SPackResult();
    std::vector<STrimmed> frames;
    for (const SPackInput& input : inputs)
        frames.push_back(trimFrame(input));
    // Checks every frame before placing one, so a failure leaves the result empty. The placing
    // below depends on it: a new page is assumed to hold the frame.
    for (const STrimmed& frame : frames) {
        if (frame.Width + padding * 2 > pageWidth || frame.Height + padding * 2 > pageHeight) {
            error = frame.Input->Name + " does not fit on a page";
            return false;
        }
    }
    // Equal heights go by name, so the layout does not depend on the order of the inputs.
    std::stable_sort(frames.begin(), frames.end(), [](const STrimmed& a, const STrimmed& b) {
        if (a.Height != b.Height)
            return a.Height > b.Height;
        return a.Input->Name < b.Input->Name;
    });

    // Guillotine packing: each frame takes the free rectangle it fits most
    // snugly, and the rest of that rectangle is cut in two so that the larger
    // piece stays as large as possible.
    std::vector<std::vector<SFreeRect>> freeRects;
    for (const STrimmed& frame : frames) {
        // Padding is part of the reserved area on each side, so neighbours end up two paddings
        // apart: a 30 x 20 frame with padding 2 takes 34 x 24.
        const int width = frame.Width + padding * 2, height = frame.Height + padding * 2;
        int bestPage = -1;
        size_t bestRect = 0;
        int bestFit = 0;
        for (size_t page = 0; page < freeRects.size(); ++page) {
            for (size_t i = 0; i < freeRects[page].size(); ++i) {
                const SFreeRect& rect = freeRects[page][i];
                if (rect.Width < width || rect.Height < height)
                    continue;
                // The smaller leftover side; 0 means one side fits exactly. For 34 x 24, a free 40
                // x 24 scores 0 and beats 50 x 40, which scores 16. On a tie the earlier rectangle
                // stays.
                const int fit = std::min(rect.Width - width, rect.Height - height);
                if (bestPage < 0 || fit < bestFit) {
                    bestPage = static_cast<int>(page);
                    bestRect = i;
                    bestFit = fit;
                }
            }
            // The first page with room is taken, even if a later page has a closer fit.
            if (bestPage >= 0)
                break; // fill pages in order
        }
        if (bestPage < 0) {
            // Pages and freeRects grow together, so one index serves both.
            result.Pages.emplace_back(pageWidth, pageHeight);
            freeRects.push_back({{0, 0, pageWidth, pageHeight}});
            bestPage = static_cast<int>(freeRects.size()) - 1;
            bestRect = 0;
        }
        std::vector<SFreeRect>& free = freeRects[bestPage];
        // A copy, not a reference: the entry is erased next, and splitFreeRect appends to the same
        // list.
        const SFreeRect rect = free[bestRect];
        free.erase(free.begin() + static_cast<std::ptrdiff_t>(bestRect));
        splitFreeRect(rect, width, height, free);

        const int x = rect.X + padding, y = rect.Y + padding;
        copyInto(result.Pages[bestPage], frame, x, y);
        SPackedFrame packed;
        packed.Name = frame.Input->Name;
        packed.Page = bestPage;
        packed.Left = x;
        packed.Top = y;
        // Right and Bottom lie one past the last pixel, so Right - Left is the width.
        packed.Right = x + frame.Width;
        packed.Bottom = y + frame.Height;
        packed.BeforeX = frame.Left;
        packed.BeforeY = frame.Top;
        // Before, visible part and after add up to the source size, so the untrimmed frame can be
        // restored: 64 wide with columns 3 to 7 visible gives 3 + 5 + 56.
        packed.AfterX = frame.Input->Image.Width - frame.Left - frame.Width;
        packed.AfterY = frame.Input->Image.Height - frame.Top - frame.Height;
        result.Frames.push_back(packed);
    }
    // Replaces the packing order with page and name, which also settles the order of entries in
    // the XML.
    std::sort(result.Frames.begin(), result.Frames.end(), [](const SPackedFrame& a, const SPackedFrame& b) {
        return a.Page != b.Page ? a.Page < b.Page : a.Name < b.Name;
    });
    return true;
}

std::string atlasCollectionXml(const std::string& collection, const SPackResult& packed) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<AtlasTextureCollection>\n";
    for (size_t page = 0; page < packed.Pages.size(); ++page) {
        xml += "  <a f=\"" + collection + "_" + std::to_string(page) + ".png\"/>\n";
        // Goes through the whole frame list for each page, so that entries follow the page they
        // belong to.
        for (const SPackedFrame& frame : packed.Frames) {
            if (frame.Page != static_cast<int>(page))
                continue;
            // Names are root-relative pseudo paths: the path a scene's
            // reference resolves to.
            xml += "  <t n=\"atlases/" + frame.Name + ".png\" i=\"" + std::to_string(page) + "\" r=\"" +
                   std::to_string(frame.Left) + "," + std::to_string(frame.Top) + "," + std::to_string(frame.Right) +
                   "," + std::to_string(frame.Bottom) + "\" b=\"" + std::to_string(frame.BeforeX) + "," +
                   std::to_string(frame.BeforeY) + "\" a=\"" + std::to_string(frame.AfterX) + "," +
                   std::to_string(frame.AfterY) + "\"/>\n";
        }
    }
    return withUtf8Bom(xml + "</AtlasTextureCollection>\n");
}

// Writes the pages first and the index last, so a page that cannot be encoded or written stops the
// run before the XML is touched. Pages already written stay on disk.
bool writeAtlasCollection(const SGenContext& context, const std::string& collection, const SPackResult& packed) {
    for (size_t page = 0; page < packed.Pages.size(); ++page) {
        std::string png;
        if (!encodePng(packed.Pages[page], png) ||
            !writeFile(context.assets("atlases/" + collection + "_" + std::to_string(page) + ".png"), png))
            return false;
    }
    return writeFile(context.assets("atlases/" + collection + ".xml"), atlasCollectionXml(collection, packed));
}

} // namespace assetgen
} // namespace qen
