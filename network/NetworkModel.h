#pragma once
// The network model: every radio network of one network file, in tables that
// every other part of the program reads through network::state().
//
// Tables are indexed from 1 up to their count, which is their upper bound.
// Index 0 exists in every table and holds default values: it is reserved
// (the networks window keeps its net clipboard there in its own copy) and
// makes a stray 0 read from an old file harmless. Any other index outside a
// table is an error: operator[] throws std::out_of_range, at() returns null.
//
// Only ReDimNetwork resizes the tables, all at once; entries are changed in
// place by the editors, the file readers and the live positions.
//
// Every way to change a table passes one place: the tables hand out a
// writable entry, or take a whole new content, only through
// NoteTableAccess, so that the network's revision (NetworkRevision.h) looks
// at them again and the windows showing figures of the network are told to
// look. No writer has to move the revision itself.
#include "network/FixedText.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace network {

// Colours are stored as red + 256 green + 65536 blue.
inline constexpr std::int32_t kWhite = 0xFFFFFF;
inline constexpr std::int32_t kYellowRgb = 255 + 256 * 255;   // red 255, green 255, blue 0

// Sizes of a network made at start-up, and the limits of the new-network
// dialog, which are also the limits of the network manager's enlargement.
inline constexpr int kDefaultNets = 25;
inline constexpr int kDefaultUnits = 50;
inline constexpr int kDefaultSystems = 25;
inline constexpr int kMaxNets = 50;
inline constexpr int kMinDialogUnits = 10;
inline constexpr int kMaxUnits = 2000;
inline constexpr int kMinDialogSystems = 10;
inline constexpr int kMaxSystems = 2000;

// Flags of a unit.
inline constexpr std::int16_t kUnitEnabled = 1;
// The locked byte of a unit that must not be moved.
inline constexpr std::uint8_t kUnitLocked = 255;
// Membership byte: bit 7 member, bits 0-6 the role.
inline constexpr std::uint8_t kMemberBit = 0x80;
inline constexpr std::uint8_t kRoleMask = 0x7F;
// Topology word: low byte the kind, bit 8 visible on the maps.
inline constexpr std::int16_t kTopologyVisible = 256;
// An antenna azimuth of kAimedAtUnit + n is aimed at unit n.
inline constexpr std::int16_t kAimedAtUnit = 10000;

struct UnitRecord {
    float longitude_deg = 0;   // east positive
    float latitude_deg = 0;    // north positive
    float elevation_m = 0;     // ground, above sea level
    // Bit 0 enabled; bits 1-2 icon bank (see GetUnitIcon). Old files hold -1
    // for "enabled, bank 0".
    std::int16_t flags = kUnitEnabled;
    // Bit 0 transparent label background, bits 1-2 label position (0 centre,
    // 1 right, 2 left), bit 7 no label.
    std::uint8_t labelStyle = 0;
    std::uint8_t locked = 0;   // kUnitLocked when the unit must not be moved
    std::int32_t foreColor = kWhite;
    std::int32_t backColor = 0;
    FixedText<20> name;

    bool operator==(const UnitRecord&) const = default;
};
// A unit with no place yet lies at 0° N 0° E: every unit of a new network,
// and a unit a file gave no readable position. No unit is put there by a
// user (it lies in the open sea), so the place marks the unit unplaced.
inline bool IsUnplaced(const UnitRecord& unit) { return unit.longitude_deg == 0 && unit.latitude_deg == 0; }
// The file layout is UnitImage's (NetworkFileRecords.h): the name here keeps
// characters the file's code page lacks.

struct SystemRecord {
    float txPower_W = 10;
    float rxThreshold_dBm = -107;
    float lineLoss_dB = 0.5f;     // cable and connectors of one end
    float antennaGain_dBi = 2;
    float antennaHeight_m = 2;    // above ground
    FixedText<30> name;

    bool operator==(const SystemRecord&) const = default;
};

