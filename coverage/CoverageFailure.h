#pragma once
// A failure inside a coverage plot: what could not be done, in words the user
// understands ("unit 7 uses system 30 in net 2, which is not in the system
// table"). An engine throws it from its computation; the plot frame ends the
// plot through its clean-up and shows the text once.
#include <QString>

#include <stdexcept>

namespace coverage {

class CoverageFailure : public std::runtime_error {
public:
    // reported: the user was already told (a save that failed shows its own
    // message), so the frame only puts the failure in the status line.
    explicit CoverageFailure(const QString& text, bool reported = false)
        : std::runtime_error(text.toStdString()), m_text(text), m_reported(reported) {}
    const QString& text() const { return m_text; }
    bool reported() const { return m_reported; }

private:
    QString m_text;
    bool m_reported = false;
};

} // namespace coverage
