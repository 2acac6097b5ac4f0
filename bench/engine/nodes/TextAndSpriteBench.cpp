// Two per-frame costs of the content nodes, each against the limit of its
// work in the same run:
//
// - Laying out a 10 KB paragraph with word wrap: breaking it into lines and
//   building one glyph quad per character, against a plain loop that sums
//   the characters' advances from an array. Both must arrive at the same
//   total advance (the laid-out line widths plus the spaces the wraps
//   dropped); reported per character.
// - Collecting 10,000 sprites into the render list, once with nothing
//   changed and once with their parent moved (every quad rebuilt), against
//   a plain loop over an array of the same records pushing the same entries
//   and, when moved, writing the same vertices; reported per sprite.
//
// A case whose two sides disagree stops with an error. Run with
// --benchmark_repetitions to read medians.

#include "BenchSupport.h"
#include "core/refptr.h"
#include "engine/nodes/NodesBenchSupport.h"
#include "nodes/CBitmapFont.h"
#include "nodes/SpriteNode.h"
#include "nodes/TextNode.h"
#include "video/IVideoTexture.h"
#include "video/textures/AtlasTextureResource.h"
#include "video/textures/ImageTextureResource.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace qen;
using qen::bench::PairTimer;

namespace {

constexpr u32 kParagraphCharacters = 10 * 1024;
constexpr f32 kParagraphWidth = 400.f;
constexpr u32 kSpriteCount = 10000;
constexpr u32 kRandomSeed = 20240618;
constexpr wchar_t kFirstGlyph = L' ';
constexpr wchar_t kLastGlyph = L'~';

// The printable ASCII characters as glyphs of whole-pixel advances from 4
// to 12, so that sums of advances are exact in floats.
class BenchFont : public CBitmapFontBase {
public:
    explicit BenchFont(AtlasTextureResource* page) : CBitmapFontBase(SContentKey()) {
        addPage(page);
        for (wchar_t c = kFirstGlyph; c <= kLastGlyph; ++c) {
            SBitmapGlyph glyph;
            glyph.width = static_cast<f32>(4 + c % 9);
            glyph.height = 16.f;
            glyph.left = static_cast<f32>((c - kFirstGlyph) * 12);
            glyph.right = glyph.left + glyph.width;
            glyph.bottom = 16.f;
            glyph.afterX = 1.f;
            addGlyph(static_cast<u32>(c), glyph);
        }
        finishGlyphs();
    }
    void load(IXMLReader*) override {}
};

struct SPage {
    core::refptr<IVideoTexture> texture{new bench::SizeOnlyTexture(core::size2du(1024, 32))};
    core::refptr<ImageTextureResource> image{new ImageTextureResource(SContentKey(), L"page.png", texture.get())};
    core::refptr<AtlasTextureResource> frame{new AtlasTextureResource(
        SContentKey(), image.get(), core::rectf(0.f, 0.f, 0.03125f, 0.5f), core::vector2df(), core::vector2df())};
};

// Words of 2 to 9 letters separated by single spaces, now and then ending
// in a mark or joined by a hyphen, as prose is.
std::wstring makeParagraph() {
    std::mt19937 random(kRandomSeed);
    std::wstring text;
    while (text.size() < kParagraphCharacters) {
        const u32 letters = 2 + random() % 8;
        for (u32 i = 0; i < letters; ++i)
            text += static_cast<wchar_t>(L'a' + random() % 26);
        const u32 ending = random() % 16;
        if (ending == 0)
            text += L'.';
        else if (ending == 1)
            text += L',';
        else if (ending == 2)
            text += L'-';
        if (ending != 2)
            text += L' ';
    }
    text.resize(kParagraphCharacters);
    return text;
}

void TextLayoutWithWordWrap(benchmark::State& state) {
    SPage page;
    core::refptr<BenchFont> font(new BenchFont(page.frame.get()));
    const std::wstring paragraph = makeParagraph();
    core::refptr<TextNode> text(new TextNode());
    text->setBounds(core::vector3df(kParagraphWidth, 100.f, 0.f));
    text->setWordWrap(true);
    text->setFont(font.get());
    text->setText(core::stringw(paragraph.c_str()));

    f32 advances[kLastGlyph + 1] = {};
    for (wchar_t c = kFirstGlyph; c <= kLastGlyph; ++c)
        advances[c] = font->getGlyph(static_cast<u32>(c))->getAdvance();
    const f32 spaceAdvance = advances[L' '];

    f32 ourTotal = 0.f;
    f32 limitTotal = 0.f;
    PairTimer timer(PairTimer::ETimeSource::ThreadCpu);
    for (auto _ : state) {
        timer.run(
            state,
            [&] {
                text->breakLines();
                text->layoutGlyphs();
                f32 travel = 0.f;
                for (f32 width : text->getLineWidths())
                    travel += width;
                // The wraps dropped one space each.
                const u32 dropped = kParagraphCharacters - text->getGlyphQuads().size();
                ourTotal = travel + static_cast<f32>(dropped) * spaceAdvance;
                return ourTotal;
            },
            [&] {
                f32 sum = 0.f;
                for (wchar_t c : paragraph)
                    sum += advances[c];
                limitTotal = sum;
                return limitTotal;
            });
        if (ourTotal != limitTotal) {
            qen::bench::failCase(state, "the layout and the plain sum disagree on the total advance");
            return;
        }
    }
    state.counters["lines"] = static_cast<double>(text->getLines().size());
    timer.report(state, qen::bench::SPairCounters{"ours_ns", "limit_ns", 1e9}, kParagraphCharacters);
}

// One sprite of the plain side: what the render list needs and the quad's
// corners in the parent's space.
struct SPlainSprite {
    const void* node;
    IVideoTexture* texture;
    f32 x, y, z;
    f32 width, height;
    u32 alpha;
};

struct SPlainEntry {
    const void* node;
    IVideoTexture* texture;
    f32 z;
};

void SpritesCollected(benchmark::State& state) {
    const bool moving = state.range(0) != 0;
    SPage page;
    std::mt19937 random(kRandomSeed);
    core::refptr<BaseNode> root(new BaseNode());
    std::vector<SpriteNode*> sprites;
    std::vector<SPlainSprite> plain;
    for (u32 i = 0; i < kSpriteCount; ++i) {
        auto* sprite = new SpriteNode(SContentKey(), root.get());
        sprite->setAtlasTexture(page.frame.get());
        sprite->setPosition(core::vector3df(
            static_cast<f32>(random() % 1024), static_cast<f32>(random() % 768), static_cast<f32>(random() % 8)));
        sprite->releaseRef();
        sprites.push_back(sprite);
    }
    root->updateDirty();
    for (SpriteNode* sprite : sprites) {
        const core::vector3df& p = sprite->getPosition();
        plain.push_back({sprite, page.texture.get(), p.x, p.y, p.z, 32.f, 16.f, 255});
    }

    RenderList ours;
    std::vector<SPlainEntry> limit;
    std::vector<SVertex2D> limitVertices(kSpriteCount * 4);
    ours.setCapacity(kSpriteCount);
    limit.reserve(kSpriteCount);
    f32 offset = 0.f;
    PairTimer timer(PairTimer::ETimeSource::ThreadCpu);
    for (auto _ : state) {
        if (moving) {
            offset = offset >= 100.f ? 0.f : offset + 1.f;
            root->setPosition(core::vector3df(offset, 0.f, 0.f));
        }
        timer.run(
            state,
            [&] {
                ours.set_used(0);
                root->collectRenderItems(ours);
                return ours.size();
            },
            [&] {
                limit.clear();
                for (u32 i = 0; i < kSpriteCount; ++i) {
                    const SPlainSprite& s = plain[i];
                    if (moving) {
                        const f32 left = s.x + offset;
                        SVertex2D* v = &limitVertices[i * 4];
                        v[0].x = left;
                        v[0].y = s.y;
                        v[1].x = left + s.width;
                        v[1].y = s.y;
                        v[2].x = left + s.width;
                        v[2].y = s.y + s.height;
                        v[3].x = left;
                        v[3].y = s.y + s.height;
                    }
                    if (s.alpha != 0)
                        limit.push_back({s.node, s.texture, s.z});
                }
                return limit.size();
            });
        bool same = ours.size() == limit.size();
        for (u32 i = 0; same && i < ours.size(); ++i)
            same = ours[i].node == limit[i].node && ours[i].texture == limit[i].texture && ours[i].z == limit[i].z;
        if (moving) {
            for (u32 i = 0; same && i < kSpriteCount; ++i) {
                const SVertex2D* v = sprites[i]->getQuad().vertices;
                for (u32 k = 0; k < 4; ++k)
                    same = same && std::fabs(v[k].x - limitVertices[i * 4 + k].x) < 1e-3f &&
                           std::fabs(v[k].y - limitVertices[i * 4 + k].y) < 1e-3f;
            }
        }
        if (!same) {
            qen::bench::failCase(state, "the two sides collected different sprites");
            return;
        }
    }
    timer.report(state, qen::bench::SPairCounters{"ours_ns", "limit_ns", 1e9}, kSpriteCount);
}

} // namespace

BENCHMARK(TextLayoutWithWordWrap)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SpritesCollected)->Arg(0)->Arg(1)->ArgName("moved")->UseManualTime()->Unit(benchmark::kMicrosecond);
