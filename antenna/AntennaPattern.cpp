// The antenna pattern cache and the gain of a pattern toward a direction.
//
// Threads: LoadAntennaPattern and the other functions that change the cache
// hold one mutex. GetAntennaGain and the interpolations never take it on
// their way: each slot's tables are immutable once loaded and published with
// a generation number; a thread keeps its own reference to the tables it
// uses and looks again (under the mutex) only when the slot's generation has
// changed. A pattern evicted while another thread still computes with it
// stays alive until that thread moves on. The antenna rotation is kept per
// thread, so threads aiming different antennas do not undo each other's.
#include "antenna/AntennaPattern.h"

#include "antenna/AntennaPatternFile.h"
#include "coordinates/SphereGeometry.h"
#include "core/PathText.h"
#include "core/ProgramSettings.h"
#include "core/UserMessages.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>

namespace coverage {

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;
constexpr double kFullTurn_deg = 360;
constexpr double kHalfTurn_deg = 180;
constexpr double kQuarterTurn_deg = 90;
constexpr double kVerticalUp_deg = 0;             // vertical cut: straight up
constexpr double kVerticalFront_deg = 90;         //   the horizon in front
constexpr double kVerticalBack_deg = 270;         //   the horizon behind

using Tables = std::shared_ptr<const AntennaPatternTables>;

struct Slot {
    QString name;   // lower case; empty for a slot not in use
    Tables tables;
    // Changes whenever the slot's tables do; never repeats a value (see
    // Cache::lastGeneration), so a thread's copy of a generation identifies
    // exactly the tables it holds. 0 = empty, the state every thread starts in.
    std::atomic<std::uint64_t> generation{0};
};

struct Cache {
    std::mutex mutex;
    std::array<Slot, kAntennaSlotCount> patternSlots;
    std::int16_t nextSlot = 0;
    std::uint64_t lastGeneration = 0;
    // Names (lower case) whose file could not be used, skipped without disk
    // access until the next report.
    QSet<QString> failed;
    // Names already warned about in this run (a file with gaps).
    QSet<QString> warned;
    // Texts waiting for ReportAntennaPatternProblems, oldest first.
    QStringList problems;
};

Cache& cache() {
    static Cache c;
    return c;
}

// Under the mutex.
void publish(Cache& c, Slot& slot, const QString& name, Tables tables) {
    slot.name = name;
    slot.tables = std::move(tables);
    slot.generation.store(++c.lastGeneration, std::memory_order_release);
}

// The tables of slot 1..15 as this thread last saw them, refreshed when the
// slot changed since; null for an empty slot or one outside 1..15.
const AntennaPatternTables* tablesOf(AntennaSlot slot) {
    if (slot < 1 || slot > kAntennaSlotCount) return nullptr;
    struct Seen {
        std::array<std::uint64_t, kAntennaSlotCount> generation{};
        std::array<Tables, kAntennaSlotCount> tables;
    };
    thread_local Seen seen;
    const std::size_t i = std::size_t(slot - 1);
    Slot& s = cache().patternSlots[i];
    if (s.generation.load(std::memory_order_acquire) != seen.generation[i]) {
        std::lock_guard lock(cache().mutex);
        seen.tables[i] = s.tables;
        seen.generation[i] = s.generation.load(std::memory_order_relaxed);
    }
    return seen.tables[i].get();
}

// Linear interpolation in a table of angles 0..360; 0 outside it.
double interpolate(const PatternTable& table, double x_deg) {
    const double whole = std::floor(x_deg);
    if (!(whole >= 0 && whole + 1 <= kPatternAngles)) return 0;   // also NaN
    const std::size_t i = std::size_t(whole);
    const double f = x_deg - whole;
    return double(table[i]) * (1 - f) + double(table[i + 1]) * f;
}

// Rounded to multiples of 1 / scale, halves to even (the default rounding
// mode). Adding +0 turns a -0 (a tiny negative rounded away) into 0.
double roundTo(double x, double scale) { return std::nearbyint(x * scale) / scale + 0.0; }
constexpr double kTenths = 10;
constexpr double kHundredths = 100;

// The rotation from the earth frame to the antenna's own frame, for the
// antenna azimuth and tilt it was computed for. Its rows are
//   r1 = (cos T, sin T, 0)
//   r2 = (-cos P sin T, cos P cos T, sin P)
//   r3 = (sin P sin T, -sin P cos T, cos P)
// with T = 90 - azimuth and P = tilt.
struct Rotation {
    bool valid = false;
    float azimuth_deg = 0;
    float tilt_deg = 0;
    double r11 = 0, r12 = 0;
    double r21 = 0, r22 = 0, r23 = 0;
    double r31 = 0, r32 = 0, r33 = 0;
};

const Rotation& rotationFor(float azimuth_deg, float tilt_deg) {
    // Per thread: two antennas aimed differently and asked for in turn on
    // one thread recompute each time, as they must; on different threads
    // they never disturb each other.
    thread_local Rotation r;
    if (r.valid && r.azimuth_deg == azimuth_deg && r.tilt_deg == tilt_deg) return r;
    const double t = (kQuarterTurn_deg - double(azimuth_deg)) * kRadPerDeg;
    const double p = double(tilt_deg) * kRadPerDeg;
    const double cosT = std::cos(t), sinT = std::sin(t);
    const double cosP = std::cos(p), sinP = std::sin(p);
    r.r11 = cosT;
    r.r12 = sinT;
    r.r21 = -cosP * sinT;
    r.r22 = cosP * cosT;
    r.r23 = sinP;
    r.r31 = sinP * sinT;
    r.r32 = -sinP * cosT;
    r.r33 = cosP;
    r.azimuth_deg = azimuth_deg;
    r.tilt_deg = tilt_deg;
    r.valid = true;
    return r;
}

QString antennaFolderPath() {
    QString folder = programSettings().coverage.AntennaFolder;
    if (folder.isEmpty()) folder = platform::ProgramFolder() + QLatin1Char('/');
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// Only a plain file name of the antenna folder is read: a name from a
// network file, a coverage file or a dialog must not reach other folders.
bool isPlainFileName(const QString& name) {
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QStringLiteral(".") &&
           name != QStringLiteral("..");
}

constexpr char kIsotropicNote[] = "; the antenna counts as isotropic (0 dB)";

// The file of the folder that `lowerName` names. The cache keeps lower-case
// names, but this file system tells letter cases apart: an exact match
// first, else the one file whose name equals it in any letter case. Empty
// (with `problem` set) when several files match that way.
QString findPatternFile(const QString& folder, const QString& lowerName, QString& problem) {
    const QString exact = folder + lowerName;
    if (QFileInfo::exists(exact)) return exact;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                       QDir::NoDotAndDotDot);
    QStringList matches;
    for (const QString& entry : entries)
        if (entry.compare(lowerName, Qt::CaseInsensitive) == 0) matches.append(entry);
    if (matches.isEmpty()) return exact;   // reading it reports it missing
    if (matches.size() > 1) {
        matches.sort();
        problem = exact + QStringLiteral(": several files differ from this name only in letter case (") +
                  matches.join(QStringLiteral(", ")) + QStringLiteral("); keep one") +
                  QLatin1String(kIsotropicNote);
        return {};
    }
    return folder + matches.front();
}

} // namespace

