// Image files of any content through the codec registry: PNG, JPEG, .jpga
// and .qimg. The first byte names the file's extension (one of the four, or
// none), so both the loader the name selects and those that recognise the
// content are tried. An image that loads holds every byte its size and pitch
// promise.

#include "FuzzSupport.h"

#include "video/CSoftwareImage.h"
#include "video/codecs/CImageCodecRegistry.h"

using namespace qen;

namespace {

const wchar_t* const FileNames[] = {L"fuzz.png", L"fuzz.jpg", L"fuzz.jpga", L"fuzz.qimg", L"fuzz"};
constexpr u32 FileNameCount = sizeof(FileNames) / sizeof(FileNames[0]);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const core::refptr<CImageCodecRegistry> registry(new CImageCodecRegistry());
    fuzz::ByteSource in(data, size);
    const wchar_t* name = FileNames[in.choice(FileNameCount)];
    const core::refptr<IReadFile> file = fuzz::memoryFile(in.rest(), in.left(), name);
    const core::refptr<CSoftwareImage> image(registry->loadImage(file.get(), SContentKey(nullptr, name)));
    if (!image)
        return 0;
    const core::size2du& dimension = image->getSize();
    fuzz::require(dimension.Width > 0 && dimension.Height > 0, "a loaded image has pixels");
    fuzz::require(image->getDataSize() <= CSoftwareImage::MaxDataBytes, "a loaded image keeps to the size limit");
    // Touch the first and last byte: the sanitizer sees a short buffer.
    const u8* pixels = image->getData();
    volatile u8 sum = static_cast<u8>(pixels[0] + pixels[image->getDataSize() - 1]);
    (void)sum;
    return 0;
}
