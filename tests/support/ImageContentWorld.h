#pragma once

// A content manager for tests of image content: an in-memory file system of
// the test's choice, a memory video driver, and a processors manager holding
// the image and image texture processors, to which a test adds the ones it
// is about. Everything is made by the constructor and released, in order, by
// the destructor.

#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "support/MemoryVideoDriver.h"
#include "video/CContentProcessorImage.h"
#include "video/textures/CContentProcessorImageTexture.h"

namespace qen {
namespace test {

template <class FileSystem>
class ImageContentWorld {
public:
    explicit ImageContentWorld(CNodeFactory* factory = nullptr) {
        Files = new FileSystem();
        Driver = new CMemoryVideoDriver();
        Processors = new CContentProcessorsManager(Driver, nullptr, Files, factory);
        addProcessor(new CContentProcessorImageTexture(Driver));
        addProcessor(new CContentProcessorImage());
        Contents = new CContentManager(Driver, Files, Processors);
    }
    ~ImageContentWorld() {
        Contents->releaseRef();
        Processors->releaseRef();
        Driver->releaseRef();
        Files->releaseRef();
    }

    ImageContentWorld(const ImageContentWorld&) = delete;
    ImageContentWorld& operator=(const ImageContentWorld&) = delete;

    // The manager keeps the processor; the caller's reference goes.
    void addProcessor(IContentProcessor* processor) {
        Processors->registerProcessor(processor);
        processor->releaseRef();
    }

    FileSystem* Files = nullptr;
    CMemoryVideoDriver* Driver = nullptr;
    CContentProcessorsManager* Processors = nullptr;
    CContentManager* Contents = nullptr;
};

} // namespace test
} // namespace qen
