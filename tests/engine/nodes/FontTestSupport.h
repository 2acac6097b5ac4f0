#pragma once

// Bitmap fonts for the text tests: fonts built in code glyph by glyph, font
// files written as text, and a content manager with the engine's processors
// over memory files, in which pages are frames the test caches by name.

#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "core/refptr.h"
#include "nodes/CBitmapFont.h"
#include "nodes/ContentNodeServices.h"
#include "scene/SceneServices.h"
#include "support/AtlasFrames.h"
#include "support/MemoryVideoDriver.h"
#include "video/VideoServices.h"

#include "engine/scene/SceneFileTestSupport.h"

#include <string>
#include <vector>

namespace qen {
namespace test {

// A font filled directly: glyphs of a given box, advance and page.
class CTestFont : public CBitmapFontBase {
public:
    explicit CTestFont(const SContentKey& key = SContentKey()) : CBitmapFontBase(key) {}

    void load(IXMLReader*) override {}

    using CBitmapFontBase::addGlyph;
    using CBitmapFontBase::addKerning;
    using CBitmapFontBase::addPage;
    using CBitmapFontBase::finishGlyphs;

    // Each character of `characters` a glyph `width` x `height` placed in a
    // row on page `page`, with `after` pixels after it; call finishGlyphs()
    // once all are in.
    void addRow(const wchar_t* characters, f32 width, f32 height, f32 after = 0.f, s32 page = 0, f32 top = 0.f) {
        f32 left = 0.f;
        for (const wchar_t* c = characters; *c; ++c) {
            SBitmapGlyph glyph;
            glyph.page = page;
            glyph.left = left;
            glyph.top = top;
            glyph.right = left + width;
            glyph.bottom = top + height;
            glyph.width = width;
            glyph.height = height;
            glyph.afterX = after;
            addGlyph(static_cast<u32>(*c), glyph);
            left += width;
        }
    }
};

// The text tests' font: lower-case letters, the space and "-.,;:!?/" as
// glyphs 10 wide and 20 high (advance 10, line height 20) in one row of a
// 512 x 32 page.
inline core::refptr<CTestFont> makeRowFont(AtlasTextureResource* page) {
    core::refptr<CTestFont> font(new CTestFont());
    font->addPage(page);
    font->addRow(L"abcdefghijklmnopqrstuvwxyz -.,;:!?/", 10.f, 20.f);
    font->finishGlyphs();
    return font;
}

// One "c" element of a font file.
inline std::string glyphElement(const std::string& character,
                                const std::string& rect,
                                const std::string& before = "0,0",
                                const std::string& after = "0,0",
                                int page = 0) {
    return "<c c=\"" + character + "\" r=\"" + rect + "\" b=\"" + before + "\" a=\"" + after + "\" i=\"" +
           std::to_string(page) + "\"/>";
}

// A font file of the given body (pages, glyphs, pairs) inside its root.
inline std::string fontFile(const std::string& body, const std::string& type = "Bitmap") {
    return "<?xml version=\"1.0\"?><Font Type=\"" + type + "\">" + body + "</Font>";
}

// A content manager with the engine's processors over memory files with a
// memory video driver. Fonts are loaded from files the test writes; their
// pages are frames the test caches under the pages' names.
class FontWorld {
public:
    FontWorld() {
        registerContentNodeServices();
        registerVideoContentProcessors();
        registerSceneContentProcessors();
        registerContentNodeProcessors();
        Files = new CSceneMemoryFileSystem();
        Driver = new CMemoryVideoDriver();
        Processors = new CContentProcessorsManager(Driver, nullptr, Files, nullptr);
        Manager = new CContentManager(Driver, Files, Processors);
    }
    ~FontWorld() {
        Frames.clear();
        Manager->releaseRef();
        Processors->releaseRef();
        Driver->releaseRef();
        Files->releaseRef();
    }

    FontWorld(const FontWorld&) = delete;
    FontWorld& operator=(const FontWorld&) = delete;

    // A page frame covering a width x height texture, cached under `name`.
    AtlasTextureResource* addPage(const wchar_t* name, u32 width, u32 height) {
        core::refptr<ImageTextureResource> image = makeImageTexture(width, height);
        Frames.push_back(makeFrame(Manager, name, image.get()));
        return Frames.back().get();
    }

    // The font of the file text written under `path`, or null.
    core::refptr<CBitmapFontBase> loadFont(const wchar_t* path, const std::string& text) {
        Files->files[path] = text;
        IContent* content = Manager->getContent(ECT_FONT, path, false);
        auto* font = dynamic_cast<CBitmapFontBase*>(content);
        if (!font && content)
            content->releaseRef();
        return core::refptr<CBitmapFontBase>(font);
    }

    CSceneMemoryFileSystem* Files = nullptr;
    CMemoryVideoDriver* Driver = nullptr;
    CContentProcessorsManager* Processors = nullptr;
    CContentManager* Manager = nullptr;
    std::vector<core::refptr<AtlasTextureResource>> Frames;
};

} // namespace test
} // namespace qen