// Net topology kinds (low byte of the topology word).
enum NetTopology : std::int16_t { kVoiceNet = 0, kStarNet = 1, kClusterNet = 2 };

struct NetRecord {
    float minFrequency_MHz = 144;
    float maxFrequency_MHz = 148;
    std::int16_t polarization = 1;    // 0 horizontal, 1 vertical
    float permittivity = 15;          // relative
    float conductivity_Spm = 0.005f;
    float refractivity_N = 301;
    std::int16_t climate = 5;         // 1..7
    // Variability mode in the value modulo 100 (0 spot, 1 accidental,
    // 2 mobile, 3 broadcast), plus 100 for city or 200 for forest loss.
    std::int16_t statisticsMode = 0;
    float timePercent = 50;
    float locationPercent = 50;
    float situationPercent = 70;
    std::int16_t maxRebroadcasts = 0;
    std::int16_t topology = kTopologyVisible;   // voice net, visible
    FixedText<30> name;

    bool operator==(const NetRecord&) const = default;
};

// Which unit a unit is, for as long as the program runs: a number no other
// unit of the run ever had. It travels with the unit through sorts and moves
// and stays through Clear and Undo, so that a window can hold a unit itself
// rather than its place in the table. Kept in memory only; 0 is no unit.
using UnitId = std::uint64_t;

// A number for a unit new to this run.
UnitId NewUnitId();

// Per unit, beside the unit record.
struct UnitExtra {
    UnitId id = 0;               // see UnitId; not part of the unit's value
    std::uint8_t iconByte = 0;   // low byte of the icon number (see GetUnitIcon)
    QString description;         // lines separated by CR LF
    // Not saved with the network: set and read by the coverage and picture
    // tools. A whole number kept in a float: bit 0 ticked, bit 1 own pattern.
    float coverageBits = 0;
    QString coverageAntennaFile;
    float coverageAntennaAzimuth_deg = 0;
    float coverageAntennaTilt_deg = 0;

    // Equal contents are equal whichever unit holds them: the identity is
    // left out.
    bool operator==(const UnitExtra& other) const {
        return iconByte == other.iconByte && description == other.description &&
               coverageBits == other.coverageBits && coverageAntennaFile == other.coverageAntennaFile &&
               coverageAntennaAzimuth_deg == other.coverageAntennaAzimuth_deg &&
               coverageAntennaTilt_deg == other.coverageAntennaTilt_deg;
    }
};

// Per system, beside the system record.
struct SystemExtra {
    QString antennaType;   // pattern file; empty means the isotropic "omni.ant"
    float supplementalLoss_dBpm = 0;   // per metre of antenna above the system's height

    bool operator==(const SystemExtra&) const = default;
};

// How links are drawn over the maps, and the network's propagation mode.
struct NetworkStyle {
    // Byte 0: yellow threshold + 50 in bits 0-6, bit 7 draw red lines.
    // Byte 1: green threshold + 50 in bits 0-6, bit 7 draw yellow lines.
    // Byte 2: bit 7 draw green lines, bit 0 dark background.
    std::array<std::uint8_t, 3> bytes{175, 181, 129};
    // 0 two-ray model for line-of-sight paths, 1 two-ray with interference,
    // 2 no two-ray model.
    std::int32_t propagationMode = 0;

    bool operator==(const NetworkStyle&) const = default;
};

