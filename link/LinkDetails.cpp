// ComputeLinkDetails: the radio link window's picture and texts of a link.
#include "link/LinkDetails.h"

#include "coordinates/MagneticDeclination.h"
#include "link/LinkDetailTexts.h"
#include "link/LinkProfilePicture.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "terrain/MapGridLookup.h"

#include <QStringList>

#include <utility>

namespace radiolink {

namespace {

// The drawing puts point i at ((i / n) / 1.01 + 0.005) of the width, so a
// scale from -0.005 n over 1.01 n reads a column as its point index (within
// 0.00005 n).
constexpr float kUserScaleLeft = -0.005f;
constexpr float kUserScaleWidth = 1.01f;

} // namespace

std::int16_t ComputeLinkDetails(PictureBox* picture, std::int16_t unitA, std::int16_t unitB, std::int16_t net) {
    const std::int16_t n = DrawLinkProfile(picture, unitA, unitB, net);
    if (n <= 0) return n;
    LinkProfileState& scale = state().linkProfileState;
    scale.UserScaleLeft = kUserScaleLeft * n;
    scale.UserScaleWidth = kUserScaleWidth * n;

    // The declination at A's place; without a model there is no magnetic
    // azimuth.
    std::optional<double> declination_deg;
    const network::NetworkState& network = network::state();
    if (net > 0 && network.units.contains(unitA)) {
        const network::UnitRecord& a = network.units[unitA];
        declination_deg = coords::MagneticDeclinationNow(a.latitude_deg, a.longitude_deg, a.elevation_m);
    }
    FillLinkDetailTexts(unitA, unitB, net, declination_deg);
    return n;
}

} // namespace radiolink
