/*
 * Decodes JPEG files into R8G8B8 images and encodes images as JPEG through libjpeg, with callbacks
 * that connect the library to the engine's files, memory and log. Both directions have the same
 * shape: an outer function zeroes a record, installs the error callbacks, calls a runner that
 * holds the setjmp, then destroys the library object and frees the buffers whatever the outcome.
 * Decoding pulls file data through a small refilled buffer. Encoding collects the complete result
 * in memory and writes the file afterwards, so a failed compression writes nothing.
 */
#include "video/codecs/CJpegImageCodec.h"

#include "core/Log.h"
#include "core/io/Path.h"
#include "video/CPixelFormatConverter.h"
#include "video/CSoftwareImage.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

// The library reports errors through error_exit, which by default ends the
// process. Here it jumps back to the recovery point of the call in progress.
// Each compress or decompress runs in a function of its own that holds no
// C++ objects with destructors, and all state the jump must not lose lives in
// a record owned by the caller, so the jump skips nothing that needs cleaning.

namespace qen {

namespace {

// Bytes read from the file per refill of the decoder's input.
constexpr u32 SourceBufferSize = 4096;
// First size of the encoder's output buffer; it doubles when full.
constexpr size_t InitialOutputSize = 16384;

struct JpegErrorManager {
    // Has to stay the first member: the library knows just this part, and recoverFromJpegError
    // casts its address back to the whole record to reach the jump buffer.
    jpeg_error_mgr base;
    jmp_buf recovery;
};

void logJpegMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    core::log(ELL_ERROR, "JPEG FATAL ERROR: %s", text);
}

[[noreturn]] void recoverFromJpegError(j_common_ptr info) {
    (*info->err->output_message)(info);
    // Makes the setjmp in runDecoder or runEncoder return 1, which ends that function with false.
    // The library does not expect error_exit to return.
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->recovery, 1);
}

void installErrorManager(JpegErrorManager& errors) {
    // Fills in the library's defaults, so the two replacements must come after it or they would be
    // overwritten.
    jpeg_std_error(&errors.base);
    errors.base.error_exit = recoverFromJpegError;
    errors.base.output_message = logJpegMessage;
}

// --- reading -------------------------------------------------------------------

struct JpegSource {
    // First member, so that info->src can be cast back to the whole record in fillSource.
    jpeg_source_mgr base;
    IReadFile* file;
    JOCTET* buffer;
};

void initSource(j_decompress_ptr) {}

void termSource(j_decompress_ptr) {}

