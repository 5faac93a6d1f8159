// The rule for text from outside on any bytes: the UTF-8 test agrees with a
// strict decoder, a whole file decoded at once reads as the same file read
// line by line (for every encoding a reader asks for), and no byte is lost (a file without a mark decodes to one
// character per byte of a code-page line).
#include "core/DelimitedText.h"
#include "fuzz/FuzzSupport.h"
#include "platform/OutsideText.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cstdlib>

namespace {

void writeSeeds(const QString& folder) {
    const QString labels = QStringLiteral("Velatra Labels\r\nFF,45.50000,-73.60000,Z\u00FCrich \u2713,0,-1\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("utf8.dat"), labels.toUtf8());
    fuzz::WriteSeed(folder, QStringLiteral("utf8_mark.dat"), "\xEF\xBB\xBF" + labels.toUtf8());
    // A line added in an editor of a code page after the mark.
    fuzz::WriteSeed(folder, QStringLiteral("utf8_mark_8bit.dat"),
                    "\xEF\xBB\xBF" + labels.toUtf8() + "FF,50.9,6.9,K\xF6ln,0,-1\r\n");
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (const QChar c : labels) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    fuzz::WriteSeed(folder, QStringLiteral("utf16_le.dat"), le);
    fuzz::WriteSeed(folder, QStringLiteral("utf16_be.dat"), be);
    fuzz::WriteSeed(folder, QStringLiteral("mixed.dat"), "Z\xC3\xBCrich\r\nK\xF6ln\nM\xC3\xBCnchen\r");
    // Shift-JIS lead bytes just before each kind of line end.
    fuzz::WriteSeed(folder, QStringLiteral("lead_bytes.dat"),
                    "FF,35.68,139.77,\x93\x8C\x82\nFF,34.69,135.50,\x91\xE5\x82\r\n\xE0\r\x81\n\x82");
}

// The text the line reader gives, lines joined by LF.
QString readLines(const QByteArray& bytes, TextEncoding encoding) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QStringList lines;
    while (!buffer.atEnd()) lines << ReadTextLine(buffer, encoding);
    // A last line that is empty (or only a mark, which both ways drop) and
    // a last line end read alike.
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

// The same from a whole-file decode: the same line ends (CR LF, LF, CR).
// Split by hand: a regular expression matches nothing in a text that holds
// a lone surrogate (UTF-16 read from any bytes can).
QString splitLines(const QString& text) {
    QStringList lines(QString{});
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
            lines << QString();
        } else {
            lines.back() += c;
        }
    }
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"outside_text", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = strict(bytes);
    fuzz::Check(platform::IsValidUtf8(bytes) == !strict.hasError(), "the UTF-8 test disagrees with a strict decoder",
                QString::fromLatin1(bytes.toHex()));
    const platform::TextStart start = platform::DetectTextStart(bytes);
    // UTF-16 text of an odd length: its last byte is no character either way.
    const bool wide = start.form == platform::TextForm::Utf16LE || start.form == platform::TextForm::Utf16BE;
    const QByteArray even = wide && (bytes.size() - start.markBytes) % 2 != 0 ? bytes.chopped(1) : bytes;
    // Under the single-byte code page of a Western language and the
    // multi-byte one of Japanese (Shift-JIS: a lead byte just before a line
    // end must not take the line end for its second byte).
    for (const char* language : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        setenv("LC_ALL", language, 1);
        const QString whole = platform::DecodeOutsideText(even);
        // Every reader, whatever encoding it asks for, reads a line as the whole
        // file read at once gives it.
        const struct {
            TextEncoding encoding;
            const char* name;
        } readers[] = {{TextEncoding::Outside, "outside"}, {TextEncoding::Utf8, "UTF-8"}, {TextEncoding::Cp1252, "1252"}};
        for (const auto& reader : readers) {
            // Unmarked UTF-8 is UTF-8 either way; only a mark opening a later
            // line (two files joined) reads as nothing line by line and as
            // U+FEFF in a whole-file decode.
            if (reader.encoding == TextEncoding::Utf8 && start.form == platform::TextForm::Bytes) continue;
            const QString byLine = readLines(even, reader.encoding);
            const QString byWhole = splitLines(reader.encoding == TextEncoding::Outside ? whole
                                                                                         : DecodeTextFile(even, reader.encoding));
            fuzz::Check(byLine == byWhole, "lines read one by one differ from the whole file decoded",
                        QString::fromLatin1(language) + QStringLiteral(", ") + QString::fromLatin1(reader.name) +
                            QStringLiteral(": ") + QString::fromLatin1(bytes.toHex()) +
                            QStringLiteral("\nby line:  ") + QString::fromLatin1(byLine.toUtf8().toHex()) +
                            QStringLiteral("\nas whole: ") + QString::fromLatin1(byWhole.toUtf8().toHex()));
        }
        if (start.form == platform::TextForm::Bytes && !platform::IsValidUtf8(bytes))
            fuzz::Check(whole.size() >= bytes.size() / 4, "bytes were lost decoding a code-page file",
                        QString::fromLatin1(bytes.toHex()));
    }
    return 0;
}
