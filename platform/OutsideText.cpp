#include "platform/OutsideText.h"

#include "platform/Cp1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};

bool startsWith(QByteArrayView bytes, std::initializer_list<unsigned char> mark) {
    if (bytes.size() < qsizetype(mark.size())) return false;
    qsizetype i = 0;
    for (const unsigned char b : mark)
        if (static_cast<unsigned char>(bytes[i++]) != b) return false;
    return true;
}

// Windows ANSI code pages by language (ISO 639-1), from the code pages the
// system assigns to each locale. Languages not listed use 1252.
struct LanguageCodePage {
    const char* language;
    int codePage;
};
constexpr std::array<LanguageCodePage, 33> kAnsiCodePages = {{
    {"ru", 1251}, {"uk", 1251}, {"be", 1251}, {"bg", 1251}, {"sr", 1251}, {"mk", 1251},
    {"kk", 1251}, {"ky", 1251}, {"mn", 1251}, {"tt", 1251},
    {"pl", 1250}, {"cs", 1250}, {"sk", 1250}, {"hu", 1250}, {"ro", 1250}, {"hr", 1250},
    {"sl", 1250}, {"bs", 1250}, {"sq", 1250},
    {"el", 1253}, {"tr", 1254}, {"az", 1254}, {"he", 1255}, {"ar", 1256}, {"fa", 1256},
    {"ur", 1256}, {"lt", 1257}, {"lv", 1257}, {"et", 1257}, {"vi", 1258}, {"th", 874},
    {"ja", 932}, {"ko", 949},
}};

} // namespace

TextStart DetectTextStart(QByteArrayView head) {
    if (startsWith(head, {kUtf8Mark[0], kUtf8Mark[1], kUtf8Mark[2]})) return {TextForm::Utf8Marked, 3};
    if (startsWith(head, {0xFF, 0xFE})) return {TextForm::Utf16LE, 2};
    if (startsWith(head, {0xFE, 0xFF})) return {TextForm::Utf16BE, 2};
    return {};
}

namespace {

// The platform's converters know Windows code pages as "windows-NNNN" (the
// single-byte ones and most others) or "cpNNN". Code page 936 is read as
// GB18030, which holds it whole and also the four-byte characters files
// written under simplified Chinese settings carry.
std::vector<QByteArray> converterNames(int codePage) {
    const QByteArray number = QByteArray::number(codePage);
    std::vector<QByteArray> names;
    if (codePage == 936) names.push_back("GB18030");
    names.push_back("windows-" + number);
    names.push_back("cp" + number);
    return names;
}

int resolved(int codePage) { return codePage == kUserCodePage ? RegionalAnsiCodePage() : codePage; }

// One converter a thread, kept for the code page last asked: a file's lines
// all ask the same one, and opening a converter costs far more than a line.
template <typename Converter>
Converter* keptConverter(int codePage) {
    struct Kept {
        int codePage = 0;
        std::optional<Converter> converter;
    };
    thread_local Kept kept;
    if (kept.codePage != codePage) {
        kept.converter.reset();
        kept.codePage = codePage;
        for (const QByteArray& name : converterNames(codePage)) {
            Converter c(name.constData(), Converter::Flag::Stateless);
            if (c.isValid()) {
                kept.converter.emplace(std::move(c));
                break;
            }
        }
    }
    if (!kept.converter) return nullptr;
    kept.converter->resetState();
    return &*kept.converter;
}

} // namespace

QString DecodeCodePage(QByteArrayView bytes, int codePage) {
    if (bytes.isEmpty()) return QString();
    codePage = resolved(codePage);
    if (codePage != kOutsideCodePage && codePage != 0)
        if (QStringDecoder* decoder = keptConverter<QStringDecoder>(codePage)) return decoder->decode(bytes);
    return fromCp1252(bytes.toByteArray());
}

QByteArray EncodeCodePage(QStringView text, int codePage) {
    if (text.isEmpty()) return QByteArray();
    codePage = resolved(codePage);
    if (codePage != kOutsideCodePage && codePage != 0)
        if (QStringEncoder* encoder = keptConverter<QStringEncoder>(codePage)) return encoder->encode(text);
    return toCp1252(text.toString());
}

bool IsConvertibleCodePage(int codePage) {
    if (codePage == kOutsideCodePage) return true;
    if (codePage <= 0 || codePage == 65001 || codePage == 65000 || codePage == 1200 || codePage == 1201 ||
        codePage == 12000 || codePage == 12001)
        return false;
    return keptConverter<QStringDecoder>(codePage) != nullptr;
}

