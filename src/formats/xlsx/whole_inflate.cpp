/*
 * Inflates a raw deflate stream with libdeflate in a single call and sorts its result codes into
 * three outcomes; a CRC-32 helper stands beside it. The caller sizes the output buffer beforehand,
 * since that size is what the stream is measured against.
 */
#include "formats/xlsx/whole_inflate.h"

#include <libdeflate.h>

#include <memory>
#include <new>

namespace nupera::xlsx {
namespace {

struct DecompressorFree {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

}  // namespace

InflateOutcome inflateWhole(QByteArrayView deflated, QByteArray& into)
{
    const std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor)
        throw std::bad_alloc();
    // No room for the size it came to: the stream must fill `into` exactly.
    const libdeflate_result result =
        libdeflate_deflate_decompress(decompressor.get(), deflated.data(), static_cast<size_t>(deflated.size()),
                                      into.data(), static_cast<size_t>(into.size()), nullptr);
    switch (result) {
    case LIBDEFLATE_SUCCESS:
        return InflateOutcome::Whole;
    // A stream that ends early gives SHORT_OUTPUT, one that would run past the buffer
    // INSUFFICIENT_SPACE; both mean the size is wrong.
    case LIBDEFLATE_SHORT_OUTPUT:
    case LIBDEFLATE_INSUFFICIENT_SPACE:
        return InflateOutcome::WrongSize;
    default:
        return InflateOutcome::BadData;
    }
}

// 0 is the CRC's starting value, so each call stands alone.
quint32 crc32Of(QByteArrayView bytes) { return libdeflate_crc32(0, bytes.data(), static_cast<size_t>(bytes.size())); }

}  // namespace nupera::xlsx
