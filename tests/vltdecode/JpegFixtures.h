#pragma once
// JPEG and JNG files made by the tests byte by byte, where a writer would not
// make them: a frame larger than its coded data, coded data of a known least
// length.
#include <QByteArray>
#include <QtEndian>

#include <array>
#include <cstdint>

namespace jpegtest {

inline QByteArray be16(int value) {
    QByteArray b(2, '\0');
    qToBigEndian<quint16>(quint16(value), b.data());
    return b;
}

inline QByteArray be32(quint32 value) {
    QByteArray b(4, '\0');
    qToBigEndian<quint32>(value, b.data());
    return b;
}

inline QByteArray segment(std::uint8_t marker, const QByteArray& body) {
    return QByteArray("\xFF", 1) + char(marker) + be16(int(body.size()) + 2) + body;
}

// A grey baseline JPEG of `width` x `height` whose Huffman tables hold one
// code each, 1 bit long: a DC difference of 0 and an end of block. Every
// block is then coded in 2 bits, "00", the least any baseline JPEG can spend
// on a block, and decodes to grey 128. `codedBytes` bytes of coded data
// follow (the whole picture needs ceil(blocks / 4)), then the end marker.
inline QByteArray plainGreyJpeg(int width, int height, qint64 codedBytes) {
    QByteArray table(1, '\0');   // 8-bit quantisation table 0: all 1
    table += QByteArray(64, '\x01');
    QByteArray frame;
    frame += char(8);
    frame += be16(height) + be16(width);
    frame += char(1);                           // one component:
    frame += QByteArray("\x01\x11\x00", 3);     // id 1, sampling 1 x 1, table 0
    auto huffman = [](char tableClassAndId) {
        QByteArray h(1, tableClassAndId);
        QByteArray counts(16, '\0');
        counts[0] = 1;   // one code of 1 bit
        return h + counts + QByteArray(1, '\0');   // for symbol 0
    };
    const QByteArray scan("\x01\x01\x00\x00\x3F\x00", 6);   // component 1, tables 0/0, 0..63
    QByteArray b("\xFF\xD8", 2);
    b += segment(0xDB, table);
    b += segment(0xC0, frame);
    b += segment(0xC4, huffman('\x00'));
    b += segment(0xC4, huffman('\x10'));
    b += segment(0xDA, scan);
    b += QByteArray(qsizetype(codedBytes), '\0');
    b += QByteArray("\xFF\xD9", 2);
    return b;
}

// Coded bytes a whole plainGreyJpeg picture needs: 2 bits a block.
inline qint64 plainGreyCodedBytes(int width, int height) {
    const qint64 blocks = qint64((width + 7) / 8) * ((height + 7) / 8);
    return (2 * blocks + 7) / 8;
}

inline quint32 crc32(const QByteArray& bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char byte : bytes) c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

inline QByteArray chunk(const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type, 4) + data;
    return be32(quint32(data.size())) + typed + be32(crc32(typed));
}

// A JNG (laid out as the MNG format document gives it) around one JPEG
// stream of `width` x `height`: a JHDR of that size, the stream in a JDAT
// chunk, IEND.
inline QByteArray jng(const QByteArray& jpeg, int width, int height, bool colour) {
    QByteArray header = be32(quint32(width)) + be32(quint32(height));
    header += char(colour ? 10 : 8);   // colour type
    header += char(8);                 // sample depth
    header += char(8);                 // compression: JPEG
    header += char(0);                 // sequential
    header += QByteArray(4, '\0');     // no alpha
    return QByteArray("\x8BJNG\r\n\x1A\n", 8) + chunk("JHDR", header) + chunk("JDAT", jpeg) + chunk("IEND", {});
}

} // namespace jpegtest
