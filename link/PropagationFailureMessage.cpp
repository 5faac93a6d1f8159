// The one message of a command whose propagation calls failed.
#include "core/Language.h"
#include "core/UserMessages.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"

namespace radiolink {

bool ReportPropagationFailure() {
    PropagationFailure& failure = state().propagationFailure;
    if (failure.count == 0) return false;
    const QString reason = failure.reason;
    failure = PropagationFailure{};
    QString text = EditionText("DLL error", "004500720072006F0072006500200044004C004C") + QLatin1Char('\r') +
                   EditionText("Cannot compute.",
                               "0049006D0070006F00730073006900620069006C0065002000630061006C0063006F006C006100720065002E");
    if (!reason.isEmpty()) text += QLatin1Char('\r') + reason;
    ShowMessage(text, MsgStyle::Exclamation);
    return true;
}

} // namespace radiolink
