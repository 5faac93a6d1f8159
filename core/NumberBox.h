#pragma once
// One number box: the range a QLineEdit takes, the last good value it holds
// and its state. A window reads a number box only through this object (or
// the helpers of core/TextBoxHelpers.h, which are this object's short
// forms), and saves and computes with value(), never with the box's text.
//
// A box is red while its text is refused and its tool-tip says why ("a
// number from 0 to 90"); otherwise it wears the palette's colours and the
// tool-tip the window gave it.
#include <QObject>
#include <QString>

#include <optional>

class QLineEdit;
class QWidget;

// Every editable box of a window says its kind in the property "vltBoxKind":
// "number" (a NumberBox) or "text" (MarkTextBox in core/TextBoxHelpers.h).
inline constexpr char kBoxKindProperty[] = "vltBoxKind";
inline constexpr char kNumberBoxKind[] = "number";
inline constexpr char kTextBoxKind[] = "text";

// A refused text: red; otherwise the box wears the palette's colours (a
// dark palette stays readable).
void ShowRefusedText(QLineEdit* box, bool refused);

class NumberBox : public QObject {
    Q_OBJECT
public:
    enum class State {
        Good,          // the text is one number in range: it is the value
        Refused,       // the text is no number: the value held before the typing stays
        OutOfRange,    // a number outside the range: refused, or clamped where the window clamps
        Ambiguous,     // "1,000": two readings a thousand times apart, refused
    };

    // The number box of the line edit, made on first use; the range is
    // (re)set each call.
    static NumberBox* attach(QLineEdit* box, double min, double max);
    // The number box of a widget, or null when the widget is none.
    static NumberBox* of(const QWidget* box);

    // Only whole numbers (ports, counts): "1.5" is refused.
    void takeWholeNumbers();
    bool wholeNumbers() const { return m_whole; }

    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    State state() const { return m_state; }
    // The last number in range the box held; none before its first.
    std::optional<double> value() const { return m_value; }
    // The value, or the default when the box never held one.
    double valueOr(double fallback) const { return m_value.value_or(fallback); }

    // Reads the text now. A number in range becomes the value (returned);
    // anything else is refused (red, its reason in the tool-tip) and the
    // value goes back to the one held before the typing began. An empty
    // text is 0 when emptyIsZero.
    std::optional<double> check(bool emptyIsZero);
    // As check, but a number outside the range is held clamped to it (red);
    // a text that is no number, an empty one included, gives the value held
    // before the typing, or 0 clamped into the range when the box never held one.
    double checkClamped();
    // Checks the text on every change from now on.
    void follow(bool emptyIsZero);

    // The value the box holds from now on, whatever its text (a record
    // whose stored value the box cannot show).
    void hold(double value);
    // Shows the value as the box's text and holds it.
    void show(double value, char format = 'g', int precision = 15);

    // The tool-tip a refused text gets: "a number from 0 to 90".
    QString rangeText() const;

    // Where the typing began: what a refused text goes back to.
    void beginEdit();

private:
    NumberBox(QLineEdit* box);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void setState(State state, const QString& why);
    void take(double value);
    std::optional<double> backToBefore();

    QLineEdit* m_box;
    double m_min = 0;
    double m_max = 0;
    State m_state = State::Good;
    std::optional<double> m_value;
    std::optional<double> m_before;   // the value when the typing began
    bool m_following = false;
    bool m_whole = false;
    bool m_showsRefusal = false;
    QString m_windowToolTip;          // the window's own tool-tip, while a refusal is shown
};
