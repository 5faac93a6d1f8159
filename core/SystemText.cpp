/*
 * Builds the installation's identifier and passes on system error messages.
 */
#include "core/SystemText.h"

#include "platform/MachineInfo.h"
#include <cmath>

QString MachineIdHex() {
    quint64 serial = platform::VolumeSerialNumber();
    // Zero counts as no serial; 1.5 s past midnight gives 1500, "5DC".
    if (serial == 0) serial = static_cast<quint64>(std::llround(platform::SecondsSinceMidnight() * 1000));
    return QString::number(serial, 16).toUpper();
}

QString SystemErrorText(int code) { return platform::SystemErrorText(code); }
