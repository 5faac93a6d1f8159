/*
 * Reads the stored language number and rebuilds the path from the command line.
 */
#include "pathviewer/ViewerStartup.h"

#include "core/Settings.h"
#include "pathviewer/RadioPathReader.h"
#include "platform/RegistryStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pathviewer {

std::int16_t StoredLanguageIndex() {
    const QString text = platform::RegistryRead(QLatin1String(kMainProgramApplication), QLatin1String(kSettingsSection),
                                                QStringLiteral("LangueIndex"))
                             .value_or(QStringLiteral("1"));
    const double v = std::nearbyint(LeadingNumber(text));
    // Infinity or NaN gives 0, not the default 1; the clamp below keeps the conversion defined, so
    // 40000 becomes 32767.
    if (!std::isfinite(v)) return 0;
    return std::int16_t(std::clamp(v, double(std::numeric_limits<std::int16_t>::min()),
                                   double(std::numeric_limits<std::int16_t>::max())));
}

QString CommandLinePath(const QStringList& arguments) {
    // An unquoted path with blanks arrives as several arguments, hence the join.
    return PathFromCommandTail(arguments.mid(1).join(QLatin1Char(' ')));
}

} // namespace pathviewer
