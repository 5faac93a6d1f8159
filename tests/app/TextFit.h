#pragma once
// Whether the texts a window shows fit their controls: each visible label,
// button, check box, option, line edit, combo box and group box title is
// measured with its own font against the rectangle its style draws the text
// in; every control must lie whole inside the widgets that hold it, and no
// measured neighbour may lie over it.
// A label that elides and carries its whole text in its tool-tip is let be,
// and so is a list box that shows a long name shortened ("elidesText") with
// the whole name in its tool-tip. A label or check box caption must stand
// out from what lies behind it.
#include "core/CaptionWidth.h"
#include "core/ReadableText.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace textfit {

struct Cut {
    QString control;   // objectName, or the class when it has none
    QString text;
    QString why;
};

// The text as drawn: "&&" shows "&", a single "&" marks the access key.
inline QString WithoutAccessKeys(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

inline QString ControlName(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

inline QString Measure(int needed, int available, const char* what) {
    return QStringLiteral("needs %1 px %2, has %3").arg(needed).arg(QLatin1String(what)).arg(available);
}

// Width and height of `text` on one or more lines at `fm`.
inline QSize TextSize(const QFontMetrics& fm, const QString& text) {
    return fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text).size();
}

inline void CheckTextIn(std::vector<Cut>& cuts, const QWidget* w, const QString& shown, const QRect& area,
                        int extraWidth = 0) {
    const QFontMetrics fm = w->fontMetrics();
    const QSize needed = TextSize(fm, shown) + QSize(extraWidth, 0);
    if (needed.width() > area.width())
        cuts.push_back({ControlName(w), shown, Measure(needed.width(), area.width(), "wide")});
    else if (needed.height() > area.height())
        cuts.push_back({ControlName(w), shown, Measure(needed.height(), area.height(), "high")});
}

inline void CheckLabel(std::vector<Cut>& cuts, const QLabel* label) {
    const QString text = label->text();
    if (text.isEmpty()) return;
    // Elided ("...") with the whole text in the tool-tip: the reader gets it there.
    if (!label->toolTip().isEmpty() && text.contains(QChar(0x2026))) return;
    QRect area = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    QString shown = text;
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setHtml(text);
        if (label->wordWrap()) doc.setTextWidth(area.width());
        doc.setDocumentMargin(0);
        const QSize needed = doc.size().toSize();
        if (needed.width() > area.width() + 1 || needed.height() > area.height() + 1)
            cuts.push_back({ControlName(label), doc.toPlainText(),
                            QStringLiteral("needs %1 x %2 px, has %3 x %4")
                                .arg(needed.width()).arg(needed.height()).arg(area.width()).arg(area.height())});
        return;
    }
    if (label->buddy()) shown = WithoutAccessKeys(text);
    const QFontMetrics fm = label->fontMetrics();
    if (label->wordWrap()) {
        const QRect needed = fm.boundingRect(QRect(0, 0, area.width(), 100000), Qt::TextWordWrap | Qt::AlignLeft, shown);
        if (needed.width() > area.width())
            cuts.push_back({ControlName(label), shown, Measure(needed.width(), area.width(), "wide (a word longer than the line)")});
        else if (needed.height() > area.height())
            cuts.push_back({ControlName(label), shown, Measure(needed.height(), area.height(), "high when wrapped")});
        return;
    }
    CheckTextIn(cuts, label, shown, area);
}

// Text of a label, an indicator button or a box that can hardly be told
// from what it is drawn on (a caption in the chosen plot colour, dark blue
// on a dark palette's grey, white on a light state colour), measured as
// screen reading guidelines measure it, against the mark they ask of
// normal text. A disabled caption is grey on purpose.
//
// The walks under the light palette hold texts to the lower mark of 2.5 to
// 1 they were first checked against; the walk under the dark palette (a
// build with VLT_TEST_DARK_PALETTE) holds them to the full mark.
inline double ContrastMark() {
#if defined(VLT_TEST_DARK_PALETTE) && VLT_TEST_DARK_PALETTE
    return kReadableContrast;
#else
    constexpr double kLightWalkMark = 2.5;
    return kLightWalkMark;
#endif
}

inline void CheckContrast(std::vector<Cut>& cuts, const QWidget* w, const QString& shown) {
    if (shown.trimmed().isEmpty() || !w->isEnabled()) return;
    const QColor text = TextColourOf(w), back = BackgroundBehind(w);
    const double ratio = ContrastRatio(text, back);
    if (ratio < ContrastMark())
        cuts.push_back({ControlName(w), shown,
                        QStringLiteral("is drawn in %1 on %2: contrast %3 to 1")
                            .arg(text.name(), back.name())
                            .arg(ratio, 0, 'f', 1)});
}

