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
    // The first line says which part failed; the reason below names the
    // library file and what went wrong with it.
    QString text = EditionText("Computation library error",
                               "004500720072006F00720065002000640065006C006C00610020006C0069006200720065007200690061"
                               "002000640069002000630061006C0063006F006C006F") +
                   QLatin1Char('\r') +
                   EditionText("Cannot compute.",
                               "0049006D0070006F00730073006900620069006C0065002000630061006C0063006F006C006100720065002E");
    if (!reason.isEmpty()) text += QLatin1Char('\r') + reason;
    ShowMessage(text, MsgStyle::Exclamation);
    return true;
}

} // namespace radiolink
