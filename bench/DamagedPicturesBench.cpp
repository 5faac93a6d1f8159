// Damaged pictures: small files whose headers announce a picture of
// 10000 x 10000 pixels that their data cannot fill (deflate, LZW, PackBits
// and stored TIFF, a PNG with a short IDAT, a GIF of 1 kB), one whose
// deflate data breaks off inside a picture it could fill, and GIFs whose
// coded data was cut at 10 % and 50 % and closed again. Their time, and the
// decoder's peak memory, should follow the file's size, not the picture's:
// the bombs are refused before the decoder is asked (deflate took 30 s and
// 800 MB; LZW 0.95 s and 800 MB; the GIF 800 MB in the decoder and 811 MB in
// the program), the broken deflate by the decoder when libtiff reports the
// break, the cut GIFs by the decoder's walk of their codes before it
// allocates the picture (they opened with black rows).
//
// Each run starts a fresh decoder, so that its peak (VmHWM, in MB; 0 when
// no decoder was asked) belongs to the one file.
#include "bench/BenchFolders.h"
#include "pictures/OpenPicture.h"
#include "vltdecode/PictureDecoder.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>

namespace {

QByteArray bigEndian32(quint32 v) {
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian32(quint32(data.size())) + typed + bigEndian32(crc32(typed));
}

QByteArray zlibStream(const QByteArray& bytes) { return qCompress(bytes, 9).mid(4); }

QByteArray shortIdatPng() {
    QByteArray header = bigEndian32(10000) + bigEndian32(10000);
    header += char(8);
    header += char(6);
    header += QByteArray(3, '\0');
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", zlibStream(QByteArray(1000, '\0'))) + pngChunk("IEND", {});
}

// A grey TIFF, 8 bits a pixel, one strip.
QByteArray tiff(quint32 width, quint32 height, quint16 compression, const QByteArray& strip) {
    struct Entry {
        quint16 tag, type;
        quint32 value;
    };
    const Entry entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, compression}, {262, 3, 1},
                             {273, 4, 0}, {277, 3, 1}, {278, 4, height}, {279, 4, quint32(strip.size())}};
    const int count = int(std::size(entries));
    QByteArray b("II*\0", 4);
    QByteArray word(4, '\0');
    auto put16 = [&](quint16 v) {
        qToLittleEndian(v, word.data());
        b += word.left(2);
    };
    auto put32 = [&](quint32 v) {
        qToLittleEndian(v, word.data());
        b += word;
    };
    put32(8);
    put16(quint16(count));
    for (const Entry& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(1);
        if (e.type == 3) {
            put16(quint16(e.value));
            put16(0);
        } else {
            put32(e.tag == 273 ? quint32(8 + 2 + 12 * count + 4) : e.value);
        }
    }
    put32(0);
    return b + strip;
}

QByteArray brokenDeflateTiff() {
    QByteArray rows(2000 * 2000, '\0');
    for (int i = 0; i < rows.size(); ++i) rows[i] = char((i * 7919) >> 3);
    const QByteArray coded = zlibStream(rows);
    return tiff(2000, 2000, 8, coded.left(coded.size() / 2));
}

// LZW codes of one symbol each (the simplest valid coding), a clear code
// every 250 so that they stay at the first code size, and the end code;
// TIFF packs them from the highest bit with codes of 9 bits and more, GIF
// from the lowest with codes one bit longer than its minimum size.
QByteArray literalLzw(const QByteArray& symbols, bool tiffOrder) {
    const int least = 8, clear = 1 << least, size = least + 1;
    QByteArray out;
    quint64 bits = 0;
    int held = 0;
    auto put = [&](int code) {
        if (tiffOrder) {
            bits = (bits << size) | quint64(code);
            held += size;
            while (held >= 8) {
                out += char((bits >> (held - 8)) & 0xFF);
                held -= 8;
            }
        } else {
            bits |= quint64(code) << held;
            held += size;
            while (held >= 8) {
                out += char(bits & 0xFF);
                bits >>= 8;
                held -= 8;
            }
        }
    };
    for (qsizetype k = 0; k < symbols.size(); ++k) {
        if (k % 250 == 0) put(clear);
        put(quint8(symbols[k]));
    }
    put(clear + 1);
    if (held > 0) out += char(tiffOrder ? (bits << (8 - held)) & 0xFF : bits & 0xFF);
    return out;
}

