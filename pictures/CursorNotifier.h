#pragma once
// The signal the cursor read-out (CursorReadout.h) publishes its text with.
// Apart from the read-out so that the picture windows' fallbacks can follow
// it without reaching the read-out and, through it, the windows themselves.
#include <QObject>
#include <QString>

class CursorNotifier : public QObject {
    Q_OBJECT
public:
    static CursorNotifier& instance();
signals:
    // The status bar's read-out (Label1) and the hidden decimal labels DecLat
    // and DecLon ("." decimals, a leading blank for values not negative).
    void readoutChanged(const QString& text, const QString& decLat, const QString& decLon);
};
