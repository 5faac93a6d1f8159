#pragma once
// Texts the operating system gives: this installation's identifier and the
// message of an error code.
#include <QString>

// Identifier of this installation: the volume serial stand-in in upper-case
// hexadecimal without leading zeros, or the clock when there is none.
QString MachineIdHex();

// The system's message text for an error code (errno); "" when none.
QString SystemErrorText(int code);
