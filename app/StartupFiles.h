#pragma once
// The optional files of the program folder that the start-up reads:
//  - fix_elev_thr.dat: its first line's leading number is the antenna-height
//    threshold (FixElevThreshold), 0 = off;
//  - Map_Link.txt: five lines naming the hosts of five imagery sources; a
//    line beginning with "'" (after its blanks) is a comment that leaves its
//    entry empty, and so does a line the file lacks;
//  - the antenna folder, where the antenna pattern files are looked for;
//  - covlog.txt, the coverage log, which each start begins afresh.
// A file that is missing or cannot be read leaves the value as it stands.
#include <QString>

#include <array>

inline constexpr char kFixElevThresholdFileName[] = "fix_elev_thr.dat";
inline constexpr char kMapLinkFileName[] = "Map_Link.txt";
inline constexpr char kCoverageLogFileName[] = "covlog.txt";
inline constexpr char kAntennaFolderName[] = "antenna";
inline constexpr int kMapLinkHostCount = 5;

// The threshold in the file (metres), 0 when the file is absent, empty, or
// its first line does not begin with a number other than 0.
float ReadFixElevThreshold(const QString& path);

// Entries 1..5 of the file (entry 0 stays empty); all empty when the file is
// absent.
std::array<QString, kMapLinkHostCount + 1> ReadMapLinkHosts(const QString& path);

// The program folder's "antenna/" folder when it holds at least one file,
// else the program folder itself; always ends with "/".
QString ChooseAntennaFolder(const QString& programFolder);

// Removes the coverage log of the program folder; a missing file is no error.
void DeleteCoverageLog(const QString& programFolder);
