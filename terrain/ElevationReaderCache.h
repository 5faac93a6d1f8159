#pragma once
// The tile files the point elevation readers keep open between calls. A
// profile asks for hundreds of points in a row, mostly on one tile, so each
// reader (SRTM, DTED, GTOPO30, land cover) keeps its current tile open with
// the time of its last use (GLOBE and BIL alike); the main window's poll
// timer closes a file idle
// for more than kReaderIdleClose_s (CloseIdleElevationFiles), and an
// extraction layer closes its format's file before it starts.
//
// The file is read in pages of kReaderPageBytes, each read once while the
// file stays open: the points of a profile lie close together, and one read
// serves hundreds of them. At most kReaderPagesHeld pages are held per file
// (the oldest goes first). A tile replaced on disk (downloads save to a new
// file and rename it) is seen when the file is next opened, as before: an
// open descriptor keeps reading the file it opened.
#include "terrain/BilRaster.h"

#include <QFile>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace terrain {

enum class ReaderSlot { Srtm = 0, Dted = 1, Gtopo30 = 2, LandCover = 3, Globe = 4, Bil = 5 };
inline constexpr int kReaderSlotCount = 6;

// A tile file unused for longer than this is closed by the poll timer.
inline constexpr double kReaderIdleClose_s = 5.0;

inline constexpr qint64 kReaderPageBytes = 64 * 1024;
inline constexpr int kReaderPagesHeld = 256;   // 16 MiB per open file

// The parts of an open tile read so far (ElevationReaderCache.cpp).
struct ReaderPages;

struct ReaderFile {
    ReaderFile();
    ~ReaderFile();
    ReaderFile(ReaderFile&&) noexcept;
    ReaderFile& operator=(ReaderFile&&) noexcept;

    std::unique_ptr<QFile> file;          // the open tile; null while closed
    std::unique_ptr<ReaderPages> pages;   // what was read of it, bounded
    double lastAccess_s = 0;              // ReaderClock_s() of the last use
    bool isOpen() const { return file != nullptr; }
    void close();
};

// The tile each reader last looked for; it stays valid only while its slot
// holds an open file.
struct SrtmReaderKey {
    QString folder;
    int tileLat = 0, tileLon = 0;          // south-west corner, degrees
    int ninthRow = 0, ninthColumn = 0;     // sub-tile, 1..9 from south and west
    bool subTileMode = false;              // the folder holds sub-tiles
    int postsFactor = 1;                   // 1: 1201 posts a side, 3: 3601
};

struct DtedReaderKey {
    QString folder;
    int cellLat = 0, cellLon = 0;          // south-west corner, degrees
    int levelFactor = 1;                   // 1 level 0, 10 level 1, 30 level 2
    int lonPostsLevel0 = 120;              // longitude intervals per degree at level 0
};

struct Gtopo30ReaderKey {
    QString folder;
    int top = 0, left = 0;                 // north-west corner, degrees
    int columns = 0, rows = 0;
};

struct GlobeReaderKey {
    QString folder;
    QChar letter;                          // the tile, A..P
    int rows = 0;                          // 4800 or 6000
};

// The BIL rasters of a layer folder, found by walking it; the walk is done
// again when the folder changes or the list was not used for longer than
// kReaderIdleClose_s, so rasters added meanwhile are seen.
struct BilReaderKey {
    QString folder;
    std::vector<BilRaster> rasters;        // in listing order: later ones win
    double lastUse_s = 0;
    bool listed = false;
    QString openPath;                      // raster whose samples the slot holds
};

struct ElevationReaderCache {
    std::array<ReaderFile, kReaderSlotCount> files;
    SrtmReaderKey srtm;
    DtedReaderKey dted;
    Gtopo30ReaderKey gtopo30;
    GlobeReaderKey globe;
    BilReaderKey bil;

    ReaderFile& slot(ReaderSlot s) { return files[std::size_t(s)]; }
};

ElevationReaderCache& elevationReaderCache();

// Opens `path` for reading into the slot (closing what it held) and marks
// it used now. False when the file cannot be opened; the slot is then closed.
bool OpenReaderFile(ReaderSlot slot, const QString& path);

// Marks the slot's file used now.
void TouchReaderFile(ReaderSlot slot);

// Closes the slot's file, if any.
void CloseElevationReaderFile(ReaderSlot slot);

// The poll timer's step: closes every tile file idle for more than
// kReaderIdleClose_s. Cheap when nothing is open; call it on every tick.
void CloseIdleElevationFiles();

// Seconds on the coarse monotonic clock (the readers' and the idle check's
// time; resolution a few milliseconds).
double ReaderClock_s();
// Replaces the clock (tests); an empty function restores the steady clock.
void SetElevationReaderClock(std::function<double()> clock);

// Reads exactly `count` bytes at byte `offset` of the slot's file into
// `out`, in one positioned read. False on a short read or a closed slot.
bool ReadReaderBytes(ReaderSlot slot, qint64 offset, unsigned char* out, int count);

// Reads two neighbouring big-endian 16-bit values at byte `first` and two at
// byte `second` (> first) of the slot's file into out[0..1] and out[2..3],
// in one read. False on a short read or a closed slot.
bool ReadWordPairs(ReaderSlot slot, qint64 first, qint64 second, std::uint16_t (&out)[4]);

} // namespace terrain
