// The picture clipboard text on any text: every corner is a finite number,
// the type lies in 0..20, and what was read is written again and reads back
// the same.
#include "fuzz/FuzzSupport.h"
#include "pictures/PictureClipboardText.h"

#include <cmath>

using namespace pictures;

namespace {

void writeSeeds(const QString& folder) {
    ClipboardPicture p;
    p.corners.lon = {-74, -73, -73, -74};
    p.corners.lat = {46, 46, 45, 45};
    p.pictype = 1;
    p.source = QStringLiteral("map1");
    fuzz::WriteSeed(folder, QStringLiteral("map.txt"), FormatClipboardText(p).toUtf8());
    fuzz::WriteSeed(folder, QStringLiteral("comma.txt"),
                    QByteArray("-74,5\t46,25\t-73\t46\t-73\t45\t-74\t45\t2\tKomma\t"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"clipboard_text", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const ClipboardPicture p = ParseClipboardText(text);
    for (int i = 0; i < 4; ++i)
        fuzz::Check(std::isfinite(p.corners.lon[std::size_t(i)]) && std::isfinite(p.corners.lat[std::size_t(i)]),
                    "a pasted corner is no finite number", text);
    fuzz::Check(p.pictype >= 0 && p.pictype <= 20, "a pasted type lies outside 0..20", text);
    // A source holding a TAB is cut there when read back; otherwise the
    // text written reads back as the values.
    if (p.source.contains(QLatin1Char('\t'))) return 0;
    const ClipboardPicture back = ParseClipboardText(FormatClipboardText(p));
    fuzz::Check(back.pictype == p.pictype && back.source == p.source, "a written clipboard text reads back differently",
                text);
    for (int i = 0; i < 4; ++i)
        fuzz::Check(std::abs(back.corners.lon[std::size_t(i)] - p.corners.lon[std::size_t(i)]) <=
                            0.5e-5f + 1e-6f * std::abs(p.corners.lon[std::size_t(i)]) &&
                        std::abs(back.corners.lat[std::size_t(i)] - p.corners.lat[std::size_t(i)]) <=
                            0.5e-5f + 1e-6f * std::abs(p.corners.lat[std::size_t(i)]),
                    "a written corner reads back beyond its five decimals", text);
    return 0;
}
