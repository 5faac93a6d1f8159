#pragma once
// Text that came over the air (APRS comments, status texts, digipeater
// paths) as the program shows it: on the status line, in the station text
// of the APRS window and of the picture windows.
//
// Two things go wrong with such text unless it is read here:
//  - the link cuts a frame at 511 bytes, often inside a UTF-8 character; a
//    comment then fails the UTF-8 test and would be read wholly in the code
//    page ("Ã©âœ“" for "é✓"), although only its cut tail is broken;
//  - any station can send characters that act on the text around them: a
//    right-to-left override (U+202E) reverses the rest of the status line,
//    embeddings and isolates reorder it, a bell or ESC shows as a glyph or
//    reaches a terminal. The program's own text must read the same whatever
//    a station sends, so these are shown inert.
#include <QByteArrayView>
#include <QString>

namespace live {

// What an inert character is shown as: the replacement character. Visible
// (the user sees that something was there), takes no part in reordering.
inline constexpr char16_t kInertMark = u'\uFFFD';

// The bytes of an air text as text: valid UTF-8 is UTF-8; UTF-8 cut inside
// its last character keeps its UTF-8 and shows the cut character as
// kInertMark; anything else is the outside code page (a station of an older
// client). Then made inert (InertAirText). One CR at the end, the end of the
// frame, is kept as it is.
QString AirText(QByteArrayView bytes);

// The text with every character that could act on its neighbours replaced
// by kInertMark: C0 controls (TAB included, which would move the text) and
// DEL, C1 controls, the line and paragraph separators, and the direction
// marks, embeddings, overrides and isolates (U+200E, U+200F, U+061C,
// U+202A..U+202E, U+2066..U+2069).
QString InertAirText(const QString& text);

} // namespace live
