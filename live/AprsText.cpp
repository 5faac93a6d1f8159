#include "live/AprsText.h"

#include "platform/OutsideText.h"

namespace live {

namespace {

// How many bytes a UTF-8 sequence takes by its first byte; 0 for a byte that
// cannot begin one (a continuation byte or one UTF-8 never uses).
int sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The number of bytes at the end that begin a UTF-8 character the bytes
// stop inside of (1 to 3), or 0 when the end is no such cut.
qsizetype cutCharacterBytes(QByteArrayView bytes) {
    // A cut character has at most 3 of its bytes: its lead byte lies within
    // the last 3.
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((c & 0xC0) == 0x80) continue;   // a continuation byte: look further back
        const int length = sequenceLength(c);
        return length > back ? back : 0;
    }
    return 0;
}

bool acts(char16_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;   // C0, DEL, C1
    switch (c) {
    case 0x061C:                 // Arabic letter mark
    case 0x200E: case 0x200F:    // left-to-right and right-to-left marks
    case 0x2028: case 0x2029:    // line and paragraph separators
        return true;
    default: break;
    }
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString InertAirText(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (acts(c.unicode())) c = QChar(kInertMark);
    return out;
}

QString AirText(QByteArrayView bytes) {
    const bool frameEnd = bytes.endsWith('\r');
    if (frameEnd) bytes.chop(1);
    QString text;
    if (platform::IsValidUtf8(bytes)) {
        text = platform::DecodeOutsideLine(bytes);
    } else if (const qsizetype cut = cutCharacterBytes(bytes);
               cut > 0 && platform::IsValidUtf8(bytes.first(bytes.size() - cut))) {
        // Valid UTF-8 up to a character the frame's end cut in two.
        text = platform::DecodeOutsideLine(bytes.first(bytes.size() - cut)) + QChar(kInertMark);
    } else {
        text = platform::DecodeOutsideLine(bytes);
    }
    text = InertAirText(text);
    if (frameEnd) text += u'\r';
    return text;
}

} // namespace live
