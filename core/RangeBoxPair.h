#pragma once
// Two number boxes whose ranges follow each other: a lower bound and an
// upper bound ("From" and "To", "Minimum" and "Maximum"). The pair owns the
// check of both boxes: on every change of either, both texts are read as
// they stand now, then each box is clamped against the other's number
// (ClampTextValue: red while outside, the range in its tool-tip). Checking
// one box alone would measure it against the number the other box held
// before its own new text was read, and a box could stay red, or hold a
// number the user never typed, while both texts are fine.
//
// What a window computes with is low() and high(): the numbers the boxes
// hold, which are the numbers they show whenever both are black.
#include <QObject>
#include <QVariant>

#include <optional>

class QLineEdit;

class RangeBoxPair : public QObject {
    Q_OBJECT
public:
    // The pair's outer limits [lowest, highest] and the least distance
    // between the two numbers (0 lets them be equal). The pair belongs to
    // the lower box; both boxes become number boxes.
    RangeBoxPair(QLineEdit* low, QLineEdit* high, double lowest, double highest, double gap = 0);

    // New outer limits (a window whose unit changes); both boxes are
    // checked again against them.
    void setLimits(double lowest, double highest, double gap);

    // Shows the window's own numbers: both texts go in first, then the pair
    // is checked once.
    void show(const QVariant& lowValue, const QVariant& highValue);

    // Reads both texts now and checks each box against the other's number.
    void check();

    // The numbers the boxes hold (clamped into their ranges); none for a
    // box that never held one.
    std::optional<double> low() const;
    std::optional<double> high() const;

    // Both texts are numbers and the lower is above the upper (or closer
    // to it than the gap): no pair of numbers the boxes show can be used.
    bool crossed() const;

    QLineEdit* lowBox() const { return m_low; }
    QLineEdit* highBox() const { return m_high; }
    double lowest() const { return m_lowest; }
    double highest() const { return m_highest; }
    double gap() const { return m_gap; }

    // The pair a box belongs to, or null.
    static RangeBoxPair* of(const QLineEdit* box);

private:
    // The number the box's text is now; the number it holds when the text
    // is none; the given fallback when it never held one.
    static double textNumber(const QLineEdit* box, double fallback);

    QLineEdit* m_low;
    QLineEdit* m_high;
    double m_lowest;
    double m_highest;
    double m_gap;
    bool m_checking = false;
};