AntennaSlot LoadAntennaPattern(const QString& name) {
    const QString n = name.toLower();
    if (n.isEmpty() || n == QLatin1String(kIsotropicAntennaName)) return 0;

    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    for (int i = 0; i < kAntennaSlotCount; ++i)
        if (c.patternSlots[std::size_t(i)].name == n) return AntennaSlot(i + 1);
    // A file that failed is not looked for again before the failure has been
    // reported: commands ask for a slot inside their loops, and one message
    // per command is enough.
    if (c.failed.contains(n)) return 0;

    auto fail = [&](const QString& problem) {
        c.failed.insert(n);
        c.problems.append(problem);
        return AntennaSlot(0);
    };
    const QString folder = antennaFolderPath();
    if (!isPlainFileName(n))
        return fail(QStringLiteral("\"") + name +
                    QStringLiteral("\": an antenna pattern must be a file of the antenna folder (") + folder +
                    QStringLiteral("), named without a folder") + QLatin1String(kIsotropicNote));
    QString problem;
    const QString path = findPatternFile(folder, n, problem);
    if (path.isEmpty()) return fail(problem);
    AntennaPatternRead read = ReadAntennaPatternFile(path);
    // A file that cannot be used takes no slot: the slot it would evict keeps
    // its pattern, and no slot holds this name with another file's gains.
    if (!read.usable) return fail(read.error + QLatin1String(kIsotropicNote));
    if (!read.warning.isEmpty() && !c.warned.contains(n)) {
        c.warned.insert(n);
        c.problems.append(read.warning);
    }

    c.nextSlot = AntennaSlot(c.nextSlot + 1);
    if (c.nextSlot > kAntennaSlotCount) c.nextSlot = 1;
    publish(c, c.patternSlots[std::size_t(c.nextSlot - 1)], n,
            std::make_shared<const AntennaPatternTables>(std::move(read.tables)));
    return c.nextSlot;
}

