#pragma once
// "Save networks (CSV)": the separator of a text network file set, asked
// before the set is written. OK stores the choice (setting NetSaveType);
// Cancel leaves no separator, so nothing is written; the close box keeps the
// stored one.
#include <QDialog>
#include <QString>

class QPushButton;
class QKeyEvent;
class QRadioButton;

class frmCSV : public QDialog {
    Q_OBJECT
public:
    explicit frmCSV(QWidget* parent = nullptr);

    // "," or ";", or "" after Cancel.
    QString chosenSeparator() const { return m_separator; }

    QRadioButton* Option1[2] = {nullptr, nullptr};
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onOk();
    void onCancel();

    QString m_separator;
};

namespace network {
// Shows frmCSV modally over `parent` and returns its separator.
QString AskTextSetSeparator(QWidget* parent);
// Connects the text network files, asking the separator with frmCSV over the
// active window.
void ConnectTextNetworkWindows();
} // namespace network