bool IsValidUtf8(QByteArrayView bytes) {
    // Checked by hand rather than by a converter: the common case is ASCII,
    // and this rejects what a strict decoder rejects (overlong forms,
    // surrogates, code points beyond U+10FFFF, cut sequences).
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned char lo = 0x80, hi = 0xBF;   // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            if (b == 0xE0) lo = 0xA0;         // no overlong three-byte forms
            if (b == 0xED) hi = 0x9F;         // no UTF-16 surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            if (b == 0xF0) lo = 0x90;         // no overlong four-byte forms
            if (b == 0xF4) hi = 0x8F;         // nothing beyond U+10FFFF
        } else {
            return false;
        }
        if (n - i - 1 < more) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (int k = 2; k <= more; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

QString DecodeOutsideLine(QByteArrayView bytes, int codePage) {
    if (IsValidUtf8(bytes)) return QString::fromUtf8(bytes);
    return DecodeCodePage(bytes, codePage);
}

QString DecodeUtf16(QByteArrayView bytes, bool bigEndian) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype units = bytes.size() / 2;
    auto unitAt = [&](qsizetype k) {
        const qsizetype i = 2 * k;
        return bigEndian ? char16_t(p[i] << 8 | p[i + 1]) : char16_t(p[i + 1] << 8 | p[i]);
    };
    QString out(units, Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype k = 0; k < units; ++k) {
        const char16_t unit = unitAt(k);
        if (QChar::isHighSurrogate(unit) && k + 1 < units && QChar::isLowSurrogate(unitAt(k + 1))) {
            *o++ = QChar(unit);
            *o++ = QChar(unitAt(++k));
        } else if (QChar::isSurrogate(unit)) {
            *o++ = QChar(QChar::ReplacementCharacter);
        } else {
            *o++ = QChar(unit);
        }
    }
    return out;
}

QString DecodeOutsideText(QByteArrayView bytes, int codePage) {
    const TextStart start = DetectTextStart(bytes);
    const QByteArrayView body = bytes.sliced(start.markBytes);
    switch (start.form) {
    case TextForm::Utf16LE: return DecodeUtf16(body, false);
    case TextForm::Utf16BE: return DecodeUtf16(body, true);
    case TextForm::Utf8Marked:
    case TextForm::Bytes: break;
    }
    // Line by line, a line ending at CR or LF as the line readers end it, so
    // that the whole file decoded reads as its lines read one by one.
    // A lone CR (one not followed by LF in the file) is given as LF: a line
    // that opens with a byte-order mark loses it, and its own LF must not
    // then join the CR before into one CR LF where the line readers see an
    // empty line.
    codePage = resolved(codePage);
    QString out;
    out.reserve(body.size());
    bool pendingCr = false;
    qsizetype from = 0;
    while (from < body.size()) {
        qsizetype end = from;
        while (end < body.size() && body[end] != '\n' && body[end] != '\r') ++end;
        end = std::min(end + 1, body.size());
        QByteArrayView line = body.sliced(from, end - from);
        if (pendingCr) out += line.startsWith('\n') ? u'\r' : u'\n';
        pendingCr = line.endsWith('\r');
        if (pendingCr) line.chop(1);
        // The line is decoded without its LF, as the line readers decode
        // it: a lead byte of a multi-byte code page just before the end
        // must not take the LF as its second byte and join two lines.
        const bool lf = line.endsWith('\n');
        if (lf) line.chop(1);
        out += DecodeOutsideLine(line, codePage);
        if (lf) out += u'\n';
        from = end;
    }
    if (pendingCr) out += u'\r';
    return out;
}

int AnsiCodePageOfLocale(const QString& localeName) {
    const QString language = localeName.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('.'), 0, 0)
                                 .section(QLatin1Char('@'), 0, 0).toLower();
    // Serbian written in Latin letters uses the Central European page.
    if (language == QLatin1String("sr") && localeName.contains(QLatin1String("latin"), Qt::CaseInsensitive))
        return 1250;
    if (language == QLatin1String("zh")) {
        const bool traditional = localeName.contains(QLatin1String("_TW")) || localeName.contains(QLatin1String("_HK"));
        return traditional ? 950 : 936;
    }
    for (const LanguageCodePage& entry : kAnsiCodePages)
        if (language == QLatin1String(entry.language)) return entry.codePage;
    return kOutsideCodePage;
}

int RegionalAnsiCodePage() {
    // The order the C library gives these when it chooses the character type.
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        value = std::getenv(name);
        if (value && *value) break;
        value = nullptr;
    }
    if (!value) return kOutsideCodePage;
    // Asked for every line of a file of millions: the answer is kept for
    // the setting it was worked out from.
    thread_local std::string keptSetting;
    thread_local int keptCodePage = 0;
    if (keptCodePage == 0 || keptSetting != value) {
        keptSetting = value;
        keptCodePage = AnsiCodePageOfLocale(QString::fromLocal8Bit(value));
    }
    return keptCodePage;
}

QByteArray TextFileForPeople(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(kUtf8Mark), sizeof kUtf8Mark) + text.toUtf8();
}

} // namespace platform