// The coverage settings of the network, saved whole with it. The fields keep
// the names the coverage and view tools use.
struct CoverageSettings {
    float DMax = 50;             // km, outer radius
    float AztMin = 0;            // degrees
    float AztMax = 360;
    float AztInc = 1;
    float AntennaAzimuth = 0;    // degrees, coverage and antenna-view dialogs
    FixedText<20> Reserved;      // not used; kept as read
    std::int16_t ThresholdMode = 0;   // 0 S-unit, 1 dBm, 2 microvolts, 3 dB microvolts per metre
    float Level = -107;          // dBm; kept as read
    std::int16_t Area = 1;       // bit 0 fill area, bit 1 solid, bit 2 blur
    std::int32_t ColorArea = kYellowRgb;   // 0 means the rainbow palette
    std::int16_t Contour = 0;    // -1 draw the contour line
    std::int32_t ColorContour = 0;
    float SensorH = 2;           // m above ground
    float TargetH = 2;           // m
    float DMin = 0.01f;          // km, inner radius
    std::int32_t VisualColor = 65535;   // yellow

    bool operator==(const CoverageSettings&) const = default;
};

// The one place every change of a table passes: a writable entry handed
// out, or a table given a whole new content. It posts one look to the
// network's watchers; while that look waits it costs one test (see
// NetworkRevision.cpp).
namespace detail {
extern bool tablesAwaitLook;
void FirstTableAccess();
} // namespace detail
inline void NoteTableAccess() {
    if (!detail::tablesAwaitLook) detail::FirstTableAccess();
}

// A 1-based table: entries 0..count, entry 0 reserved.
template <class T>
class Table {
public:
    Table() = default;
    explicit Table(int count) : items_(static_cast<std::size_t>(count) + 1) {}
    Table(const Table&) = default;
    Table(Table&&) = default;
    Table& operator=(const Table& other) {
        NoteTableAccess();
        items_ = other.items_;
        return *this;
    }
    Table& operator=(Table&& other) {
        NoteTableAccess();
        items_ = std::move(other.items_);
        return *this;
    }

    int count() const { return static_cast<int>(items_.size()) - 1; }
    bool contains(int i) const { return i >= 1 && i <= count(); }

    T& operator[](int i) {
        NoteTableAccess();
        return items_[checked(i)];
    }
    const T& operator[](int i) const { return items_[checked(i)]; }
    T* at(int i) {
        NoteTableAccess();
        return i >= 0 && i <= count() ? &items_[static_cast<std::size_t>(i)] : nullptr;
    }
    const T* at(int i) const {
        return i >= 0 && i <= count() ? &items_[static_cast<std::size_t>(i)] : nullptr;
    }

    bool operator==(const Table&) const = default;

private:
    std::size_t checked(int i) const {
        if (i < 0 || i > count()) throw std::out_of_range("table index " + std::to_string(i));
        return static_cast<std::size_t>(i);
    }
    std::vector<T> items_ = std::vector<T>(1);
};

// A table indexed (net, unit), nets 0..N and units 0..U, with the net index
// varying fastest: (n, u) is followed by (n + 1, u).
template <class T>
class NetUnitTable {
public:
    NetUnitTable() = default;
    NetUnitTable(int nets, int units, T fill)
        : nets_(nets), units_(units),
          items_((static_cast<std::size_t>(nets) + 1) * (static_cast<std::size_t>(units) + 1), fill) {}
    NetUnitTable(const NetUnitTable&) = default;
    NetUnitTable(NetUnitTable&&) = default;
    NetUnitTable& operator=(const NetUnitTable& other) {
        NoteTableAccess();
        nets_ = other.nets_;
        units_ = other.units_;
        items_ = other.items_;
        return *this;
    }
    NetUnitTable& operator=(NetUnitTable&& other) {
        NoteTableAccess();
        nets_ = other.nets_;
        units_ = other.units_;
        items_ = std::move(other.items_);
        return *this;
    }

    int nets() const { return nets_; }
    int units() const { return units_; }
    bool contains(int net, int unit) const {
        return net >= 1 && net <= nets_ && unit >= 1 && unit <= units_;
    }

    T& operator()(int net, int unit) {
        NoteTableAccess();
        return items_[checked(net, unit)];
    }
    const T& operator()(int net, int unit) const { return items_[checked(net, unit)]; }
    T* at(int net, int unit) {
        NoteTableAccess();
        return inside(net, unit) ? &items_[index(net, unit)] : nullptr;
    }
    const T* at(int net, int unit) const {
        return inside(net, unit) ? &items_[index(net, unit)] : nullptr;
    }

