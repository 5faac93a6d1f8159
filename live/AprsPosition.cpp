/*
 * Turns the two packed position forms into signed degrees, south and west negative. The two
 * decoders are independent and keep no state. Each checks its input first and writes the
 * coordinates last, so a call that returns an empty group or false leaves them untouched.
 */
#include "live/AprsPosition.h"

namespace live {

namespace {

// Without the cast, bytes above 127 would turn negative wherever char is signed.
int byteAt(const QByteArray& text, int position) {   // position counted from 1
    return static_cast<unsigned char>(text.at(position - 1));
}

constexpr int kBase91First = 33;    // "!"
constexpr int kBase91Last = 124;    // "|"
constexpr int kMicEOffset = 28;

// The decimal number two characters begin with (0 when they begin with a
// non-digit).
int pairValue(char a, char b) {
    if (a < '0' || a > '9') return 0;
    // A blanked second digit is dropped, not read as zero: "4 " gives 4, not 40.
    if (b < '0' || b > '9') return a - '0';
    return (a - '0') * 10 + (b - '0');
}

// Mic-E destination character as a latitude digit; others stay as they are.
char micEDigit(char c) {
    // 'D' and 'S' both become '3'. K, L and Z stay letters, which pairValue then counts as no
    // digit.
    if (c >= 'A' && c <= 'J') return char('0' + (c - 'A'));
    if (c >= 'P' && c <= 'Y') return char('0' + (c - 'P'));
    return c;
}

bool inPtoZ(char c) { return c >= 'P' && c <= 'Z'; }

} // namespace

QByteArray DecodeAprsCompressed(const QByteArray& info, float& lat_deg, float& lon_deg) {
    if (info.isEmpty()) return {};
    int start = 0;
    // A 'z' as the eighth character ends a time stamp, so the group begins at character 9;
    // otherwise it follows the type character, at 2.
    if (info.size() >= 8 && (info.at(7) == 'z' || info.at(7) == 'Z')) {
        if (info.at(0) != '@' && info.at(0) != '/') return {};
        start = 9;
    } else {
        if (info.at(0) != '=' && info.at(0) != '!') return {};
        start = 2;
    }
    // Nine characters are enough for the symbol table and the position. The group returned can
    // therefore be 9 to 12 characters long.
    if (info.size() < start - 1 + 9) return {};
    const QByteArray group = info.mid(start - 1, 12);
    double v = 0, w = 0;
    for (int i = 2; i <= 9; ++i) {
        const int c = byteAt(group, i);
        if (c < kBase91First || c > kBase91Last) return {};
        if (i <= 5)
            v = v * 91 + (c - kBase91First);
        else
            w = w * 91 + (c - kBase91First);
    }
    // "!!!!" has the value 0 and gives latitude 90 or longitude -180; "A!!!" is 32 * 91^3 =
    // 24114272, about latitude 26.70.
    const double lat = 90 - v / 380926;
    const double lon = w / 190463 - 180;
    // One limit each is enough: v and w are never negative, so lat cannot exceed 90 nor lon fall
    // below -180.
    if (!(lat >= -90 && lon <= 180)) return {};
    lat_deg = float(lat);
    lon_deg = float(lon);
    return group;
}

bool DecodeMicE(const QByteArray& destination, const QByteArray& info, float& lat_deg, float& lon_deg) {
    if (destination.size() <= 5 || info.size() <= 3) return false;
    if (info.at(0) != '`' && info.at(0) != '\'') return false;
    if (byteAt(info, 2) < kMicEOffset || byteAt(info, 3) < kMicEOffset || byteAt(info, 4) < kMicEOffset) return false;
    char digits[6];
    for (int i = 0; i < 6; ++i) digits[i] = micEDigit(destination.at(i));
    const bool north = inPtoZ(destination.at(3));
    const bool offset100 = inPtoZ(destination.at(4));
    const bool west = inPtoZ(destination.at(5));
    // Digits 4 8 3 0 0 0 are 48 degrees and 30.00 minutes, thus 48.5; the last pair is hundredths
    // of a minute.
    double lat = pairValue(digits[0], digits[1]) + pairValue(digits[2], digits[3]) / 60.0 +
                 pairValue(digits[4], digits[5]) / 6000.0;
    if (!north) lat = -lat;
    int d = byteAt(info, 2) - kMicEOffset;
    if (offset100) d += 100;
    // The 100 must already be added here. Byte 108 gives 80, then 180, then 100 degrees; byte 118
    // gives 90, then 190, then 0.
    if (d >= 180 && d <= 189)
        d -= 80;
    else if (d >= 190 && d <= 199)
        d -= 190;
    int m = byteAt(info, 3) - kMicEOffset;
    // Minutes below 10 may be sent as 60 and up: byte 88 gives 60, which is minute 0.
    if (m >= 60) m -= 60;
    const int h = byteAt(info, 4) - kMicEOffset;
    double lon = d + m / 60.0 + h / 6000.0;
    if (west) lon = -lon;
    lat_deg = float(lat);
    lon_deg = float(lon);
    return true;
}

} // namespace live
