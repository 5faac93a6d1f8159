#include "pictures/SignalLayer.h"

#include "core/ArgText.h"
#include "core/Language.h"
#include "core/LevelToSUnits.h"
#include "core/NumberText.h"
#include "platform/OpenForReading.h"
#include "platform/SafeFileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <new>
#include <stdexcept>

namespace pictures {

void SignalGrid::redim(int w, int h) {
    if (w < 0 || h < 0) throw std::length_error("negative grid bound");
    const std::size_t columns = static_cast<std::size_t>(w) + 1;
    const std::size_t rows = static_cast<std::size_t>(h) + 1;
    std::vector<std::int16_t> values(columns * rows, 0);   // may throw; *this stays as it was
    m_values.swap(values);
    m_columns = static_cast<int>(columns);
    m_rows = static_cast<int>(rows);
}

void SignalLayer::dim(std::int16_t w, std::int16_t h, std::int16_t pix) {
    // The layer is off while it is rebuilt and stays off when the grid cannot
    // be made.
    header.pix = 0;
    grid = SignalGrid();
    header.w = 0;
    header.h = 0;
    try {
        grid.redim(w, h);
    } catch (const std::exception&) {
        return;
    }
    header.w = w;
    header.h = h;
    header.pix = pix;
}

void SignalLayer::copyFrom(const SignalLayerHeader& pending, const SignalGrid& source) {
    header = pending;
    grid = source;
    header.w = static_cast<std::int16_t>(grid.w());
    header.h = static_cast<std::int16_t>(grid.h());
}

namespace {
// Floor division, so that pixels left of or above the picture map to
// negative cells (and read as nothing) instead of cell 0.
int cellOf(int pixel, int pix) {
    return pixel >= 0 ? pixel / pix : -((-pixel + pix - 1) / pix);
}
} // namespace

QString SignalLayer::reading(int x, int y) const {
    if (header.pix <= 0) return {};
    const int column = cellOf(x, header.pix);
    const int row = cellOf(y, header.pix);
    if (!grid.contains(column, row)) return {};
    return FormatSignalReading(header, grid.at(column, row));
}

QString FormatSignalReading(const SignalLayerHeader& header, std::int16_t code) {
    if (code >= kNoSignalValue) return {};
    // Level relative to the receiver threshold, dB (single precision, as stored).
    const float relative_dB = header.refLevel - (static_cast<float>(code) + header.cellOffset) / 10.0f;
    const float level_dBm = relative_dB + header.threshold;
    switch (header.unit) {
    case SignalUnit::dBm:
        return FormatNumber(level_dBm, QStringLiteral("0.0")) + QStringLiteral("dBm");
    case SignalUnit::Microvolt: {
        // Microvolts across 50 ohms: 0 dBµV is -107 dBm.
        const double level_uV = std::pow(10.0, (level_dBm + 107.0) / 20.0);
        return FormatNumber(level_uV, QStringLiteral("0.00")) + MicrovoltUnit();
    }
    case SignalUnit::FieldStrength:
        return FormatNumber(relative_dB + header.fieldOffset, QStringLiteral("0.0")) +
               QStringLiteral("dB") + MicrovoltUnit() + QStringLiteral("/m");
    default:
        return FormatNumber(LevelToSUnits(level_dBm, relative_dB, header.frequency),
                            QStringLiteral("0")) +
               QStringLiteral("S-Unit");
    }
}

namespace {

template <class T>
void put(QByteArray& bytes, int offset, T value) {
    qToLittleEndian(value, bytes.data() + offset);
}

template <class T>
T get(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<T>(bytes.constData() + offset);
}

QByteArray headerBytes(const SignalLayerHeader& h) {
    QByteArray bytes(kSigHeaderBytes, '\0');
    put(bytes, 0, h.magic);
    put(bytes, 2, h.unit);
    put(bytes, 4, h.refLevel);
    put(bytes, 8, h.fieldOffset);
    put(bytes, 12, h.frequency);
    put(bytes, 16, h.threshold);
    put(bytes, 20, h.cellOffset);
    put(bytes, 24, h.w);
    put(bytes, 26, h.h);
    put(bytes, 28, h.pix);
    return bytes;
}

SignalLayerHeader parseHeader(const QByteArray& bytes) {
    SignalLayerHeader h;
    h.magic = get<std::int16_t>(bytes, 0);
    h.unit = get<std::int16_t>(bytes, 2);
    h.refLevel = get<float>(bytes, 4);
    h.fieldOffset = get<float>(bytes, 8);
    h.frequency = get<float>(bytes, 12);
    h.threshold = get<float>(bytes, 16);
    h.cellOffset = get<float>(bytes, 20);
    h.w = get<std::int16_t>(bytes, 24);
    h.h = get<std::int16_t>(bytes, 26);
    h.pix = get<std::int16_t>(bytes, 28);
    return h;
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

} // namespace

bool SaveSigFile(const QString& path, SignalLayerHeader& header, const SignalGrid& grid,
                 QString* error) {
    if (header.pix <= 0) {
        // No layer: an older file of that name would describe another picture.
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            setError(error, QStringLiteral("%1: cannot remove the old signal layer file").arg(path));
            return false;
        }
        return true;
    }
    header.magic = kSigMagic;
    SignalLayerHeader written = header;
    written.w = static_cast<std::int16_t>(grid.w());
    written.h = static_cast<std::int16_t>(grid.h());
    QByteArray bytes = headerBytes(written);
    const std::vector<std::int16_t>& values = grid.values();
    bytes.resize(kSigHeaderBytes + static_cast<qsizetype>(values.size()) * 2);
    char* out = bytes.data() + kSigHeaderBytes;
    for (std::size_t i = 0; i < values.size(); ++i) qToLittleEndian(values[i], out + 2 * i);
    return platform::WriteFileSafely(path, bytes, error);
}

SigLoadResult LoadSigFile(const QString& path, SignalLayerHeader& header, SignalGrid& grid,
                          QString* error) {
    const QFileInfo info(path);
    if (!info.exists()) return SigLoadResult::NoFile;
    QFile file;
    if (const QString refused = platform::OpenForReading(path, file); !refused.isEmpty()) {
        setError(error, QStringLiteral("%1: cannot open the signal layer file: %2")
                            .arg(path, refused));
        return SigLoadResult::Rejected;
    }
    const qint64 fileBytes = file.size();
    if (fileBytes < kSigHeaderBytes) {
        setError(error, QStringLiteral("%1: %2 bytes, shorter than the %3-byte signal layer header")
                            .arg(ArgText(path), ArgText(fileBytes), ArgText(kSigHeaderBytes)));
        return SigLoadResult::Rejected;
    }
    const QByteArray head = file.read(kSigHeaderBytes);
    if (head.size() != kSigHeaderBytes) {
        setError(error, QStringLiteral("%1: cannot read the header: %2").arg(path, file.errorString()));
        return SigLoadResult::Rejected;
    }
    const SignalLayerHeader read = parseHeader(head);
    if (read.magic != kSigMagic) {
        setError(error, QStringLiteral("%1: byte 0: expected the signal layer marker %2, found %3")
                            .arg(ArgText(path), ArgText(kSigMagic), ArgText(read.magic)));
        return SigLoadResult::Rejected;
    }
    if (read.w < 0 || read.h < 0) {
        setError(error, QStringLiteral("%1: byte 24: expected grid bounds of 0 or more, found %2 and %3")
                            .arg(ArgText(path), ArgText(read.w), ArgText(read.h)));
        return SigLoadResult::Rejected;
    }
    const qint64 cells = (qint64(read.w) + 1) * (qint64(read.h) + 1);
    const qint64 valueBytes = fileBytes - kSigHeaderBytes;
    // The grid is sized only from what the file really holds.
    if (valueBytes < 2 * cells) {
        setError(error, QStringLiteral("%1: the header gives a grid of %2 x %3 cells (%4 bytes of "
                                       "values), the file holds %5 bytes after its header")
                            .arg(ArgText(path), ArgText(qint64(read.w) + 1), ArgText(qint64(read.h) + 1),
                                 ArgText(2 * cells), ArgText(valueBytes)));
        return SigLoadResult::Rejected;
    }
    SignalGrid loaded;
    try {
        loaded.redim(read.w, read.h);
    } catch (const std::exception&) {
        setError(error, QStringLiteral("%1: not enough memory for a grid of %2 x %3 cells")
                            .arg(ArgText(path), ArgText(qint64(read.w) + 1), ArgText(qint64(read.h) + 1)));
        return SigLoadResult::Rejected;
    }
    std::vector<std::int16_t>& values = loaded.values();
    char* raw = reinterpret_cast<char*>(values.data());
    if (file.read(raw, 2 * cells) != 2 * cells) {
        setError(error, QStringLiteral("%1: cannot read the grid values: %2").arg(path, file.errorString()));
        return SigLoadResult::Rejected;
    }
    for (std::int16_t& v : values) v = qFromLittleEndian(v);
    header = read;
    grid = std::move(loaded);
    return SigLoadResult::Loaded;
}

} // namespace pictures
