#pragma once
// A test-only writer of CADRG frames: a NITF file header, one image
// subheader with geographic corners and the compression fields, and image
// data laid out as the frame reader takes it (offset word, optional
// subframe mask, codebook, subframes). Every field is placed at its offset
// here, independently of the reader.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace cadrgtest {

struct Colour { std::uint8_t r, g, b; };

struct Frame {
    QByteArray ic = "C4";
    QByteArray igeolo;                    // 60 characters
    std::vector<Colour> table;            // NELUT entries
    std::uint32_t offsetWord = 4;         // codebook offset as written
    qint64 codebookAt = -1;               // where the codebook really goes (-1: offset word)
    std::array<bool, 36> present{};       // M4 only
    // Kernel pixel (row r, column c) of code n: a colour table index.
    std::function<std::uint8_t(int n, int r, int c)> kernel = [](int n, int, int) { return std::uint8_t(n); };
    // The code at code row M, code column k (0..63) of subframe (R, C).
    std::function<int(int R, int C, int M, int k)> code = [](int R, int C, int, int) { return R * 6 + C; };
    QByteArray nelutText;                 // overrides NELUT when set
    QByteArray nlutsText = "3";
    QByteArray icords = "G";
    QByteArray numi = "001";
    qint64 truncateAt = -1;               // cut the file there
};

inline QByteArray field(qint64 v, int width) { return QByteArray::number(v).rightJustified(width, '0'); }

// "ddmmssNdddmmssE" for a corner.
inline QByteArray corner(double lat, double lon) {
    auto dms = [](double v, int degWidth) {
        const long s = std::lround(std::abs(v) * 3600);
        return field(s / 3600, degWidth) + field(s / 60 % 60, 2) + field(s % 60, 2);
    };
    return dms(lat, 2) + (lat < 0 ? "S" : "N") + dms(lon, 3) + (lon < 0 ? "W" : "E");
}

inline QByteArray igeolo(double south, double west, double north, double east) {
    return corner(north, west) + corner(north, east) + corner(south, east) + corner(south, west);
}

inline QByteArray build(const Frame& f) {
    // Image subheader: 433 bytes up to NICOM, then the compression record.
    QByteArray sub(433, ' ');
    sub.replace(0, 2, "IM");
    sub.replace(371, 1, f.icords.left(1));
    sub.replace(372, 60, f.igeolo.leftJustified(60, ' ', true));
    sub.replace(432, 1, "0");
    QByteArray rec(25, ' ');
    rec.replace(0, 2, f.ic);
    rec.replace(19, 1, f.nlutsText);
    rec.replace(20, 5, f.nelutText.isEmpty() ? field(qint64(f.table.size()), 5) : f.nelutText);
    sub += rec;
    for (int band = 0; band < 3; ++band)
        for (const Colour& c : f.table) sub += char(band == 0 ? c.r : band == 1 ? c.g : c.b);

    QByteArray data;
    for (int i = 3; i >= 0; --i) data += char((f.offsetWord >> (8 * i)) & 0xFF);
    const bool masked = f.ic.startsWith('M');
    if (masked) {
        data += QByteArray(7, '\0');
        for (int s = 0; s < 36; ++s) data += f.present[std::size_t(s)] ? QByteArray(4, '\0') : QByteArray(4, '\xFF');
    }
    std::uint32_t offset = f.offsetWord & 0xFFFF;
    if (offset == 64) offset = 77;
    const qint64 at = f.codebookAt >= 0 ? f.codebookAt : qint64(offset);
    if (data.size() < at) data += QByteArray(at - data.size(), '\0');
    QByteArray book(65536, '\0');
    for (int r = 0; r < 4; ++r)
        for (int n = 0; n < 4096; ++n)
            for (int c = 0; c < 4; ++c) book[r * 16384 + n * 4 + c] = char(f.kernel(n, r, c));
    data += book;
    for (int R = 0; R < 6; ++R)
        for (int C = 0; C < 6; ++C) {
            if (masked && !f.present[std::size_t(R * 6 + C)]) continue;
            for (int M = 0; M < 64; ++M)
                for (int m = 0; m < 32; ++m) {
                    const int a = f.code(R, C, M, 2 * m) & 0xFFF, b = f.code(R, C, M, 2 * m + 1) & 0xFFF;
                    data += char(a >> 4);
                    data += char(((a & 0xF) << 4) | (b >> 8));
                    data += char(b & 0xFF);
                }
        }

    const int hl = 404;
    QByteArray head(hl, ' ');
    head.replace(0, 9, "NITF02.10");
    head.replace(354, 6, field(hl, 6));
    head.replace(360, 3, f.numi);
    head.replace(363, 6, field(sub.size(), 6));
    head.replace(369, 10, field(data.size(), 10));
    QByteArray all = head + sub + data;
    if (f.truncateAt >= 0) all.truncate(f.truncateAt);
    return all;
}

inline qint64 dataStart(const Frame& f) { return 404 + 433 + 25 + 3 * qint64(f.table.size()); }

inline bool write(const QString& path, const Frame& f) {
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(build(f)) >= 0;
}

} // namespace cadrgtest
