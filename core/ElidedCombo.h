#pragma once
// A list of names that grows with the files of a folder (antenna patterns)
// must not widen its window with its longest name. ElideComboText gives the
// box a width of `characters` average characters whatever its items, shows
// the chosen name shortened with "…" when it is longer than the box, and
// puts the whole name in the tool-tip. The open list still shows every name
// whole. For boxes that are not editable.
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QObject>
#include <QStyleOptionComboBox>
#include <QStylePainter>

class ElidedComboText : public QObject {
public:
    explicit ElidedComboText(QComboBox* combo) : QObject(combo), m_combo(combo) {
        combo->setProperty(kProperty, true);
        combo->installEventFilter(this);
        connect(combo, &QComboBox::currentTextChanged, this, [this](const QString& text) { m_combo->setToolTip(text); });
        combo->setToolTip(combo->currentText());
    }

    // Set on every box that elides its text (the window-fit checks read it).
    static constexpr const char* kProperty = "elidesText";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_combo || event->type() != QEvent::Paint || m_combo->isEditable()) return false;
        QStylePainter painter(m_combo);
        painter.setPen(m_combo->palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        option.initFrom(m_combo);
        option.editable = false;
        option.frame = m_combo->hasFrame();
        option.currentText = m_combo->currentText();
        option.currentIcon = m_combo->itemIcon(m_combo->currentIndex());
        option.iconSize = m_combo->iconSize();
        option.subControls = QStyle::SC_All;
        if (m_combo->view() && m_combo->view()->isVisible()) option.state |= QStyle::State_On;
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        QRect field = m_combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, m_combo);
        if (!option.currentIcon.isNull()) field.setLeft(field.left() + option.iconSize.width() + 4);
        option.currentText = m_combo->fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width());
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        return true;
    }

private:
    QComboBox* m_combo;
};

inline void ElideComboText(QComboBox* combo, int characters) {
    if (combo->property(ElidedComboText::kProperty).toBool()) return;
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(characters);
    new ElidedComboText(combo);
}
