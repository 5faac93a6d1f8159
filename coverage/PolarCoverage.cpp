// DrawPolarCoverage: the frame of a coverage plot around the radials.
#include "coverage/PolarCoverage.h"

#include "antenna/AntennaOnPicture.h"
#include "antenna/AntennaPattern.h"
#include "core/ShownNumber.h"
#include "core/TaskControl.h"
#include "core/UserMessages.h"
#include "coverage/CoverageFailure.h"
#include "coverage/CoverageFrame.h"
#include "coverage/CoverageOptions.h"
#include "coverage/CoverageState.h"
#include "coverage/CoverageThresholds.h"
#include "coverage/PolarGeometry.h"
#include "coverage/PolarPainting.h"
#include "coverage/PolarRadials.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "link/ProfileElevationAngle.h"
#include "network/NetworkModel.h"
#include "pictures/Legend.h"
#include "pictures/PictureBox.h"
#include "pictures/PictureGeoRef.h"
#include "pictures/PictureState.h"
#include "pictures/frmPic.h"
#include "terrain/MapState.h"

#include <memory>

namespace coverage {

namespace {

constexpr int kProgressEvery = 10;   // radials between two progress reports and stop checks

// The failure of a plot whose ground lies only inside D min.
QString NoGroundPastDMinText(float dMin_km) {
    return QStringLiteral("Every sample of the plot beyond D min (%1 km) stands where the map holds no ground data. "
                          "Nothing was plotted.")
        .arg(ShownNumber(double(dMin_km), 'g', 6));
}

PolarPlotReport& lastReport() {
    static PolarPlotReport report;
    return report;
}

// What the computation leaves for the end of the plot.
struct PolarRun {
    std::int64_t samplesOnGrid = 0;
    std::int64_t samplesWithoutGround = 0;
    // Of them, the samples the plot draws (beyond D min): the ones the
    // note counts, as they are the ones the user sees left unpainted.
    std::int64_t drawnSamplesWithoutGround = 0;
    double areaSum = 0;
    float aztInc_deg = 0;
    double spacing_m = 0;
};

void computePolar(CoverageDrawing& drawing, unsigned threads, PolarRun& run) {
    network::NetworkState& net = network::state();
    const network::CoverageSettings& cov = net.coverage;
    CoverageState& cs = coverageState();
    const radiolink::LinkPair pair = radiolink::state().linkPair;
    const terrain::MapState& map = terrain::state();

    float x0 = 0, y0 = 0;
    GeoToPicture(*drawing.window(), net.units[pair.CentreUnit].longitude_deg,
                 net.units[pair.CentreUnit].latitude_deg, x0, y0);

    const int N = PolarRadialCount(cov.AztMin, cov.AztMax, cov.AztInc);
    drawing.setProgressTotal(N);
    run.aztInc_deg = cov.AztInc;

    // F6
    radiolink::SetLinkParameters(pair.CentreUnit, pair.MobileUnit, pair.Net);
    const radiolink::LinkState& link = radiolink::state();
    if (!link.linkParametersComplete) throw CoverageFailure(link.linkParameterProblem);
    float G = 0;
    const float forward = float(link.linkSummary.NominalGainForward);
    const float reverse = float(link.linkSummary.NominalGainReverse);
    switch (cs.CoverageDirection) {
    case 0: G = forward; cs.CentreReceives = false; break;
    case 1: G = reverse; cs.CentreReceives = true; break;
    default:
        // The worse direction; a tie plots centre to mobile.
        cs.CentreReceives = reverse < forward;
        G = cs.CentreReceives ? reverse : forward;
        break;
    }

    ThresholdRequest request;
    request.centre = pair.CentreUnit;
    request.mobile = pair.MobileUnit;
    request.net = pair.Net;
    request.signalUnit = cov.ThresholdMode;
    request.upperBound = cov.ColorArea;
    request.centreReceives = cs.CentreReceives;
    request.low = cs.CoverageLowThreshold;
    request.high = cs.CoverageHighThreshold;
    request.frequency_MHz = PropagationFrequency_MHz();
    const CoverageLevels levels = GetCoverageThresholds(request);

    PolarStyle style;
    style.fillArea = (cov.Area & 1) != 0;
    style.solid = (cov.Area & 2) != 0;
    style.contour = cov.Contour != 0;
    style.contourColour = cov.ColorContour;
    style.networkStyle = HasCoverageOption(CoverageOption::NetworkStyle);
    style.networkBytes = net.style.bytes;
    style.areaColour = cov.ColorArea;
    style.upperBoundLimits = HasCoverageOption(CoverageOption::UpperBound);
    style.thresholdMode = cov.ThresholdMode;
    style.lowMargin_dB = levels.LowMargin_dB;
    style.highMargin_dB = levels.HighMargin_dB;
    style.rxThreshold_dBm = levels.RxThreshold_dBm;
    style.frequency_MHz = request.frequency_MHz;
    style.lowThreshold = cs.CoverageLowThreshold;
    style.highThreshold = cs.CoverageHighThreshold;
    if (style.networkStyle) ApplyNetworkStyleMargins(style);

    // Radial geometry.
    const int W = map.elevationGrid.lastColumn();
    const int H = map.elevationGrid.lastRow();
    const float size_km = map.mapHeader.size;
    const PolarSampling sampling =
        PolarSamplingFor(x0, y0, W, H, size_km, cov.DMax, radiolink::ProfileIntervalLimit());
    run.spacing_m = sampling.spacing_m;

    PolarRadialInput in;
    in.x0_px = x0;
    in.y0_px = y0;
    in.lastRow = H;
    in.samples = sampling.samples;
    in.step_px = sampling.step_px;
    in.spacing_m = sampling.spacing_m;
    in.centreGround_m = net.units[pair.CentreUnit].elevation_m;
    in.txHeight_m = vltdlx32::getField(link.propagationRecord, vltdlx32::field::txHeight_m);
    in.rxHeight_m = vltdlx32::getField(link.propagationRecord, vltdlx32::field::rxHeight_m);
    in.earthRadius_m = radiolink::ProfileEarthRadius_m();
    in.gain_dB = G;
    in.slot = LoadAntennaPattern(cs.antennaView.file);
    in.antennaAzimuth_deg = cov.AntennaAzimuth;
    in.antennaTilt_deg = cs.antennaView.elevation_deg;
    QString reason;
    if (!radiolink::PrepareLongleyRiceCall(pair.Net, 0, in.call, reason)) {
        // Every radial then fails alike: the command reports it once.
        radiolink::RecordPropagationFailure(reason);
    }

    {
        PolarPlotReport& r = lastReport();
        r.started = true;
        r.radials = N + 1;
        r.samples = sampling.samples;
        r.step_px = sampling.step_px;
        r.spacing_m = sampling.spacing_m;
        r.gain_dB = G;
    }

    // The azimuth of every radial, summed in single precision as the plot
    // steps; values above 360 stay as they are.
    std::vector<float> azimuths(std::size_t(N) + 1);
    float a = cov.AztMin;
    for (int i = 0; i <= N; ++i) {
        azimuths[std::size_t(i)] = a;
        a += cov.AztInc;
    }

    const bool callReady = in.call.lrnew != nullptr;
    RadialPipeline pipeline(N + 1, threads, [&in, &azimuths, callReady](int i, radiolink::PathProfile& scratch) {
        RadialLevels r = ComputePolarRadial(in, azimuths[std::size_t(i)], scratch);
        // Reported once at the start already.
        if (!callReady) r.failure.clear();
        return r;
    });

    PolarPainter painter(style, sampling.samples, x0, y0, sampling.step_px, cov.AztInc / 2);
    const float dMin_km = cov.DMin;
    for (int i = 0; i <= N; ++i) {
        const RadialLevels radial = pipeline.take(i);
        if (radial.propagationFailed && !radial.failure.isEmpty()) radiolink::RecordPropagationFailure(radial.failure);
        painter.paintRadial(drawing.box()->image(), drawing.fillMode(), i, azimuths[std::size_t(i)], radial, dMin_km,
                            size_km, H);
        run.areaSum = painter.areaSum();
        run.samplesOnGrid += radial.count;
        run.samplesWithoutGround += radial.samplesWithoutGround;
        run.drawnSamplesWithoutGround = painter.shownSamplesWithoutGround();
        if (i % kProgressEvery == 0) {
            drawing.box()->update();
            if (!drawing.rowDone(i)) break;
        } else {
            drawing.blockDone();
        }
    }
    drawing.box()->update();
    // Not one sample had ground under it: no plot to keep.
    if (!drawing.stopped() && run.samplesOnGrid > 0 && run.samplesWithoutGround >= run.samplesOnGrid)
        throw CoverageFailure(NoGroundToPlotText(QStringLiteral("sample")));
    // Ground only inside D min, where nothing is drawn: the picture is
    // unchanged all the same, and a plot of nothing is no plot to keep.
    if (!drawing.stopped() && painter.shownSamples() > 0 && painter.shownSamplesWithoutGround() >= painter.shownSamples())
        throw CoverageFailure(NoGroundPastDMinText(dMin_km));
}

void drawLegendAndPattern(CoverageDrawing& drawing) {
    const CoverageState& cs = coverageState();
    pictures::PictureState& ps = pictures::state();
    if (pictures::colorScales().LegendPlace > 0) {
        if (HasCoverageOption(CoverageOption::NetworkStyle)) {
            const std::int16_t kind = ps.ColorScaleKind;
            ps.ColorScaleKind = pictures::ScaleKind::NetworkStyle;
            pictures::DrawLegend(drawing.window());
            ps.ColorScaleKind = kind;
        } else if (ps.ColorScaleKind == pictures::ScaleKind::Signal) {
            pictures::DrawLegend(drawing.window());
        }
    }
    if (cs.CoverageAntennaDraw != 0) {
        DrawAntennaPattern(drawing.box(), radiolink::state().linkPair.CentreUnit, cs.antennaView.file,
                           network::state().coverage.AntennaAzimuth, DrawPatternBackground(), DrawPatternsBig());
    }
}

} // namespace

const PolarPlotReport& LastPolarPlot() { return lastReport(); }

void DrawPolarCoverage(unsigned threads) {
    lastReport() = PolarPlotReport{};
    // F1: a pair of two different units in a net, the centre on the picture.
    const radiolink::LinkPair pair = radiolink::state().linkPair;
    const network::NetworkState& net = network::state();
    if (pair.Net == 0 || pair.CentreUnit == 0 || pair.MobileUnit == 0 || pair.CentreUnit == pair.MobileUnit) return;
    if (!net.units.contains(pair.CentreUnit) || !net.units.contains(pair.MobileUnit) || !net.nets.contains(pair.Net))
        return;
    frmPic* window = pictures::state().CurrentPicture.data();
    if (!window) return;
    // Every radial is a link from the centre: where the radio link window
    // refuses the centre's links for want of ground under it (off the map,
    // on a void), there is nothing to plot. Said before any question, in
    // the status line and a message, as the other plots say it; the status
    // line keeps nothing of an earlier plot.
    if (const QString reason = UnitWithoutGroundReason(pair.CentreUnit); !reason.isEmpty()) {
        const UnitLeftOut centre{QStringLiteral("\"%1\"").arg(net.units[pair.CentreUnit].name.trimmed()), reason};
        PolarPlotReport& r = lastReport();
        r.failure = NoUnitToPlotText(QStringLiteral("centre unit"), std::vector<UnitLeftOut>{centre});
        const QString what = QStringLiteral("coverage");
        SetStatusText(PlotFailedStatusText(what, r.failure));
        ShowMessage(PlotFailedMessageText(what, r.failure), MsgStyle::Critical);
        return;
    }
    float x0 = 0, y0 = 0;
    if (!GeoToPicture(*window, net.units[pair.CentreUnit].longitude_deg, net.units[pair.CentreUnit].latitude_deg, x0,
                      y0))
        return;

    auto run = std::make_shared<PolarRun>();
    CoveragePlot plot;
    plot.what = QStringLiteral("coverage");
    plot.askGray = true;
    plot.solid = (net.coverage.Area & 2) != 0;
    plot.playSound = true;
    plot.compute = [run, threads](CoverageDrawing& drawing) { computePolar(drawing, threads, *run); };
    plot.drawPatterns = drawLegendAndPattern;
    plot.coveredArea_km2 = [run] { return PolarArea_km2(run->areaSum, run->aztInc_deg, run->spacing_m); };
    plot.logTitle = QStringLiteral("Polar coverage centered at ") + net.units[pair.CentreUnit].name.text();
    plot.areaAfterStop = true;
    plot.note = [run] { return PlacesWithoutGroundNote(run->drawnSamplesWithoutGround, QStringLiteral("samples")); };
    const PlotResult result = RunCoveragePlot(plot);
    lastReport().area_km2 = result.area_km2;
    lastReport().samplesWithoutGround = run->samplesWithoutGround;
    lastReport().drawnSamplesWithoutGround = run->drawnSamplesWithoutGround;
    lastReport().note = result.note;
    lastReport().failure = result.failure;
}

} // namespace coverage