// A GIF of a grey palette and one picture of the given coded data, in
// sub-blocks, closed with its terminator and trailer.
QByteArray gif(quint16 width, quint16 height, const QByteArray& coded) {
    QByteArray b("GIF89a");
    QByteArray word(2, '\0');
    auto put16 = [&](quint16 v) {
        qToLittleEndian(v, word.data());
        b += word;
    };
    put16(width);
    put16(height);
    b += QByteArray("\xF7\0\0", 3);
    for (int i = 0; i < 256; ++i) b += QByteArray(3, char(i));
    b += char(0x2C);
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    b += char(0);
    b += char(8);
    for (qsizetype at = 0; at < coded.size(); at += 255) {
        const QByteArray part = coded.mid(at, 255);
        b += char(part.size());
        b += part;
    }
    return b + char(0) + char(0x3B);
}

QByteArray rampSymbols(int count) {
    QByteArray symbols(count, '\0');
    for (int i = 0; i < count; ++i) symbols[i] = char((i * 7 + i / 800 * 13) & 0xFF);
    return symbols;
}

// An 800 x 600 GIF whose coded data was cut at `percent` and closed again.
QByteArray cutGif(int percent) {
    const QByteArray coded = literalLzw(rampSymbols(800 * 600), false);
    return gif(800, 600, coded.left(coded.size() * percent / 100));
}

// PackBits runs of 128 zero bytes, two bytes each.
QByteArray packBitsZeros(int runs) {
    QByteArray b;
    for (int k = 0; k < runs; ++k) b += QByteArray("\x81\0", 2);
    return b;
}

// The decoder's peak resident memory in MB, 0 when none runs.
double decoderPeak_MB() {
    const qint64 pid = pictures::PictureDecoderProcessId();
    if (pid <= 0) return 0;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1000;
    return 0;
}

void refuse(benchmark::State& state, const QByteArray& bytes, const char* name) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QLatin1String(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    file.close();
    const QString decoder = bench::ProgramFolder() + QStringLiteral("/vltdecode");
    double peak_MB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pictures::SetPictureDecoderProgram(decoder);   // a fresh decoder
        state.ResumeTiming();
        QImage image;
        QString error;
        if (pictures::ReadPictureFile(path, image, QColor(128, 128, 128), &error)) {
            state.SkipWithError("the damaged picture was opened");
            return;
        }
        peak_MB = std::max(peak_MB, decoderPeak_MB());
    }
    state.counters["file_bytes"] = double(bytes.size());
    state.counters["decoder_peak_MB"] = peak_MB;
}

void BM_DeflateTiffThatCannotFillItsPicture(benchmark::State& state) {
    refuse(state, tiff(10000, 10000, 8, zlibStream(QByteArray(1000, '\0'))), "deflate.tif");
}
BENCHMARK(BM_DeflateTiffThatCannotFillItsPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoredTiffThatCannotFillItsPicture(benchmark::State& state) {
    refuse(state, tiff(10000, 10000, 1, QByteArray(1000, '\x80')), "stored.tif");
}
BENCHMARK(BM_StoredTiffThatCannotFillItsPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngWithAShortIdat(benchmark::State& state) { refuse(state, shortIdatPng(), "short.png"); }
BENCHMARK(BM_PngWithAShortIdat)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeflateTiffBrokenInside(benchmark::State& state) { refuse(state, brokenDeflateTiff(), "broken.tif"); }
BENCHMARK(BM_DeflateTiffBrokenInside)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LzwTiffThatCannotFillItsPicture(benchmark::State& state) {
    refuse(state, tiff(10000, 10000, 5, literalLzw(QByteArray(100, '\0'), true)), "lzw.tif");
}
BENCHMARK(BM_LzwTiffThatCannotFillItsPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PackBitsTiffThatCannotFillItsPicture(benchmark::State& state) {
    refuse(state, tiff(10000, 10000, 32773, packBitsZeros(100)), "packbits.tif");
}
BENCHMARK(BM_PackBitsTiffThatCannotFillItsPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GifThatCannotFillItsPicture(benchmark::State& state) {
    refuse(state, gif(10000, 10000, literalLzw(rampSymbols(900), false)), "bomb.gif");
}
BENCHMARK(BM_GifThatCannotFillItsPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GifCutAtTenPercent(benchmark::State& state) { refuse(state, cutGif(10), "cut10.gif"); }
BENCHMARK(BM_GifCutAtTenPercent)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GifCutHalfWay(benchmark::State& state) { refuse(state, cutGif(50), "cut50.gif"); }
BENCHMARK(BM_GifCutHalfWay)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
