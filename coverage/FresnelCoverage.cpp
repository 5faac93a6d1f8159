// DrawFresnelCoverage: the plot frame around FresnelRays, painting through
// the picture's pixel array and showing it after every side of the ring.
#include "coverage/FresnelCoverage.h"

#include "core/FormTranslation.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "coverage/FresnelRays.h"
#include "link/LinkState.h"
#include "network/NetworkModel.h"
#include "network/NetworkValueRanges.h"
#include "network/UnitQueries.h"
#include "pictures/frmPic.h"
#include "pictures/GrayScale.h"
#include "pictures/NeighbourLinks.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "pictures/PictureWindows.h"
#include "pictures/RasterHelpers.h"
#include "terrain/ElevationSampler.h"
#include "terrain/MapState.h"

namespace coverage {

QString FresnelNeedsMapPictureText(const QString& caption) {
    return QStringLiteral("The Fresnel coverage is drawn on the 2D map picture of the map in memory.\r\n\"") +
           caption + QStringLiteral("\" is not that picture: draw the map (or choose its picture) and try again.");
}

PlotResult DrawFresnelCoverage() {
    pictures::PictureState& ps = pictures::state();
    frmPic* window = pictures::AsPictureWindow(pictures::MainActiveChild());
    ps.CurrentPicture = window;
    if (!window) return {};

    const network::NetworkState& nw = network::state();
    const radiolink::LinkPair pair = radiolink::state().linkPair;
    const std::int16_t centre = pair.CentreUnit;
    const std::int16_t mobile = pair.MobileUnit;
    const std::int16_t net = pair.Net;
    if (!nw.nets.contains(net) || !nw.units.contains(centre) || !nw.units.contains(mobile) || centre == mobile)
        return {};
    // The rays take the net's refractivity and the units' heights without
    // the link's entry: the records are held to their ranges here too.
    if (const QStringList notes = network::KeepLinkValuesInRanges(network::state(), net, centre, mobile);
        !notes.isEmpty())
        ShowMessage(network::ValuesReadAsDefaultsMessage(notes), MsgStyle::Exclamation);
    // The rays read the grid cell under each pixel: on any other picture they
    // would paint the wrong places.
    if (!pictures::IsSource2DPicture(window)) {
        ShowMessage(FresnelNeedsMapPictureText(GetControlCaption(window)), MsgStyle::Exclamation);
        return {};
    }
    const network::UnitRecord& c = nw.units[centre];
    // Every ray starts at the centre's antenna: with no ground under it (off
    // the map, or where the map has no data) the radio link window refuses
    // its links, and the plot would end over nothing. Said, never silent.
    if (const QString reason = UnitWithoutGroundReason(centre); !reason.isEmpty()) {
        PlotResult refused;
        refused.end = PlotEnd::Failed;
        const UnitLeftOut named{QStringLiteral("\"%1\"").arg(c.name.trimmed()), reason};
        refused.failure = NoUnitToPlotText(QStringLiteral("centre unit"), std::vector<UnitLeftOut>{named});
        const QString what = QStringLiteral("Fresnel coverage");
        SetStatusText(PlotFailedStatusText(what, refused.failure));
        ShowMessage(PlotFailedMessageText(what, refused.failure), MsgStyle::Critical);
        return refused;
    }
    float cx = 0, cy = 0;
    if (!GeoToPicture(*window, c.longitude_deg, c.latitude_deg, cx, cy)) return {};
    if (cx < 0 || cy < 0 || cx > window->Picture1->ScaleWidth() || cy > window->Picture1->ScaleHeight()) return {};

    const terrain::MapState& map = terrain::state();
    const network::NetRecord& netRecord = nw.nets[net];
    const CoverageState& cs = coverageState();
    FresnelRayInputs in;
    in.lastColumn = map.elevationGrid.lastColumn();
    in.lastRow = map.elevationGrid.lastRow();
    in.centreX = cx;
    in.centreY = cy;
    in.transmitterTop_m = double(c.elevation_m) + network::UnitAntennaHeight(net, centre);
    in.receiverHeight_m = network::UnitAntennaHeight(net, mobile);
    in.frequency_GHz = (double(netRecord.minFrequency_MHz) + netRecord.maxFrequency_MHz) / 2000.0;
    in.earthFactor = EffectiveEarthFactor(netRecord.refractivity_N);
    in.cellSize_km = in.lastRow > 0 ? double(map.mapHeader.size) / in.lastRow : 0;
    in.minDistance_km = nw.coverage.DMin;
    in.maxDistance_km = nw.coverage.DMax;
    in.minAzimuth_deg = nw.coverage.AztMin;
    in.maxAzimuth_deg = nw.coverage.AztMax;
    in.minRatio = cs.FresnelMinRatio;
    in.maxRatio = cs.FresnelMaxRatio;
    in.colour = nw.coverage.ColorArea;
    in.solid = HasCoverageOption(CoverageOption::SolidBlocks);
    // The map does not change under a running plot: one sampler serves
    // every ray, reading ground as the radio link window does.
    const terrain::ElevationSampler sampler(map);
    in.elevation = [&sampler](float column, float row) {
        float e = 0;
        std::uint8_t landCover = 0;
        sampler.sample(column, row, e, landCover);
        return e;
    };
    in.holdsGround = [&sampler](float column, float row) { return sampler.holdsGround(column, row); };
    std::int64_t cellsWithoutGround = 0;

    CoveragePlot plot;
    plot.what = QStringLiteral("Fresnel coverage");
    plot.askGray = true;
    plot.solid = in.solid;
    plot.compute = [&](CoverageDrawing& drawing) {
        PixelArray pixels;
        if (!pictures::PictureToPixels(drawing.box(), pixels, false))
            throw std::runtime_error("the picture's pixels could not be read");
        const auto show = [&] {
            std::int32_t rop = 0;
            pictures::PixelsToPicture(drawing.box(), pixels, rop);
            drawing.box()->update();
        };
        FresnelRays rays(in);
        const bool finished = rays.run(
            pixels,
            [&](int side, double progress) {
                if (progress == side - 1) drawing.setProgressTotal(4);
                return drawing.rowDone(progress);
            },
            [&](int) { show(); });
        cellsWithoutGround = rays.cellsWithoutGround();
        // A stopped plot keeps what its rays painted, as the block plots do.
        if (!finished) show();
    };
    plot.note = [&cellsWithoutGround] { return PlacesWithoutGroundNote(cellsWithoutGround, QStringLiteral("cells")); };
    return RunCoveragePlot(plot);
}

} // namespace coverage
