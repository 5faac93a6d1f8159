#pragma once
// The text that travels with a picture on the system clipboard: ten fields,
// each ended by a TAB and no line end: the four corners (lon1, lat1 .. lon4,
// lat4, degrees, five decimals), the picture type and the source text.
// Numbers are written with "." whatever the locale and read with "." or ",",
// so a copy made under one locale pastes calibrated under another.
#include "pictures/PictureCalibration.h"

#include <QString>

#include <cstdint>

namespace pictures {

struct ClipboardPicture {
    PictureCorners corners;
    std::int16_t pictype = 0;
    QString source;
};

QString FormatClipboardText(const ClipboardPicture& picture);

// What a pasted text gives: corners that do not convert (or are no finite
// number) stay 0; the type is the number at the start of field 9, clamped to
// 0..20; the source is field 10, "" when it is missing.
ClipboardPicture ParseClipboardText(const QString& text);

} // namespace pictures
