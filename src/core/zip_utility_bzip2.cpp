// Whole byte arrays as bzip2 streams.

#include <bzlib.h>
#include <algorithm>

#include "core/zip_utility.h"
#include "platform/engine/log.h"

namespace GameClient {

namespace {

// bzip2 counts in 32 bits; larger buffers go through it in pieces.
constexpr size_t kPiece = size_t{1} << 30;

std::string Bzip2Text(int rc) {
    switch (rc) {
        case BZ_DATA_ERROR_MAGIC: return "not a bzip2 stream";
        case BZ_DATA_ERROR: return "damaged bzip2 data";
        case BZ_MEM_ERROR: return "out of memory";
        case BZ_PARAM_ERROR: return "bad bzip2 parameters";
        case BZ_CONFIG_ERROR: return "bzip2 library misconfigured";
        default: return "bzip2 error " + std::to_string(rc);
    }
}

struct Compressor {
    bz_stream s{};
    ~Compressor() { BZ2_bzCompressEnd(&s); }
};

struct Decompressor {
    bz_stream s{};
    ~Decompressor() { BZ2_bzDecompressEnd(&s); }
};

std::vector<uint8_t> Decompress(const std::vector<uint8_t>& data, size_t maxSize) {
    if (data.empty()) throw ZipError("no input");
    Decompressor d;
    int rc = BZ2_bzDecompressInit(&d.s, 0, 0);
    if (rc != BZ_OK) throw ZipError("the decompressor could not start: " + Bzip2Text(rc));
    // Room for one byte past the cap tells an output of exactly maxSize from a larger one.
    const size_t limit = maxSize == SIZE_MAX ? maxSize : maxSize + 1;
    // The output goes straight into the growing buffer, which spares a copy per chunk; file
    // lists shrink about tenfold, so the first guess is generous.
    std::vector<uint8_t> out(std::min(std::max(data.size() * 8, size_t{64} << 10), limit));
    size_t inUsed = 0, produced = 0;
    for (;;) {
        if (d.s.avail_in == 0 && inUsed < data.size()) {
            size_t piece = std::min(data.size() - inUsed, kPiece);
            d.s.next_in = reinterpret_cast<char*>(const_cast<uint8_t*>(data.data() + inUsed));
            d.s.avail_in = static_cast<unsigned>(piece);
            inUsed += piece;
        }
        if (produced == out.size()) {
            if (out.size() >= limit) break;
            out.resize(std::min(out.size() * 2, limit));
        }
        unsigned room = static_cast<unsigned>(std::min(out.size() - produced, kPiece));
        d.s.next_out = reinterpret_cast<char*>(out.data() + produced);
        d.s.avail_out = room;
        rc = BZ2_bzDecompress(&d.s);
        produced += room - d.s.avail_out;
        if (rc == BZ_STREAM_END) break;
        if (rc != BZ_OK) throw ZipError(Bzip2Text(rc));
        if (d.s.avail_in == 0 && inUsed == data.size() && d.s.avail_out > 0)
            throw ZipError("unexpected end of the bzip2 data");
    }
    if (produced > maxSize) throw ZipError("the data decompresses to more than " + std::to_string(maxSize) + " bytes");
    out.resize(produced);
    return out;
}

}  // namespace

std::vector<uint8_t> ZipUtility::ZipData(const std::vector<uint8_t>& data) {
    Compressor c;
    int rc = BZ2_bzCompressInit(&c.s, kBzip2BlockSize, 0, 0);
    if (rc != BZ_OK) throw ZipError("the compressor could not start: " + Bzip2Text(rc));
    std::vector<uint8_t> out(data.size() + data.size() / 100 + 600);  // bzip2's own worst case
    size_t inUsed = 0, produced = 0;
    for (;;) {
        if (c.s.avail_in == 0 && inUsed < data.size()) {
            size_t piece = std::min(data.size() - inUsed, kPiece);
            c.s.next_in = reinterpret_cast<char*>(const_cast<uint8_t*>(data.data() + inUsed));
            c.s.avail_in = static_cast<unsigned>(piece);
            inUsed += piece;
        }
        if (produced == out.size()) out.resize(out.size() * 2);
        unsigned room = static_cast<unsigned>(std::min(out.size() - produced, kPiece));
        c.s.next_out = reinterpret_cast<char*>(out.data() + produced);
        c.s.avail_out = room;
        // Once the last piece is in, finishing must see the same input until the stream ends.
        rc = BZ2_bzCompress(&c.s, inUsed == data.size() ? BZ_FINISH : BZ_RUN);
        produced += room - c.s.avail_out;
        if (rc == BZ_STREAM_END) break;
        if (rc != BZ_RUN_OK && rc != BZ_FINISH_OK) throw ZipError("bzip2 compression failed: " + Bzip2Text(rc));
    }
    out.resize(produced);
    return out;
}

std::optional<std::vector<uint8_t>> ZipUtility::UnzipData(const std::vector<uint8_t>& data, size_t maxSize) {
    try {
        return Decompress(data, maxSize);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("[ZipUtility.UnzipData]: ") + e.what());
        return std::nullopt;
    }
}

}  // namespace GameClient
