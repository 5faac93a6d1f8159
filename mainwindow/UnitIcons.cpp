#include "mainwindow/UnitIcons.h"

#include "core/PathText.h"
#include "core/UserMessages.h"
#include "vltdecode/PictureDecoder.h"
#include "vltdecode/PictureHeader.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <numbers>

namespace mainwindow {

namespace {

// The built-in set: eleven marker shapes in eight colours, plus a plain dot.
enum class Shape { Dot, Square, Triangle, Diamond, Star, House, Mast, Car, Cross, Flag, Ring };

void drawShape(QPainter& p, Shape shape, const QColor& fill) {
    const QColor ink(30, 30, 30);
    p.setPen(QPen(ink, 1.0));
    p.setBrush(fill);
    switch (shape) {
    case Shape::Dot: p.drawEllipse(QPointF(8, 8), 5.5, 5.5); break;
    case Shape::Square: p.drawRect(QRectF(2.5, 2.5, 11, 11)); break;
    case Shape::Triangle:
        p.drawPolygon(QPolygonF() << QPointF(8, 1.5) << QPointF(14.5, 14) << QPointF(1.5, 14));
        break;
    case Shape::Diamond:
        p.drawPolygon(QPolygonF() << QPointF(8, 1) << QPointF(15, 8) << QPointF(8, 15) << QPointF(1, 8));
        break;
    case Shape::Star: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            const double r = (i % 2) ? 3.0 : 7.0;
            const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
        }
        p.drawPolygon(star);
        break;
    }
    case Shape::House:
        p.drawPolygon(QPolygonF() << QPointF(8, 1.5) << QPointF(15, 8) << QPointF(13, 8) << QPointF(13, 14.5)
                                  << QPointF(3, 14.5) << QPointF(3, 8) << QPointF(1, 8));
        break;
    case Shape::Mast:
        p.drawPolygon(QPolygonF() << QPointF(8, 1.5) << QPointF(12, 14.5) << QPointF(4, 14.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 9), 1.5, 1.5);
        break;
    case Shape::Car:
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 5), 1.5, 1.5);
        p.drawRect(QRectF(4.5, 3.5, 7, 3));
        p.setBrush(ink);
        p.drawEllipse(QPointF(4.5, 12), 1.8, 1.8);
        p.drawEllipse(QPointF(11.5, 12), 1.8, 1.8);
        break;
    case Shape::Cross:
        p.drawPolygon(QPolygonF() << QPointF(6, 1.5) << QPointF(10, 1.5) << QPointF(10, 6) << QPointF(14.5, 6)
                                  << QPointF(14.5, 10) << QPointF(10, 10) << QPointF(10, 14.5) << QPointF(6, 14.5)
                                  << QPointF(6, 10) << QPointF(1.5, 10) << QPointF(1.5, 6) << QPointF(6, 6));
        break;
    case Shape::Flag:
        p.drawLine(QPointF(3.5, 1.5), QPointF(3.5, 15));
        p.drawPolygon(QPolygonF() << QPointF(3.5, 1.5) << QPointF(14, 4.5) << QPointF(3.5, 8.5));
        break;
    case Shape::Ring:
        p.setPen(QPen(fill.darker(130), 3.0));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 5, 5);
        break;
    }
}

std::vector<QImage> builtInIcons() {
    static const std::array<Shape, 11> shapes = {Shape::Dot,  Shape::Square, Shape::Triangle, Shape::Diamond,
                                                 Shape::Star, Shape::House,  Shape::Mast,     Shape::Car,
                                                 Shape::Cross, Shape::Flag,  Shape::Ring};
    static const std::array<QColor, 8> colours = {QColor(220, 40, 40),  QColor(40, 150, 60),  QColor(40, 100, 210),
                                                  QColor(245, 200, 40), QColor(240, 130, 30), QColor(150, 60, 190),
                                                  QColor(30, 190, 200), QColor(250, 250, 250)};
    std::vector<QImage> icons;
    for (const QColor& colour : colours) {
        for (Shape shape : shapes) {
            QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            drawShape(p, shape, colour);
            icons.push_back(image);
        }
    }
    QImage dot(16, 16, QImage::Format_ARGB32_Premultiplied);   // slot 88: a small black dot
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(8, 8), 3, 3);
    p.end();
    icons.push_back(dot);
    return icons;
}

} // namespace

std::vector<QImage>& UnitIcons() {
    static std::vector<QImage> icons = builtInIcons();
    return icons;
}

bool IsUsableUnitIconSize(const QSize& size) {
    return size.width() >= kMinUnitIcon_px && size.width() <= kMaxUnitIcon_px &&
           size.height() >= kMinUnitIcon_px && size.height() <= kMaxUnitIcon_px;
}

int LoadUnitIconFolder(const QString& folder) {
    std::vector<QImage>& icons = UnitIcons();
    icons.resize(kBuiltInUnitIcons);
    QStringList files;
    if (ListFilesSorted(folder, QStringLiteral("*.ico"), files, true) == 0) return 0;
    int kept = 0;
    QStringList refused;
    QStringList undecoded;
    QString noDecoder;
    for (const QString& file : files) {
        if (static_cast<int>(icons.size()) > kLastUnitIconSlot) break;
        // An icon's header may announce any size; one past the picture
        // limit is passed over before the loader allocates it, and named.
        // A file that is no picture at all is passed over silently, as before.
        const pictures::FileStamp before = pictures::StampOf(file);
        pictures::PictureHeader header;
        if (const QString why = pictures::PictureFileRefusal(file, &header); !why.isEmpty()) {
            if (!header.type.isEmpty()) refused << why;
            continue;
        }
        // Decoded apart from the program; a file that is no picture gives none.
        pictures::decoding::Request request;
        request.road = pictures::decoding::Road::Icon;
        request.name = file;
        request.payload = QFile::encodeName(file);
        QImage image;
        pictures::DecodeWatch watch;
        if (!pictures::DecodePicture(request, &header, image, nullptr, &before)) {
            // No decoder is no fault of the icon's: named, with the reason once.
            if (watch.end() == pictures::DecodeEnd::NoDecoder) {
                if (noDecoder.isEmpty()) noDecoder = watch.reason();
                undecoded << file;
            }
            continue;
        }
        if (image.isNull() || !IsUsableUnitIconSize(image.size())) continue;
        icons.push_back(image);
        ++kept;
    }
    // Once for the folder, when it is loaded (at start-up), not on each
    // drawing of the units that would have carried them.
    if (!undecoded.isEmpty())
        refused << QStringLiteral("%1 (%2)").arg(undecoded.join(QStringLiteral(", ")), noDecoder);
    if (!refused.isEmpty())
        ShowMessage(QStringLiteral("Unit icons not loaded:\n") + refused.join(QLatin1Char('\n')), MsgStyle::Exclamation);
    return kept;
}

} // namespace mainwindow
