/*
 * Turns one received packet-radio frame into an AprsReport with call, header text, position,
 * status line and icon. ParseAprsFrame() first decides between the binary AGWPE monitor layout and
 * a plain text line, and the matching header reader finds the call and where the information
 * starts. A single scan then copies the information and notes where the parts of a plain text
 * position lie. Without a longitude letter from that scan, the Mic-E and then the compressed
 * decoder are tried. Positions in frames and texts are counted from 1, with 0 meaning none.
 */
#include "live/AprsFrame.h"

#include "live/AprsPosition.h"
#include "live/AprsText.h"

#include <QtGlobal>

namespace live {

namespace {

constexpr int kAgwpeHeader = 36;
// Longest call accepted, SSID included: six characters, a dash and two digits make nine.
constexpr int kMaxCall = 9;

// Slot i of the frame (its first byte is slot 1), 0 past either end.
unsigned char slot(const QByteArray& frame, qsizetype i) {
    // The unsigned result keeps bytes above 127 positive, which the length arithmetic in
    // IsAgwpeMonitorFrame() relies on. A 0 can be a real NUL or a slot outside the frame.
    return i >= 1 && i <= frame.size() ? static_cast<unsigned char>(frame.at(i - 1)) : 0;
}

// Bytes from slot `first` up to the first NUL, at most to slot `last`.
QByteArray slotsToNul(const QByteArray& frame, int first, int last) {
    QByteArray out;
    for (int i = first; i <= last && i <= frame.size(); ++i) {
        const char c = char(slot(frame, i));
        if (c == 0) break;
        out += c;
    }
    return out;
}

// The decimal number a piece of text (positions from..to, counted from 1)
// begins with; 0 when it begins with none or lies outside the text.
double leadingValue(const QByteArray& text, qsizetype from, qsizetype to) {
    // Callers compute the range from marker positions, so it can start before the text when a
    // field is too short; such a field counts as 0.
    if (from < 1 || to < from || to > text.size()) return 0;
    const QByteArray piece = text.mid(from - 1, to - from + 1);
    qsizetype n = 0;
    bool point = false;
    while (n < piece.size()) {
        const char c = piece.at(n);
        if (c >= '0' && c <= '9') {
            ++n;
        } else if (c == '.' && !point) {
            // A second point ends the number: "12.5.3" gives 12.5.
            point = true;
            ++n;
        } else {
            break;
        }
    }
    bool ok = false;
    const double v = piece.left(n).toDouble(&ok);
    // A lone "." passes the loop but is no number, so it ends here as 0.
    return ok ? v : 0;
}

char charAt(const QByteArray& text, qsizetype position) {   // counted from 1
    return position >= 1 && position <= text.size() ? text.at(position - 1) : '\0';
}

// Characters that tnc2Header() takes as the start of the information even when no ":" came before
// them.
bool isInfoStart(char c) {
    switch (c) {
    case '`': case '\'': case '$': case '!': case '=': case '@': case '/': case '}': return true;
    default: return false;
    }
}

// What both header readers deliver. An infoStart of 0, or one past the end of the frame, makes
// ParseAprsFrame() give up on the frame.
struct Header {
    QByteArray call, destination;
    QString text;
    qsizetype infoStart = 0;   // slot of the first information byte, 0 = none
};

Header agwpeHeader(const QByteArray& frame) {
    Header h;
    // The call is read up to its NUL. If that is missing, the text runs on into the following
    // fields and the length or character check in ParseAprsFrame() decides about it.
    h.call = slotsToNul(frame, 9, kAgwpeHeader).toUpper().trimmed();
    h.destination = slotsToNul(frame, 19, kAgwpeHeader);
    QByteArray line;
    qsizetype i = kAgwpeHeader + 1;
    for (; i <= frame.size() && slot(frame, i) != '\r'; ++i) line += char(slot(frame, i));
    h.text = AirText(line);
    // The information begins after the CR that ends the monitor line. Without a CR the loop runs
    // off the end and infoStart stays 0.
    if (i <= frame.size()) h.infoStart = i + 1;
    return h;
}

// Reads a line of the form call>destination,path:information. In "A1>B2:!x" the ">" is the first
// separator, the ":" in slot 6 ends the destination, and infoStart is 7.
Header tnc2Header(const QByteArray& frame) {
    Header h;
    int separators = 0;
    QByteArray text;
    for (qsizetype i = 1; i <= frame.size(); ++i) {
        const char c = char(slot(frame, i));
        if (separators < 2) {
            // A line without digipeaters: the information follows the
            // destination's ":" directly.
            if (separators == 1 && c == ':') {
                text = "VL:" + h.call + " to " + h.destination;
                h.infoStart = i + 1;
                break;
            }
            if (c == ',' || c == '>') {
                // The second separator completes the destination; from here on the characters
                // belong to the path and are added to the header text.
                if (++separators == 2) text = "VL:" + h.call + " to " + h.destination + " Via ";
            } else if (static_cast<unsigned char>(c) > 32) {
                (separators == 0 ? h.call : h.destination) += c;
            }
            continue;
        }
        if (c == ':') {
            h.infoStart = i + 1;
            break;
        }
        // The path may end without a ":". Then the character found is itself the first information
        // byte, hence i and not i + 1. A "*" counts only right after a comma, since elsewhere it
        // marks a digipeater that has repeated the packet.
        if (isInfoStart(c) || (c == '*' && slot(frame, i - 1) == ',')) {
            h.infoStart = i;
            break;
        }
        text += c;
    }
    // A CR inside the path is no frame end: AirText keeps a last CR for the
    // information field only, so the path's is made inert like any other.
    h.text = InertAirText(AirText(text));
    return h;
}

} // namespace

// Tells the binary layout from a text line by its kind byte, by bytes that must be zero and by the
// length it declares.
bool IsAgwpeMonitorFrame(const QByteArray& frame) {
    const qsizetype length = frame.size();
    if (length < kAgwpeHeader) return false;
    const unsigned char kind = slot(frame, 5);
    if (kind != 'U' && kind != 'T') return false;
    for (int reserved : {2, 3, 4, 6, 8, 31, 32}) // port high bytes, reserved, data length high bytes
        if (slot(frame, reserved) != 0) return false;
    const qsizetype dataLength = slot(frame, 29) + 256 * qsizetype(slot(frame, 30));
    // The data block ends with CR NUL; the frame runs to its CR.
    const qsizetype excess = length - kAgwpeHeader + 1 - dataLength;
    return excess >= -3 && excess <= 3;
}

// The table matters only for "#", where it selects one of several digipeater icons. Unknown codes
// give 0, but so does 'r', so 0 cannot be used to detect an unknown symbol.
std::int16_t AprsSymbolIcon(char table, char code) {
    switch (code) {
    case '!': return 13; case '#':
        return table == 'N' ? 28 : table == 'T' ? 30 : table == 'R' ? 29 : kIconDigipeater;
    case '$': return 14; case '%': return 42; case '&': return 43; case '\'': return 36;
    case '(': return 44; case '*': return 45; case '+': return 23; case ',': return 46;
    case '-': return 24; case '.': return 25; case '/': return 26; case ':': return 10;
    case ';': return 47; case '<': return 37; case '=': return 41; case '>': return 1;
    case '?': return 48; case '@': return 49; case 'A': return 50; case 'B': return 51;
    case 'C': return 52; case 'E': return 53; case 'G': return 54; case 'H': return 55;
    case 'I': return 56; case 'K': return 57; case 'M': return 58; case 'N': return 59;
    case 'O': return 38; case 'P': return 13; case 'R': return 39; case 'S': return 60;
    case 'T': return 61; case 'U': return 32; case 'V': return 62; case 'W': return 63;
    case 'X': return 35; case 'Y': return 64; case 'Z': return 65; case '[': return 66;
    case '\\': return 67; case ']': return 68; case '^': return 69; case '_': return 27;
    case '`': return 70; case 'a': return 71; case 'b': return 33; case 'c': return 72;
    case 'd': return 73; case 'e': return 74; case 'f': return 10; case 'g': return 75;
    case 'h': return 78; case 'i': return 77; case 'j': return 9; case 'k': return 12;
    case 'm': return 78; case 'n': return 79; case 'o': return 80; case 'p': return 81;
    case 'q': return 82; case 'r': return 0; case 's': return 3; case 't': return 83;
    case 'u': return 40; case 'v': return 11; case 'w': return 84; case 'x': return 85;
    case 'y': return 31; case '{': return 86; case '|': return 87; case '}': return 56;
    case '~': return 88;
    default: return 0;
    }
}

// Picks the icon from the number after the first dash: "-9" gives 1 and "-15" gives 40. A call
// without a dash and a number above 15 give 0, while a dash with no digits counts as "-0" and
// gives -1.
std::int16_t AprsSsidIcon(const QString& call) {
    static constexpr std::int16_t kBySsid[16] = {-1, 23, 32, 10, 33, 34, 35, 36, 3, 1, 37, 38, 9, 39, 12, 40};
    const qsizetype dash = call.indexOf(u'-');
    if (dash < 0) return 0;
    // The leading number of the SSID text, as whole number.
    const QString ssid = call.mid(dash + 1);
    // At most six digits are read, so the conversion to int cannot overflow.
    qsizetype n = 0;
    while (n < ssid.size() && n < 6 && ssid.at(n).isDigit()) ++n;
    const int value = n == 0 ? 0 : ssid.left(n).toInt();
    return value >= 0 && value <= 15 ? kBySsid[value] : 0;
}

// Checks characters only; length and the place of the dash are not looked at. Lower case must pass
// because tnc2Header() keeps the case as received. What passes is plain ASCII.
bool IsAprsCallSign(const QByteArray& call) {
    if (call.isEmpty()) return false;
    for (const char c : call)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

AprsReport ParseAprsFrame(const QByteArray& frame) {
    AprsReport r;
    r.agwpe = IsAgwpeMonitorFrame(frame);
    const Header h = r.agwpe ? agwpeHeader(frame) : tnc2Header(frame);
    if (h.call.size() < 1 || h.call.size() > kMaxCall || !IsAprsCallSign(h.call)) return r;
    // A line with no information field is no APRS report.
    if (h.infoStart < 1 || h.infoStart > frame.size()) return r;
    r.destination = h.destination;
    r.headerText = h.text;
    QString call = QString::fromLatin1(h.call);
    const qsizetype dash = call.indexOf(u'-');
    const bool digipeaterCall = dash >= 0 && call.mid(dash + 1) == QLatin1String("S");
    // A call ending in "-S" is reported with "-D", and its icon is set at the very end, over
    // whatever the symbol says.
    if (digipeaterCall) call = call.left(dash + 1) + u'D';
    r.call = call;
    // Cleared only after the call and the information field have passed, so the early returns
    // above leave it as it was.
    r.dropped = false;

    // Information scan: a "}" wraps another packet, whose header up to its
    // ":" is left out; the latitude and longitude markers are found on the way.
    bool skip = false, typeSeen = false;
    qsizetype dot1 = 0, dot2 = 0, ns = 0, ew = 0, position = 0;
    QByteArray& info = r.info;
    for (qsizetype i = h.infoStart; i <= frame.size(); ++i) {
        const char c = char(slot(frame, i));
        if (c == 0) break;
        ++position;
        if (dot1 == 0) {
            if (skip) {
                if (c == ':') {
                    skip = false;
                    // With "}" as the first byte, info is still empty here; restarting the count
                    // keeps the markers usable as positions in info.
                    position = 0;
                }
                continue;
            }
            // These bytes announce Mic-E. The -1 ends the search for type characters and wrappers,
            // so a later "}" is kept as data.
            if (c == '`' || c == '\'') dot1 = -1;
            if (c == '$' || c == '!' || c == '=' || c == '@' || c == '*' || c == '/') typeSeen = true;
            if (c == '}') {
                skip = true;
                continue;
            }
        }
        if (typeSeen && !skip) {
            const char u = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
            if (u == '.') {
                if (dot1 < 1)
                    dot1 = position;
                else if (dot2 == 0)
                    dot2 = position;
            } else if ((u == 'N' || u == 'S') && dot1 > 0 && ns == 0) {
                // A hemisphere letter counts only after its point, so letters in front of the
                // coordinates are not taken for it.
                ns = position;
            } else if ((u == 'E' || u == 'W') && dot2 > 0 && ew == 0) {
                ew = position;
            }
        }
        if (!skip) info += c;
    }

    char table = 0, code = 0;
    bool decoded = false;
    if (ew == 0) {
        if (DecodeMicE(r.destination, info, r.latitude_deg, r.longitude_deg)) {
            // Mic-E sends the symbol code before the table; the compressed form below has the
            // table first, with the code at its tenth character.
            code = charAt(info, 8);
            table = charAt(info, 9);
            decoded = true;
        } else {
            const QByteArray group = DecodeAprsCompressed(info, r.latitude_deg, r.longitude_deg);
            if (group.isEmpty()) {
                r.status = QLatin1Char('[') + call + QStringLiteral("] ??lat/lon?? ") + AirText(info);
                r.positionMissing = true;
                return r;
            }
            table = charAt(group, 1);
            code = charAt(group, 10);
            decoded = true;
        }
        // Reached by either decoder; the failure case has already returned with positionMissing
        // set.
        r.hasPosition = true;
    } else if (dot1 > 0 && dot1 < ns && ns < dot2 && dot2 < ew) {
        // Degrees and minutes are found by counting back from the point. In "!5230.00N/01324.00E>"
        // the markers are 6, 9, 16 and 19, so the latitude is 52 + 30.00 / 60 = 52.5 and the
        // longitude 13 + 24.00 / 60 = 13.4.
        double lat = leadingValue(info, dot1 - 4, dot1 - 3) + leadingValue(info, dot1 - 2, ns - 1) / 60;
        if (charAt(info, ns) == 'S' || charAt(info, ns) == 's') lat = -lat;
        double lon = leadingValue(info, dot2 - 5, dot2 - 3) + leadingValue(info, dot2 - 2, ew - 1) / 60;
        if (charAt(info, ew) == 'W' || charAt(info, ew) == 'w') lon = -lon;
        r.latitude_deg = float(lat);
        r.longitude_deg = float(lon);
        r.hasPosition = true;
    }

    const QString prefix = QLatin1Char('[') + call + QStringLiteral("] ");
    if (info.startsWith('$')) {
        r.status = prefix + AirText(info);
        // Text starting with "$" is not searched for a symbol, so the SSID decides the icon.
        r.icon = AprsSsidIcon(call);
    } else {
        if (decoded) {
            r.status = prefix + AirText(info);
        } else {
            r.status = prefix + AirText(info.mid(ew + 1));
            // In a plain text position the table stands between latitude and longitude and the
            // code follows the longitude: "/" and ">" in the example above, which gives icon 1.
            table = charAt(info, ns + 1);
            code = charAt(info, ew + 1);
        }
        // Symbols of the alternate table share one icon, that of "/" (26); "#" is left out so that
        // it still gets a digipeater icon.
        if (table == '\\' && code != '#') code = '/';
        r.icon = AprsSymbolIcon(table, code);
    }
    if (digipeaterCall) r.icon = kIconDigipeater;
    return r;
}

} // namespace live