inline int IconWidth(const QAbstractButton* b) { return b->icon().isNull() ? 0 : b->iconSize().width() + 4; }

inline void CheckPushButton(std::vector<Cut>& cuts, const QPushButton* b) {
    const QString shown = WithoutAccessKeys(b->text());
    if (shown.isEmpty()) return;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.features = b->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
    const QRect area = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    CheckTextIn(cuts, b, shown, area, IconWidth(b));
}

inline void CheckIndicatorButton(std::vector<Cut>& cuts, const QAbstractButton* b, QStyle::SubElement contents) {
    const QString shown = WithoutAccessKeys(b->text());
    if (shown.isEmpty()) return;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    const QRect area = b->style()->subElementRect(contents, &opt, b);
    CheckTextIn(cuts, b, shown, area, IconWidth(b));
}

inline void CheckLineEdit(std::vector<Cut>& cuts, const QLineEdit* e) {
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    const QMargins text = e->textMargins();
    // The line edit keeps 2 px left and right and 1 px above and below its
    // contents rectangle free of text.
    const QRect area = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e)
                           .adjusted(text.left() + 2, text.top() + 1, -text.right() - 2, -text.bottom() - 1);
    const QString shown = e->displayText();
    const QFontMetrics fm = e->fontMetrics();
    if (fm.height() > area.height()) {
        cuts.push_back({ControlName(e), shown, Measure(fm.height(), area.height(), "high")});
        return;
    }
    if (!shown.isEmpty() && fm.horizontalAdvance(shown) > area.width())
        cuts.push_back({ControlName(e), shown, Measure(fm.horizontalAdvance(shown), area.width(), "wide")});
}

inline void CheckComboBox(std::vector<Cut>& cuts, const QComboBox* c) {
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    opt.currentText = c->currentText();
    const QRect area = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    const QString shown = c->currentText();
    const QFontMetrics fm = c->fontMetrics();
    const int icon = c->itemIcon(c->currentIndex()).isNull() ? 0 : c->iconSize().width() + 4;
    // A box that shows a long name shortened, the whole name in its tool-tip.
    const bool elides = c->property("elidesText").toBool() && !c->isEditable() && c->toolTip() == shown;
    if (fm.height() > area.height())
        cuts.push_back({ControlName(c), shown, Measure(fm.height(), area.height(), "high")});
    else if (!elides && !shown.isEmpty() && fm.horizontalAdvance(shown) + icon > area.width())
        cuts.push_back({ControlName(c), shown, Measure(fm.horizontalAdvance(shown) + icon, area.width(), "wide")});
}

inline void CheckGroupBoxTitle(std::vector<Cut>& cuts, const QGroupBox* g) {
    const QString shown = WithoutAccessKeys(g->title());
    if (shown.isEmpty()) return;
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.subControls = QStyle::SC_GroupBoxLabel | (g->isCheckable() ? QStyle::SC_GroupBoxCheckBox : QStyle::SC_None);
    opt.lineWidth = 1;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    if (label.right() > g->rect().right() || label.left() < 0)
        cuts.push_back({ControlName(g), shown, Measure(label.right() + 1, g->width(), "wide for its title")});
}

// The part of `w` that its holders up to `window` cut off, as the name of
// the first holder that cuts it; "" when it lies whole inside them. A holder
// that scrolls its contents cuts nothing.
inline QString CutByHolder(const QWidget* w, const QWidget* window) {
    QRect r = w->rect();
    const QWidget* child = w;
    for (const QWidget* holder = w->parentWidget(); holder; holder = holder->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(holder)) return QString();
        // What lies in a scroll area's viewport is reached by scrolling.
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(holder->parentWidget());
            area && area->viewport() == holder)
            return QString();
        r.translate(child->pos());
        if (!holder->rect().contains(r)) return ControlName(holder);
        if (holder == window) break;
        child = holder;
    }
    return QString();
}

inline bool IsMeasured(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QGroupBox*>(w);
}

