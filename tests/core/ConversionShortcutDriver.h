#pragma once
// Drives the Shift + mouse-release shortcut of a dialog's numeric box: sends
// the press and release to the box, answers the conversion tool if one opens
// (10 in its imperial box, "-->", OK) and reports what happened, so a
// dialog's test can check each of its boxes against the kind it should use.
#include "core/frmConversion.h"
#include "core/UnitConversion.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace testsupport {

// What one release on a box brought about.
struct ConversionOpening {
    bool opened = false;
    QString caption;     // the tool's frame title: the name of its kind
    QString start;       // the metric box when the tool opened (the box's value)
    QString converted;   // the metric box when OK was pressed
};

inline ConversionOpening ReleaseMouseOnBox(QLineEdit* box, Qt::KeyboardModifiers modifiers = Qt::ShiftModifier) {
    ConversionOpening result;
    auto watch = std::make_unique<QTimer>();
    watch->setInterval(5);
    QTimer* const timer = watch.get();
    QObject::connect(timer, &QTimer::timeout, [timer, &result] {
        auto* tool = qobject_cast<frmConversion*>(QApplication::activeModalWidget());
        if (!tool) return;
        timer->stop();
        result.opened = true;
        result.caption = tool->Frame1->title();
        result.start = tool->Text2->text();
        tool->Text1->setText(QStringLiteral("10"));
        tool->Command1->click();
        result.converted = tool->Text2->text();
        tool->Command4->click();
    });
    watch->start();

    const QPointF at(3, 3);
    QMouseEvent press(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(box, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        modifiers);
    QCoreApplication::sendEvent(box, &release);

    // The shortcut opens the tool through a queued call; a call queued after
    // it runs once the tool, if any, has been answered and closed.
    bool handled = false;
    QTimer::singleShot(0, [&handled] { handled = true; });
    const QDeadlineTimer stuck(30000);
    while (!handled && !stuck.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(handled) << "the release was never handled";
    return result;
}

// Shift + release on the box opens the tool for it with this kind, starting
// from the box's value, and OK puts the converted value into the box.
inline void ExpectConversionShortcut(QLineEdit* box, int kind) {
    const QString before = box->text();
    ConversionKind() = std::int16_t((kind + 1) % units::kConversionKindCount);   // the release must set it
    const ConversionOpening o = ReleaseMouseOnBox(box);
    ASSERT_TRUE(o.opened);
    const units::ConversionKindInfo info = units::ConversionKindOf(kind);
    EXPECT_EQ(o.caption, info.caption);
    EXPECT_EQ(ConversionKind(), kind);
    EXPECT_EQ(o.start, before);
    EXPECT_EQ(o.converted, units::FormatConverted(10 * info.factor));
    EXPECT_EQ(box->text(), o.converted);
}

// A release without Shift alone (none, or with Ctrl too) opens nothing and
// leaves the box as it was.
inline void ExpectNoConversionTool(QLineEdit* box) {
    const QString before = box->text();
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier),
                                            Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)}) {
        EXPECT_FALSE(ReleaseMouseOnBox(box, modifiers).opened) << "modifiers " << int(modifiers);
    }
    EXPECT_EQ(box->text(), before);
}

} // namespace testsupport
