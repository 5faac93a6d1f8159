#include "core/CodePage.h"

#include "core/CodePageSource.h"
#include "platform/Cp1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

int effective(int codePage) { return codePage == 0 ? kSystemCodePage : codePage; }

constexpr int kUtf8CodePage = 65001;

// The platform converter's name for a Windows code page number: ICU knows
// them as "windows-NNNN" (single byte) or "cpNNN".
QByteArray converterName(int codePage) {
    const QByteArray number = QByteArray::number(codePage);
    if (QStringDecoder(QByteArray("windows-" + number)).isValid()) return "windows-" + number;
    return "cp" + number;
}

bool usesOwnTable(int codePage) {
    if (codePage == kSystemCodePage) return true;
    return !QStringDecoder(converterName(codePage)).isValid();
}

int (*currentCodePageSource)() = nullptr;

int currentCodePage() { return currentCodePageSource ? currentCodePageSource() : 0; }

} // namespace

void SetCurrentCodePageSource(int (*source)()) { currentCodePageSource = source; }

int SystemCodePage() { return kSystemCodePage; }

QString CodePageToWide(const QByteArray& bytes, int codePage) {
    if (bytes.isEmpty()) return QString();
    codePage = effective(codePage);
    if (codePage == kUtf8CodePage) return QString::fromUtf8(bytes);
    if (usesOwnTable(codePage)) return platform::fromCp1252(bytes);
    QStringDecoder decoder(converterName(codePage));
    return decoder.decode(bytes);
}

QByteArray WideToCodePage(const QString& text, int codePage) {
    if (text.isEmpty()) return QByteArray();
    codePage = effective(codePage);
    if (codePage == kUtf8CodePage) return text.toUtf8();
    if (usesOwnTable(codePage)) return platform::toCp1252(text);
    // The platform encoder substitutes its own marker; the program's default
    // character is "?", so encode character by character where it fails.
    QByteArray out;
    QStringEncoder encoder(converterName(codePage), QStringConverter::Flag::Stateless);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QStringView piece = QStringView(text).mid(i, len);
        QByteArray bytes = encoder.encode(piece);
        const bool lost = encoder.hasError() || CodePageToWide(bytes, codePage) != piece;
        if (lost) {
            encoder.resetState();
            bytes = "?";
        }
        out += bytes;
        i += len - 1;
    }
    return out;
}

QString CodePageToWide(const QByteArray& bytes) {
    return CodePageToWide(bytes, currentCodePage());
}

QByteArray WideToCodePage(const QString& text) {
    return WideToCodePage(text, currentCodePage());
}

QString FitToCodePage(const QString& text) { return CodePageToWide(WideToCodePage(text)); }

QString ToApiWide(const QByteArray& bytes) { return CodePageToWide(bytes); }

QString FromApiWide(const QString& buffer) {
    const qsizetype nul = buffer.indexOf(QChar(0));
    return FitToCodePage(nul < 0 ? buffer : buffer.left(nul));
}

QByteArray AnsiToUtf8(const QString& text) { return text.toUtf8(); }

QByteArray AnsiToUtf8(const QByteArray& codePageBytes) {
    return CodePageToWide(codePageBytes).toUtf8();
}

QString Utf8ToAnsi(const QByteArray& utf8) { return FitToCodePage(QString::fromUtf8(utf8)); }
