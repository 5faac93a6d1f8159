#include "link/LinkDetailTexts.h"

#include "link/LinkState.h"

namespace radiolink {

void FillLinkDetailTexts(std::int16_t, std::int16_t, std::int16_t, std::optional<double>) {}
QString WorstReceptionText(double) { return {}; }
QString PercentagesText(std::int32_t, double, double, double) { return {}; }

} // namespace radiolink
