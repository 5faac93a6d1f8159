#pragma once
// A name of at most N characters, padded with blanks: the form in which unit,
// system and net names are kept. The name keeps every character it is given;
// its bytes are the code page 1252 ones the network file stores, where a
// character the code page lacks becomes "?" (the ".net" writer names such
// names before it writes them; a text set keeps them as UTF-8).
#include "platform/Cp1252.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>

namespace network {

template <std::size_t N>
class FixedText {
public:
    static constexpr std::size_t kLength = N;

    FixedText() : text_(int(N), QLatin1Char(' ')) {}
    explicit FixedText(const QString& text) { set(text); }

    // Text longer than N characters is cut (never inside a character that
    // takes two UTF-16 units), shorter text is padded with blanks.
    void set(const QString& text) {
        QString cut = text.left(qsizetype(N));
        if (!cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
        text_ = cut + QString(qsizetype(N) - cut.size(), QLatin1Char(' '));
    }

    // Raw code page bytes (from a file): at most N are taken, the rest is blank.
    void setBytes(const char* data, std::size_t size) {
        set(platform::fromCp1252(QByteArray(data, qsizetype(std::min(size, N)))));
    }

    // All N characters, padding included.
    QString text() const { return text_; }
    // Without leading and trailing blanks, as names are shown.
    QString trimmed() const { return text_.trimmed(); }
    // True while the name is still the very text `kept` was taken from (a
    // copy of text()): a copy keeps that text alive and unchanged, so a name
    // set since, even to the same characters, no longer shares it. Lets an
    // index over many names find the few that changed without comparing.
    bool stillShares(const QString& kept) const { return text_.constData() == kept.constData(); }
    // True when the code page holds every character of the name.
    bool fitsCodePage() const { return platform::isCp1252(text_); }

    // The N code page bytes the network file stores.
    std::array<char, N> bytes() const {
        std::array<char, N> out;
        out.fill(' ');
        const QByteArray encoded = platform::toCp1252(text_);
        std::copy_n(encoded.constData(), std::min(std::size_t(encoded.size()), N), out.begin());
        return out;
    }

    bool operator==(const FixedText&) const = default;

private:
    QString text_;
};

} // namespace network
