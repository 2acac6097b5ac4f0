// Font files (".qfnt") of any content, loaded through the font processor
// with one page that loads ("page.png") and any others that do not; a font
// that loads measures texts and lays a wrapped, justified paragraph out in a
// text node, whose caret helpers are then asked about points all over it.
// The text is the input itself read as characters, so glyphs, line breaks
// and unknown characters all come from the fuzzer.

#include "FuzzSupport.h"

#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "core/xml/CXMLReader.h"
#include "device/DeviceServices.h"
#include "nodes/CBitmapFont.h"
#include "nodes/CContentProcessorFont.h"
#include "nodes/TextNode.h"
#include "setup/EngineNodeServices.h"
#include "video/textures/AtlasTextureResource.h"
#include "video/textures/ImageTextureResource.h"

#include "engine/content/MemoryFileSystem.h"
#include "support/MemoryVideoDriver.h"

#include <string>

using namespace qen;

namespace {

// Memory files read through the engine's own XML reader.
class CFontFiles : public test::CMemoryFileSystem {
public:
    IXMLReader* createXMLReader(IReadFile* file) override { return file ? new CXMLReader(file) : nullptr; }
};

// The one page that loads: a 64 x 64 frame.
core::refptr<AtlasTextureResource> makePage(CContentManager* manager) {
    core::refptr<CSoftwareImage> image(
        CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, core::size2du(64, 64)));
    core::refptr<test::CMemoryTexture> texture(new test::CMemoryTexture(image.get(), false));
    core::refptr<ImageTextureResource> resource(
        new ImageTextureResource(SContentKey(), L"fonts/page.png", texture.get()));
    core::refptr<AtlasTextureResource> page(new AtlasTextureResource(SContentKey(manager, L"fonts/page.png"),
                                                                     resource.get(),
                                                                     core::rectf(0.f, 0.f, 1.f, 1.f),
                                                                     core::vector2df(),
                                                                     core::vector2df()));
    manager->addToCache(page.get());
    return page;
}

void exercise(CBitmapFontBase* font, const std::string& input) {
    core::stringw text;
    for (unsigned char c : input)
        text.append(static_cast<wchar_t>(c));
    fuzz::require(font->measureText(text, core::vector2df(1.f, 1.f)).x >= 0.f || font->getGlyphs().empty(),
                  "no line is narrower than nothing");
    for (u32 c = 0; c < 256; ++c)
        font->getCharSize(c, c % 2 == 0);

    const core::refptr<TextNode> node(new TextNode());
    node->setBounds(core::vector3df(120.f, 60.f, 0.f));
    node->setWordWrap(true);
    node->setTextHAlign(TextNode::EHA_JUSTIFY);
    node->setTextVAlign(TextNode::EVA_CENTER);
    node->setFont(font);
    node->setText(text);
    u32 characters = 0;
    for (const core::stringw& line : node->getLines())
        characters += line.size();
    fuzz::require(node->getGlyphQuads().size() <= characters, "at most a quad per character");
    for (const SQuadBatchEntry& quad : node->getGlyphQuads())
        fuzz::require(quad.material != nullptr, "every quad has its page's material");
    for (f32 y = -30.f; y < 90.f; y += 7.f) {
        s32 line = 0;
        s32 column = 0;
        node->hitTestCharacter(core::vector2df(y * 2.f, y), line, column);
        node->getCaretPosition(line, column);
        node->deleteCharacter(line, column);
    }
    node->setTextHAlign(TextNode::EHA_RIGHT);
    node->setFontScale(2.f);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    registerDeviceServices();
    registerEngineNodeServices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const core::refptr<CFontFiles> files(new CFontFiles());
    files->files[L"fonts/Main.qfnt"] = input;
    const core::refptr<CContentProcessorsManager> processors(
        new CContentProcessorsManager(nullptr, nullptr, files.get(), nullptr));
    const core::refptr<CContentProcessorFont> fonts(new CContentProcessorFont(files.get()));
    processors->registerProcessor(fonts.get());
    const core::refptr<CContentManager> manager(new CContentManager(nullptr, files.get(), processors.get()));
    const core::refptr<AtlasTextureResource> page = makePage(manager.get());

    IContent* content = manager->getContent(ECT_FONT, L"fonts/Main.qfnt", false);
    const core::refptr<CBitmapFontBase> font(dynamic_cast<CBitmapFontBase*>(content));
    if (!font && content)
        content->releaseRef();
    if (font)
        exercise(font.get(), input);
    manager->clearCache();
    return 0;
}
