// Atlas descriptions of any content, loaded through the content manager
// over two real atlas images, "atlases/page.png" (64 x 32) and
// "atlases/small.png" (16 x 16). The input is "atlases/ui.xml"; each line
// "=== <name>" starts a further file of that name. Every frame the
// collection makes lies on its page, and the collection writes back.

#include "FuzzSupport.h"

#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "core/xml/CXMLReader.h"
#include "device/DeviceServices.h"
#include "scene/AtlasTextureCollection.h"
#include "scene/CContentProcessorAtlasTextureCollection.h"
#include "video/CContentProcessorImage.h"
#include "video/VideoServices.h"
#include "video/textures/AtlasTextureResource.h"
#include "video/textures/CContentProcessorImageTexture.h"

#include "engine/content/MemoryFileSystem.h"
#include "engine/core/properties/PropertyXmlHelpers.h"
#include "support/ImageFiles.h"
#include "support/MemoryVideoDriver.h"

#include <string>
#include <utility>

using namespace qen;

namespace {

// Memory files read through the engine's own XML reader.
class CAtlasFiles : public test::CMemoryFileSystem {
public:
    // A null file gives a null reader instead of a reader built over nothing.
    IXMLReader* createXMLReader(IReadFile* file) override { return file ? new CXMLReader(file) : nullptr; }
};

// Encoded once in LLVMFuzzerInitialize and copied into each run's file system, so no run pays for
// the encoding or sees another run's changes.
std::string PagePng;
std::string SmallPng;

// The bounds are inclusive and an empty rectangle passes. A NaN coordinate fails its comparison,
// so it counts as off the page.
bool liesOnItsPage(const core::rectf& uv) {
    return uv.x1 >= 0.f && uv.y1 >= 0.f && uv.x2 <= 1.f && uv.y2 <= 1.f && uv.x1 <= uv.x2 && uv.y1 <= uv.y2;
}

} // namespace

// libFuzzer calls this once, before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    registerDeviceServices();
    registerVideoServices();
    PagePng = test::makePngFile(64, 32, [](u32 x, u32) { return x < 32 ? 0xFFFF0000u : 0xFF0000FFu; });
    SmallPng = test::makePngFile(16, 16, [](u32, u32) { return 0xFF00FF00u; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const core::refptr<CAtlasFiles> files(new CAtlasFiles());
    files->files[L"atlases/page.png"] = PagePng;
    files->files[L"atlases/small.png"] = SmallPng;
    // Stored after the two images, so a section of the input that carries an image's name replaces
    // that image.
    for (auto& file : fuzz::splitFiles(std::string(reinterpret_cast<const char*>(data), size), L"atlases/ui.xml"))
        files->files[file.first] = std::move(file.second);
    const core::refptr<test::CMemoryVideoDriver> driver(new test::CMemoryVideoDriver());
    const core::refptr<CContentProcessorsManager> processors(
        new CContentProcessorsManager(driver.get(), nullptr, files.get(), nullptr));
    // The loop owns the reference each processor is created with and gives it up once the
    // processor is registered.
    for (IContentProcessor* processor :
         {static_cast<IContentProcessor*>(new CContentProcessorImageTexture(driver.get())),
          static_cast<IContentProcessor*>(new CContentProcessorImage()),
          static_cast<IContentProcessor*>(new CContentProcessorAtlasTextureCollection(files.get()))}) {
        processors->registerProcessor(processor);
        processor->releaseRef();
    }
    const core::refptr<CContentManager> manager(new CContentManager(driver.get(), files.get(), processors.get()));

    // Null when loading failed or gave content of another class; the frame checks and the writing
    // are then skipped.
    const core::refptr<AtlasTextureCollection> collection(
        dynamic_cast<AtlasTextureCollection*>(manager->getContent(ECT_ATLAS_COLLECTION, L"atlases/ui.xml", false)));
    if (collection) {
        for (const AtlasTextureResource* frame : collection->getSubImages())
            fuzz::require(liesOnItsPage(frame->getUVRect()), "every frame lies on its page");
        // The output is discarded: this step only has to run through for whatever collection the
        // input produced.
        proptest::XmlOutput output;
        collection->writeXml(output.writer());
    }
    // Runs while the manager, the processors, the driver and the files all still exist; the locals
    // then go in reverse order of declaration, collection first and files last.
    manager->clearCache();
    return 0;
}
