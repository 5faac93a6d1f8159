#pragma once
// "GPS options": the GPS input, the UDP position channel, the GPS log and
// its play-back, and my unit. OK and Play back take the settings and
// restart the sources; Read replays a channel log.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QRadioButton;

namespace live {

class frmGPS : public QDialog {
    Q_OBJECT
public:
    explicit frmGPS(QWidget* parent = nullptr);

    // Controls -> settings, within the limits of each setting.
    void update();

    // The controls, for the tests.
    QLineEdit* Text1 = nullptr;   // serial port number or device
    QLineEdit* Text2 = nullptr;   // NMEA server host
    QLineEdit* Text3 = nullptr;   // channel address
    QLineEdit* Text4 = nullptr;   // channel port
    QLineEdit* Text5 = nullptr;   // TTL
    QLineEdit* Text6 = nullptr;   // Tx interval
    QLineEdit* Text7 = nullptr;   // Rx interval
    QLineEdit* Text8 = nullptr;   // GPS log file
    QLineEdit* Text9 = nullptr;   // play-back read interval
    QLineEdit* Text10 = nullptr;  // NMEA server port
    QLineEdit* TextAccept = nullptr;  // accepted senders
    QComboBox* Combo1 = nullptr;  // my unit
    QComboBox* ComboSpeed = nullptr;
    QRadioButton* OptionSerial = nullptr;
    QRadioButton* OptionTcp = nullptr;
    QRadioButton* OptionRmc = nullptr;
    QRadioButton* OptionGga = nullptr;
    QFrame* Frame5 = nullptr;     // serial
    QFrame* Frame8 = nullptr;     // TCP

    void onOk();
    void onPlayBack();
    void onRead();

private:
    void load();
    void swapInputFrames();
    QCheckBox* addCheck(const char* caption, std::int32_t bit);

    std::vector<std::pair<QCheckBox*, std::int32_t>> m_checks;
};

} // namespace live