// Refills the buffer from its start. A short read is fine, since the decoder is told the number of
// bytes that arrived. TRUE is returned in each case, so the decoder is never suspended for want of
// input.
boolean fillSource(j_decompress_ptr info) {
    JpegSource* source = reinterpret_cast<JpegSource*>(info->src);
    s32 count = source->file->read(source->buffer, SourceBufferSize);
    if (count <= 0) {
        // A file that ends early gets an end-of-image marker, so the decoder
        // finishes with the rows it has instead of failing.
        WARNMS(info, JWRN_JPEG_EOF);
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->base.next_input_byte = source->buffer;
    source->base.bytes_in_buffer = static_cast<size_t>(count);
    return TRUE;
}

void skipSource(j_decompress_ptr info, long count) {
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    // Skipping 5000 bytes with 1000 buffered uses those up, refills with 4096 and moves on by the
    // remaining 4000, leaving 96. Past the end of the file each refill supplies the two marker
    // bytes, so the loop still ends.
    while (static_cast<size_t>(count) > source->bytes_in_buffer) {
        count -= static_cast<long>(source->bytes_in_buffer);
        fillSource(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

struct JpegDecoder {
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    JpegSource source;
    // Kept here rather than in a local of runDecoder, so that the caller can still free the array
    // after an error jump.
    u8* pixels;
    u32 width;
    u32 height;
};

void attachSource(JpegDecoder& decoder, IReadFile* file) {
    JpegSource& source = decoder.source;
    source.file = file;
    // Comes from the decompressor's permanent pool, so jpeg_destroy_decompress frees it and no
    // other cleanup is needed.
    source.buffer = static_cast<JOCTET*>((*decoder.info.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&decoder.info), JPOOL_PERMANENT, SourceBufferSize));
    source.base.init_source = initSource;
    source.base.fill_input_buffer = fillSource;
    source.base.skip_input_data = skipSource;
    source.base.resync_to_restart = jpeg_resync_to_restart;
    source.base.term_source = termSource;
    source.base.next_input_byte = nullptr;
    // An empty buffer makes the decoder call fillSource as soon as it wants its first byte.
    source.base.bytes_in_buffer = 0;
    decoder.info.src = &source.base;
}

// Runs the whole decode into decoder.pixels; false after a library error or a
// refused size. The caller destroys the decompressor either way.
bool runDecoder(JpegDecoder& decoder, IReadFile* file) {
    jpeg_decompress_struct& info = decoder.info;
    // Must come before the first library call, because any of them may jump here.
    if (setjmp(decoder.errors.recovery))
        return false;
    jpeg_create_decompress(&info);
    attachSource(decoder, file);
    jpeg_read_header(&info, TRUE);

    decoder.width = info.image_width;
    decoder.height = info.image_height;
    const u64 bytes =
        CSoftwareImage::getAcceptedDataSize(ColorFormat::R8G8B8, core::size2du(decoder.width, decoder.height));
    // Tested before the decoder sets up its working buffers and before the pixel array is
    // allocated, as the header alone can claim a huge size.
    if (bytes == 0) {
        core::log(ELL_ERROR,
                  L"Refused a JPEG image of %u x %u pixels: %ls",
                  decoder.width,
                  decoder.height,
                  file->getFileName().c_str());
        return false;
    }
    // Output settings belong between the two calls: jpeg_read_header sets defaults that would
    // replace earlier values, and jpeg_start_decompress acts on them.
    info.out_color_space = JCS_RGB;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    // The row loop below relies on three bytes per pixel and on the header's size; other values
    // would not fit the array.
    if (info.output_components != 3 || info.output_width != decoder.width || info.output_height != decoder.height) {
        core::log(ELL_ERROR, L"JPEG decoder gave no RGB rows: %ls", file->getFileName().c_str());
        return false;
    }
    decoder.pixels = new (std::nothrow) u8[bytes];
    if (!decoder.pixels) {
        core::log(ELL_ERROR, L"Out of memory for a JPEG image: %ls", file->getFileName().c_str());
        return false;
    }
    // Rows follow each other without padding: 101 pixels take 303 bytes, so row 2 starts at byte
    // 606.
    const size_t pitch = static_cast<size_t>(decoder.width) * 3;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = decoder.pixels + pitch * info.output_scanline;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

// --- writing -------------------------------------------------------------------

// Compressed bytes collect in a buffer from malloc that doubles when full,
// so images of any size fit; the caller frees it.
struct JpegDestination {
    jpeg_destination_mgr base;
    JOCTET* buffer;
    size_t capacity;
    size_t length;
};

void initDestination(j_compress_ptr info) {
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
    // Stored in the caller's record at once, so the buffer can be freed there even if compression
    // is abandoned later.
    destination->buffer = static_cast<JOCTET*>(std::malloc(InitialOutputSize));
    if (!destination->buffer)
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    destination->capacity = InitialOutputSize;
    destination->base.next_output_byte = destination->buffer;
    destination->base.free_in_buffer = InitialOutputSize;
}

// Called when the whole buffer is full.
boolean growDestination(j_compress_ptr info) {
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
    const size_t used = destination->capacity;
    // The result goes into a separate variable because a failed realloc leaves the old block
    // allocated, and the record must still point to it for the caller to free.
    JOCTET* grown = static_cast<JOCTET*>(std::realloc(destination->buffer, used * 2));
    if (!grown)
        ERREXIT1(info, JERR_OUT_OF_MEMORY, 1);
    destination->buffer = grown;
    destination->capacity = used * 2;
    // Writing continues behind the old contents: a full 16384-byte buffer becomes 32768 bytes,
    // with 16384 free from offset 16384.
    destination->base.next_output_byte = grown + used;
    destination->base.free_in_buffer = used;
    return TRUE;
}

void termDestination(j_compress_ptr info) {
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
    // With a capacity of 32768 and 5000 bytes free, the length is 27768. Before this call it is
    // the 0 from the caller's memset.
    destination->length = destination->capacity - destination->base.free_in_buffer;
}

struct JpegEncoder {
    jpeg_compress_struct info;
    JpegErrorManager errors;
    JpegDestination destination;
    u8* row;
};

// Compresses the image into encoder.destination; false after a library
// error. The caller destroys the compressor and frees the buffers.
bool runEncoder(JpegEncoder& encoder, const CSoftwareImage* image, s32 quality) {
    jpeg_compress_struct& info = encoder.info;
    if (setjmp(encoder.errors.recovery))
        return false;
    jpeg_create_compress(&info);
    encoder.destination.base.init_destination = initDestination;
    encoder.destination.base.empty_output_buffer = growDestination;
    encoder.destination.base.term_destination = termDestination;
    info.dest = &encoder.destination.base;

    info.image_width = image->getSize().Width;
    info.image_height = image->getSize().Height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs in_color_space to be set already, and must precede jpeg_set_quality, whose tables it
    // would otherwise replace.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);

    const bool rgb = image->getColorFormat() == ColorFormat::R8G8B8;
    // jpeg_write_scanlines advances next_scanline, which both selects the source row and ends the
    // loop.
    while (info.next_scanline < info.image_height) {
        const u8* source = image->getData() + static_cast<size_t>(image->getPitch()) * info.next_scanline;
        // RGB rows go to the library as they are; it only reads them.
        JSAMPROW row = rgb ? const_cast<u8*>(source) : encoder.row;
        if (!rgb)
            CPixelFormatConverter::convertPixels(
                source, image->getColorFormat(), static_cast<s32>(info.image_width), row, ColorFormat::R8G8B8);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    return true;
}

// The identifier follows the start marker, the APP0 marker and the segment length, two bytes each,
// hence offset 6. The caller must supply at least 10 bytes.
bool hasJfifHeader(const u8* header) {
    return std::memcmp(header + 6, "JFIF", 4) == 0 || std::memcmp(header + 6, "FIFJ", 4) == 0;
}

} // namespace

CSoftwareImage* decodeJpegImage(IReadFile* file, const SContentKey& key) {
    if (!file)
        return nullptr;
    JpegDecoder decoder;
    // Zeroing leaves pixels null and lets jpeg_destroy_decompress run even when creation failed.
    // It has to precede the error set-up, which it would wipe.
    std::memset(&decoder, 0, sizeof(decoder));
    installErrorManager(decoder.errors);
    decoder.info.err = &decoder.errors.base;
    const bool decoded = runDecoder(decoder, file);
    jpeg_destroy_decompress(&decoder.info);
    if (!decoded) {
        delete[] decoder.pixels;
        return nullptr;
    }
    return CSoftwareImage::create(
        key, ColorFormat::R8G8B8, core::size2du(decoder.width, decoder.height), decoder.pixels, true, true);
}

bool CJpegImageLoader::isLoadableExtension(const core::stringw& extension) const { return extension == L"jpg"; }

bool CJpegImageLoader::isLoadableContent(IReadFile* file) const {
    u8 header[10];
    // Leaves the file position behind the header, so the file must be rewound before decoding.
    return file && file->read(header, sizeof(header)) == static_cast<s32>(sizeof(header)) && hasJfifHeader(header);
}

CSoftwareImage* CJpegImageLoader::loadImage(IReadFile* file, const SContentKey& key) const {
    return decodeJpegImage(file, key);
}

bool CJpegImageWriter::isWritableExtension(const core::stringw& fileName) const {
    // Unlike the loader's check, this takes a whole file name and ignores case.
    const core::stringw extension = core::getFileExtension(fileName);
    return extension.equalsIgnoreCase(L"jpg") || extension.equalsIgnoreCase(L"jpeg");
}

bool CJpegImageWriter::writeImage(IWriteFile* file, CSoftwareImage* image, s32 quality) const {
    if (!file || !image || !image->isValid())
        return false;
    if (image->getColorFormat() == ColorFormat::A4R4G4B4) {
        core::log(ELL_ERROR, L"JPEG writer has no conversion for A4R4G4B4 images: %ls", file->getFileName().c_str());
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(image->getSize().Width) * 3;
    // Allocated here, outside the runner, so that an error jump cannot lose it. R8G8B8 images
    // leave it unused.
    u8* row = new (std::nothrow) u8[rowBytes];
    if (!row) {
        core::log(ELL_ERROR, L"Out of memory for a JPEG row: %ls", file->getFileName().c_str());
        return false;
    }
    JpegEncoder encoder;
    std::memset(&encoder, 0, sizeof(encoder));
    installErrorManager(encoder.errors);
    encoder.info.err = &encoder.errors.base;
    encoder.row = row;
    // A quality of 0 stands for the default.
    const bool encoded = runEncoder(encoder, image, quality == 0 ? DefaultQuality : quality);
    jpeg_destroy_compress(&encoder.info);
    delete[] row;

    bool written = false;
    const size_t length = encoder.destination.length;
    // The write result is compared as an s32, so a longer stream could not be checked and is not
    // written.
    if (encoded && length <= 0x7FFFFFFFu) {
        written = file->write(encoder.destination.buffer, static_cast<u32>(length)) == static_cast<s32>(length);
        if (!written)
            core::log(ELL_ERROR, L"Could not write the JPEG file: %ls", file->getFileName().c_str());
    }
    // Runs after success and failure alike; the pointer is still null if the encoder stopped
    // before initDestination, which free accepts.
    std::free(encoder.destination.buffer);
    return written;
}

} // namespace qen
