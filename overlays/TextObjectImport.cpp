/*
 * Reads a comma-separated file line by line and draws its polylines and texts straight onto the
 * image, so whatever was drawn before a stop or a problem stays there. A keyword line switches the
 * section, and the section decides what the fields of the following lines mean. A style sets the
 * pen and the text box for the lines after it until another style replaces them, so the order of
 * the sections matters. Points are turned into picture positions by GeoToPicture and rounded to
 * whole pixels before drawing.
 */
#include "overlays/TextObjectImport.h"

#include "core/ArgText.h"
#include "core/DelimitedText.h"
#include "core/Settings.h"
#include "pictures/GdiLine.h"
#include "overlays/ObjectFileDrawing.h"
#include "platform/OpenForReading.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace overlays {

namespace {

// The section that the current line belongs to. Symbol and Note take the same fields and are drawn
// alike.
enum class Section { None, Style, Line, Symbol, Note };

constexpr int kFieldsRead = 5;
constexpr int kMaxPenWidth_px = 255;
// Three bytes of 255: 255 + 256 * 255 + 65536 * 255 = 16777215. It is a double so that a number
// from the file can be compared before it is cast to an integer.
constexpr double kMaxColour = 0xFFFFFF;
// Text objects are written in a small fixed font.
constexpr char kTextFontName[] = "Small Fonts";
constexpr double kTextFontSize_pt = 7;
// Beyond this a point has no pixel position worth drawing to.
constexpr double kFarOff_px = 1 << 20;

// The three parts go in with a single arg call, so a file name that contains something like %2 is
// not taken for a place to fill in.
QString problemText(const QString& path, qint64 line, const QString& what) {
    return QStringLiteral("%1: line %2: %3").arg(ArgText(QFileInfo(path).fileName()), ArgText(line), ArgText(what));
}

} // namespace

TextImportOutcome DrawTextObjectFile(const QString& path, QImage& image, const PictureGeoRef& geo,
                                     const std::function<bool()>& keepGoing) {
    TextImportOutcome out;
    QFile file;
    // Nothing has been read yet, so this message carries no line number.
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        out.problem = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), refused);
        return out;
    }
    const QFont font = LabelFont(QString::fromLatin1(kTextFontName), kTextFontSize_pt, false, false);
    const QFontMetrics metrics(font);
    QPainter painter(&image);
    painter.setFont(font);
    // This pen and the missing box hold for lines and texts that come before the first style.
    pictures::GdiPen pen;
    bool boxed = false;
    QRgb boxColour = qRgb(0, 0, 0);
    Section section = Section::None;
    // True while the next point only starts a polyline and draws nothing.
    bool penUp = true;
    QPoint penAt;
    QStringList f;
    f.resize(kFieldsRead);
    qint64 lineNumber = 0;
    while (TextLinesLeft(file)) {
        ReadDelimitedLine(file, f, kDelimComma);
        ++lineNumber;
        // An empty keepGoing is never asked, and the file is then read to its end or to the first
        // problem.
        if (keepGoing && !keepGoing()) {
            out.stopped = true;
            break;
        }
        // Keywords are looked for in every section, so a new BEGIN also closes a section that had
        // no END.
        const QString keyword = f[0].trimmed().toUpper();
        if (keyword == QLatin1String("BEGIN STYLE")) { section = Section::Style; continue; }
        // Raising the pen keeps the first point of this polyline from being joined to the last
        // point of the one before.
        if (keyword == QLatin1String("BEGIN LINE")) { section = Section::Line; penUp = true; continue; }
        if (keyword == QLatin1String("BEGIN SYMBOL")) { section = Section::Symbol; continue; }
        if (keyword == QLatin1String("BEGIN NOTE")) { section = Section::Note; continue; }
        if (keyword == QLatin1String("END")) { section = Section::None; continue; }
        switch (section) {
        case Section::None: break;
        case Section::Style: {
            // The numbers are rounded before the range tests: a width of 0.6 becomes 1 and passes,
            // while 0.4 becomes 0 and is refused.
            const double colour = std::nearbyint(LeadingNumber(f[0]));
            const double width = std::nearbyint(LeadingNumber(f[1]));
            const double back = std::nearbyint(LeadingNumber(f[3]));
            if (width < 1 || width > kMaxPenWidth_px) {
                out.problem = problemText(path, lineNumber, QStringLiteral("pen width %1 is not from 1 to %2")
                                                                .arg(ArgText(width), ArgText(kMaxPenWidth_px)));
                return out;
            }
            // Tested before the casts below, which need values that fit 32 bits. The pen is
            // changed only when the whole line has passed.
            if (colour < 0 || colour > kMaxColour || back < 0 || back > kMaxColour) {
                out.problem = problemText(path, lineNumber, QStringLiteral("colour out of the range 0 to %1")
                                                                .arg(kMaxColour, 0, 'f', 0));
                return out;
            }
            pen.colour = pictures::RgbOfProgramColour(static_cast<std::int32_t>(colour));
            pen.width_px = static_cast<int>(width);
            // The flag is not rounded, so 0.4 also switches the box on.
            boxed = LeadingNumber(f[2]) != 0;
            boxColour = pictures::RgbOfProgramColour(static_cast<std::int32_t>(back));
            break;
        }
        case Section::Line:
        case Section::Symbol:
        case Section::Note: {
            float x = 0, y = 0;
            // The file gives latitude first, but GeoToPicture takes the longitude first, hence
            // f[1] before f[0].
            const bool inside = GeoToPicture(geo, static_cast<float>(LeadingNumber(f[1])),
                                             static_cast<float>(LeadingNumber(f[0])), x, y);
            // Written as a negated "less than" so that a position that is not a number fails too.
            // The test comes before the rounding to int and ends the import for texts as well as
            // for lines.
            if (!(std::fabs(x) < kFarOff_px && std::fabs(y) < kFarOff_px)) {
                out.problem = problemText(path, lineNumber, QStringLiteral("the point lies too far outside the picture"));
                return out;
            }
            const QPoint p(pictures::RoundPixel(x), pictures::RoundPixel(y));
            if (section == Section::Line) {
                // Line points outside the picture are still used, so that a segment leaving the
                // picture is drawn up to its edge. Texts need their point inside.
                if (!penUp) pictures::DrawGdiLine(image, pen, penAt.x(), penAt.y(), p.x(), p.y());
                penAt = p;
                penUp = false;
            } else if (inside) {
                const QString text = f[2];
                const int w = metrics.horizontalAdvance(text), h = metrics.height();
                // Centres the text on the point: 30 wide and 12 high at (100, 50) starts at (85,
                // 44). Dividing by 2.0 keeps the half pixel of an odd size for the rounding.
                const QPoint corner(pictures::RoundPixel(p.x() - w / 2.0), pictures::RoundPixel(p.y() - h / 2.0));
                // The box is filled first, since the text would otherwise be covered.
                if (boxed) painter.fillRect(QRect(corner, QSize(w, h)), QColor(boxColour));
                painter.setPen(QColor(pen.colour));
                painter.drawText(QRect(corner, QSize(w + 1, h + 1)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                                 text);
            }
            break;
        }
        }
    }
    return out;
}

} // namespace overlays
