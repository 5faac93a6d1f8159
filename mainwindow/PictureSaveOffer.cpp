#include "mainwindow/PictureSaveOffer.h"

#include "core/PathText.h"

#include <QStringList>

namespace mainwindow {
namespace {

// A type is read from at most the last five characters of a name.
constexpr int kTypeWindow = 5;

QString typeEntry(const QString& type) {
    return network::FilterEntry(QStringLiteral("Picture File (") + type.toUpper() + QLatin1Char(')'),
                                QStringLiteral("*.") + type);
}

} // namespace

PictureSaveOffer PictureFileSaveOffer(const QString& file, const QString& windowFilename) {
    PictureSaveOffer offer;
    QString type = FileNameOf(file).right(kTypeWindow).toLower();
    const qsizetype dot = type.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        type = type.mid(dot + 1);
        offer.initialName = file.left(file.size() - (type.size() + 1));
    } else {
        type = QStringLiteral("bmp");
        offer.initialName = file;
    }

    QStringList entries;
    bool known = false;
    for (const char* t : kPictureSaveTypes) {
        if (type == QLatin1String(t)) {
            known = true;
            entries.prepend(typeEntry(type));
        } else {
            entries.append(typeEntry(QString::fromLatin1(t)));
        }
    }
    if (!known) {
        offer.initialName = windowFilename;
        entries.prepend(network::FilterEntry(QStringLiteral("Picture (") + type + QLatin1Char(')'),
                                             QStringLiteral("*.") + type));
    }
    offer.filterName = entries.takeFirst();
    offer.filterPattern = entries.join(QChar(0));
    offer.defaultExt = type;
    offer.offeredType = type;
    return offer;
}

QString ChosenPictureType(const QString& path) {
    QString type = path.right(kTypeWindow).toLower();
    qsizetype dot = type.indexOf(QLatin1Char('.'));
    if (dot < 0) return QString();
    type = type.mid(dot + 1);
    dot = type.indexOf(QLatin1Char('.'));
    if (dot >= 0) type = type.mid(dot + 1);
    return type;
}

} // namespace mainwindow
