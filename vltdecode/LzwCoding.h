#pragma once
// How much LZW coded data can give at most, for the bounds that refuse a
// small file announcing a picture its data cannot fill (GIF's LZW, TIFF's
// LZW). Decoders allocate the whole picture before they decode: a 195-byte
// LZW TIFF announcing 10000 x 10000 pixels cost the decoder 800 MB and a
// second before its coded data ran out.
//
// Both codings (GIF89a, appendix F; TIFF 6.0, section 13) start from a
// table of single symbols and add one entry a code, each entry one symbol
// longer than an entry already there, up to 4096 entries; a clear code
// starts the table again. So the k-th code after a clear stands for at most
// k symbols, and no code for more than 4096; a stream of n codes gives at
// most 1 + 2 + ... + n symbols while n <= 4096, and 4096 more for each code
// after that. Codes are never shorter than the coding's first code size.
#include <QtGlobal>

#include <limits>

namespace pictures {

inline constexpr qint64 kLzwLargestEntry = 4096;

// The symbols `codes` LZW codes give at most.
constexpr qint64 LzwMostSymbolsOfCodes(qint64 codes) {
    if (codes <= 0) return 0;
    if (codes <= kLzwLargestEntry) return codes * (codes + 1) / 2;
    const qint64 rest = codes - kLzwLargestEntry;
    const qint64 first = kLzwLargestEntry * (kLzwLargestEntry + 1) / 2;
    if (rest > (std::numeric_limits<qint64>::max() - first) / kLzwLargestEntry) return std::numeric_limits<qint64>::max();
    return first + rest * kLzwLargestEntry;
}

// The symbols `bytes` of LZW data coded with codes of at least
// `leastCodeBits` bits give at most (a few codes more than whole ones, for
// the bits of partial bytes at the ends of blocks).
constexpr qint64 LzwMostSymbols(qint64 bytes, int leastCodeBits) {
    if (bytes <= 0) return 0;
    const qint64 bits = bytes > std::numeric_limits<qint64>::max() / 8 ? std::numeric_limits<qint64>::max() : bytes * 8;
    return LzwMostSymbolsOfCodes(bits / qint64(leastCodeBits < 1 ? 1 : leastCodeBits) + 1);
}

} // namespace pictures