    bool operator==(const NetUnitTable&) const = default;

private:
    bool inside(int net, int unit) const {
        return net >= 0 && net <= nets_ && unit >= 0 && unit <= units_;
    }
    std::size_t index(int net, int unit) const {
        return static_cast<std::size_t>(net) +
               static_cast<std::size_t>(unit) * (static_cast<std::size_t>(nets_) + 1);
    }
    std::size_t checked(int net, int unit) const {
        if (!inside(net, unit))
            throw std::out_of_range("net-unit index " + std::to_string(net) + "," + std::to_string(unit));
        return index(net, unit);
    }
    int nets_ = 0;
    int units_ = 0;
    std::vector<T> items_ = std::vector<T>(1);
};

// Everything ReDimNetwork rebuilds: the tables and the unit being edited.
struct NetworkTables {
    Table<UnitRecord> units;
    Table<SystemRecord> systems;
    Table<NetRecord> nets;

    NetUnitTable<std::uint8_t> membership;       // bit 7 member, bits 0-6 role
    NetUnitTable<std::int16_t> systemNumber;     // 1-based system used in the net
    NetUnitTable<float> antennaHeight_m;         // override; 0 = the system's height
    NetUnitTable<std::int16_t> antennaAzimuth;   // tenths of a degree, or kAimedAtUnit + n
    NetUnitTable<std::int16_t> antennaElevation; // tilt in tenths of a degree

    Table<UnitExtra> unitExtras;
    Table<SystemExtra> systemExtras;
    Table<double> additionalLossPercent;         // per net, 0..100 ("%Urban or Tree")

    std::int16_t CurrentUnit = 1;   // unit being edited; observer of visual coverage

    bool operator==(const NetworkTables&) const = default;
};

// The whole network state: the tables plus the network-wide settings, the
// shared indices and the names of the open network.
struct NetworkState : NetworkTables {
    NetworkStyle style;
    CoverageSettings coverage;

    std::int16_t CurrentNet = 1;        // net shown by the network editor and the report
    std::int16_t CurrentTopology = 0;   // input of NetRoleNames
    std::array<QString, 3> RoleNames;   // output of NetRoleNames

    QString ProjectFile;      // path of the current network file
    QString CovFile;          // default combined-coverage settings file
    QString CovDataFile;      // default coverage data file
    std::int16_t RadioSysIndex = 0;   // radio-system library in use, 0..99
    bool NetworkModified = false;     // changed since created, read or saved
};

// The one network of the program.
NetworkState& state();

// The map file the network names: the current map's file name, one value
// shared with the map (set from a network file, by a new network and by
// opening or saving a map).
QString& CurrentMapFile();

// Lets the map and the picture windows reach the network: the network
// file's path, the unit table's bounds, and the units whose ground elevation
// a map extraction adjusts. A new network at start-up connects them.
void ConnectNetworkToNeighbours();

// Rebuilds every table of the network for the given counts (each at least 1)
// with its defaults, and sets CurrentUnit to 1. Nothing of the previous
// tables survives.
void ReDimNetwork(std::int16_t nets, std::int16_t units, std::int16_t systems);
// The same on any set of tables (the file reader builds a network aside).
void ReDimNetwork(NetworkTables& tables, int nets, int units, int systems);

// The default propagation parameters of one net; its name, maximum
// rebroadcasts and additional loss stay. Nothing happens outside the table.
void SetNetDefaults(std::int16_t net);
void SetNetDefaults(NetworkTables& tables, int net);

// Default names: "Unit" + number in 5 characters, "System" + 4, "Net" + 3.
QString DefaultUnitName(int unit);
QString DefaultSystemName(int system);
QString DefaultNetName(int net);

} // namespace network