// Every cut text of the window's visible controls (those of windows it
// owns are left to their own row).
inline std::vector<Cut> CutTexts(QWidget* window) {
    std::vector<Cut> cuts;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != window->window()) continue;
        if (window->isWindow() == false && !window->isAncestorOf(w)) continue;
        const QWidget* holder = w->parentWidget();
        // The line edit of a combo or spin box is measured with its box.
        if (qobject_cast<const QComboBox*>(holder) || qobject_cast<const QAbstractSpinBox*>(holder)) continue;
        bool control = true;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            CheckLabel(cuts, label);
            if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text()))
                CheckContrast(cuts, label, label->text());
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            CheckIndicatorButton(cuts, box, QStyle::SE_CheckBoxContents);
            CheckContrast(cuts, box, box->text());
        } else if (auto* push = qobject_cast<QPushButton*>(w)) CheckPushButton(cuts, push);
        else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            CheckIndicatorButton(cuts, radio, QStyle::SE_RadioButtonContents);
            CheckContrast(cuts, radio, radio->text());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            CheckLineEdit(cuts, edit);
            CheckContrast(cuts, edit, edit->displayText());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            CheckComboBox(cuts, combo);
            if (combo->isEditable()) CheckContrast(cuts, combo, combo->currentText());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            CheckGroupBoxTitle(cuts, group);
            CheckContrast(cuts, group, group->title());
        } else control = false;
        if (!control) continue;
        // A measured neighbour lying over it hides part of its text.
        if (holder)
            for (QWidget* other : holder->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (other == w || !other->isVisible() || !IsMeasured(other)) continue;
                if (other->geometry().intersects(w->geometry()) && std::less<const QWidget*>()(w, other))
                    cuts.push_back({ControlName(w), ControlName(other), QStringLiteral("overlaps its neighbour")});
            }
        const QString holderName = CutByHolder(w, window);
        if (!holderName.isEmpty())
            cuts.push_back({ControlName(w), QStringLiteral("(%1)").arg(QString::fromLatin1(w->metaObject()->className())),
                            QStringLiteral("lies partly outside %1").arg(holderName)});
    }
    return cuts;
}

// The window saved as NAME.png in VLT_SCREENSHOT_DIR, when that is set.
// How the window fails to fit a screen of `screen` size: larger than the
// screen, partly off it (a top-level window, frame included), or a dialog
// narrower than its caption where the screen would let it be wider. Empty
// when it fits.
inline QStringList ScreenFitFailures(const QWidget* window, QSize screen) {
    QStringList failures;
    const QSize size = window->isWindow() ? window->frameGeometry().size() : window->size();
    if (size.width() > screen.width()) failures << QStringLiteral("is %1 px wide").arg(size.width());
    if (size.height() > screen.height()) failures << QStringLiteral("is %1 px high").arg(size.height());
    if (!window->isWindow()) return failures;
    const QRect frame = window->frameGeometry();
    if (!window->screen()->geometry().contains(frame))
        failures << QStringLiteral("lies at %1, %2 (%3 x %4), partly off the screen")
                        .arg(frame.x())
                        .arg(frame.y())
                        .arg(size.width())
                        .arg(size.height());
    if (qobject_cast<const QDialog*>(window) && size.width() < std::min(CaptionWidthNeeded(window), screen.width()))
        failures << QStringLiteral("cuts its caption \"%1\"").arg(window->windowTitle());
    return failures;
}

// A control inside a scrolling area (reached by scrolling it).
inline bool InsideScrollingArea(const QWidget* w, const QWidget* window) {
    for (const QWidget* h = w->parentWidget(); h && h != window; h = h->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(h)) return true;
    return false;
}

// How the window's controls fail to lie on a screen of `screen` size:
// a control outside any scrolling area lying partly off the screen (a
// button below its edge, a picture cut with its labels), or a button that
// ends the window (`ends_window` says which) lying in a scrolling area,
// where it is out of sight until scrolled to. Empty when all lie on it.
inline QStringList ControlsOffScreen(const QWidget* window, QSize screen,
                                     const std::function<bool(const QAbstractButton*)>& ends_window) {
    QStringList failures;
    if (!window->isWindow()) return failures;
    const QRect area(window->screen()->geometry().topLeft(), screen);
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != window) continue;
        const bool scrolled = InsideScrollingArea(w, window);
        const auto* button = qobject_cast<const QAbstractButton*>(w);
        if (scrolled) {
            if (button && ends_window(button))
                failures << QStringLiteral("has its button %1 \"%2\" in a scrolling area")
                                .arg(ControlName(w), WithoutAccessKeys(button->text()));
            continue;
        }
        const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
        if (!area.contains(global))
            failures << QStringLiteral("has %1 at %2, %3 (%4 x %5), partly off the screen")
                            .arg(ControlName(w))
                            .arg(global.x())
                            .arg(global.y())
                            .arg(global.width())
                            .arg(global.height());
    }
    return failures;
}

inline void SaveScreenshot(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("VLT_SCREENSHOT_DIR");
    if (folder.isEmpty() || !QDir().mkpath(folder)) return;
    QApplication::processEvents();
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace textfit