double InterpolateHorizontalGain(double angle_deg, AntennaSlot slot) {
    const AntennaPatternTables* t = tablesOf(slot);
    return t ? interpolate(t->horizontalGain_dB, angle_deg) : 0;
}

double InterpolateVerticalGain(double angle_deg, AntennaSlot slot) {
    const AntennaPatternTables* t = tablesOf(slot);
    return t ? interpolate(t->verticalGain_dB, angle_deg) : 0;
}

double GetAntennaGain(float azimuth_deg, float elevation_deg, float antennaAzimuth_deg, float antennaTilt_deg,
                      AntennaSlot slot) {
    if (slot == 0) return 0;
    // An empty slot, or one outside 1..15, interpolates to 0 everywhere.
    const AntennaPatternTables* t = tablesOf(slot);
    if (!t) return 0;
    auto H = [t](double x) { return interpolate(t->horizontalGain_dB, x); };
    auto V = [t](double x) { return interpolate(t->verticalGain_dB, x); };

    const Rotation& r = rotationFor(antennaAzimuth_deg, antennaTilt_deg);
    // The direction as a vector of the earth frame the rotation starts from.
    const double a = (kQuarterTurn_deg - double(azimuth_deg)) * kRadPerDeg;
    const double e = double(elevation_deg) * kRadPerDeg;
    const double v1 = -std::sin(a) * std::cos(e);
    const double v2 = std::cos(a) * std::cos(e);
    const double v3 = std::sin(e);
    const double u1 = r.r11 * v1 + r.r12 * v2;
    const double u2 = r.r21 * v1 + r.r22 * v2 + r.r23 * v3;
    const double u3 = r.r31 * v1 + r.r32 * v2 + r.r33 * v3;

    // The direction in the antenna's own frame: azimuth clockwise from the
    // boresight, elevation above the antenna's horizontal plane, in tenths.
    double relAzimuth_deg = roundTo(kQuarterTurn_deg - Atan2Deg(u1, u2), kTenths);
    double relElevation_deg = roundTo(Atan2Deg(std::sqrt(u1 * u1 + u2 * u2), u3), kTenths);
    while (relAzimuth_deg < 0) relAzimuth_deg += kFullTurn_deg;
    while (relAzimuth_deg >= kFullTurn_deg) relAzimuth_deg -= kFullTurn_deg;
    if (relElevation_deg > kHalfTurn_deg) relElevation_deg -= kFullTurn_deg;

    if (relElevation_deg == kQuarterTurn_deg) return roundTo(V(kVerticalUp_deg), kHundredths);

    // The vertical cut blended between its front half and its back half by
    // the relative azimuth (0 in front, 1 behind), plus the horizontal cut's
    // departure from the vertical cut's horizon value, fading linearly to
    // nothing straight up and straight down.
    const double back = relAzimuth_deg <= kHalfTurn_deg ? relAzimuth_deg / kHalfTurn_deg
                                                        : (kFullTurn_deg - relAzimuth_deg) / kHalfTurn_deg;
    const float departure_dB =
        float((H(relAzimuth_deg) - V(kVerticalFront_deg) * (1 - back) - V(kVerticalBack_deg) * back) *
              (1 - std::fabs(relElevation_deg) / kQuarterTurn_deg));
    const float gain_dB = float(V(kVerticalFront_deg - relElevation_deg) * (1 - back) + double(departure_dB) +
                                V(kVerticalBack_deg + relElevation_deg) * back);
    return roundTo(double(gain_dB), kHundredths);
}

QString AntennaPatternFolder() { return antennaFolderPath(); }

QStringList AntennaPatternNames() {
    QStringList names{QLatin1String(kIsotropicAntennaName)};
    QStringList files;
    // The pattern matches any letter case (".ant", ".ANT").
    ListFilesSorted(antennaFolderPath(), QStringLiteral("*.ant"), files, false);
    for (const QString& file : files)
        if (file != QLatin1String(kIsotropicAntennaName)) names.append(file.trimmed());
    return names;
}

bool ReportAntennaPatternProblems() {
    QStringList problems;
    {
        Cache& c = cache();
        std::lock_guard lock(c.mutex);
        problems.swap(c.problems);
        c.failed.clear();
    }
    if (problems.isEmpty()) return false;
    ShowMessage(problems.join(QStringLiteral("\r\n")), MsgStyle::Exclamation);
    return true;
}

void ClearAntennaPatternCache() {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    for (Slot& slot : c.patternSlots) publish(c, slot, QString(), nullptr);
    c.nextSlot = 0;
    c.failed.clear();
    c.warned.clear();
    c.problems.clear();
}

} // namespace coverage
