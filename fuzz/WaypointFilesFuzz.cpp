// Waypoint files of the best-site search on any bytes, as each of the three
// types and through the file reader: never more waypoints than the search
// takes nor than the file has lines; a failure names the file; a read file
// holds at least one waypoint.
#include "coverage/BestSiteWaypoints.h"
#include "fuzz/FuzzSupport.h"

namespace {

void writeSeeds(const QString& folder) {
    fuzz::WriteSeed(folder, QStringLiteral("track.plt"),
                    "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in Feet\r\nReserved 3\r\n"
                    "0,2,255,Track,0,0,2,8421376\r\n3\r\n45.5,7.5,1,1000\r\n45.51,7.5,0,1010\r\n\"45,52\",7.49,1\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("labels.dat"),
                    "Velatra Labels\r\nFF0000,46.25,7.5,\"Hut, upper\",0,-1\r\n0000FF,46.35,7.55,Peak,4,FFFFFF\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("units.txt"),
                    "Name\tEnabled\tLatitude\tLongitude\tElevation\tIcon\tFore\tStyle\tBack\r\n"
                    "Hill\t1\t46.5\t7.25\t1234.5\t1\t0\t0\t16777215\tdesc\r\n");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"waypoint_files", writeSeeds});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype lines = bytes.count('\n') + bytes.count('\r') + 1;
    for (const char* type : {"plt", "dat", "txt"}) {
        const QString path = fuzz::WriteScratchFile(QStringLiteral("waypoints.") + QLatin1String(type), bytes);
        const coverage::WaypointFile file = coverage::ReadWaypointFile(path);
        fuzz::Check(file.waypoints.size() <= std::size_t(coverage::kMaxWaypoints), "at most 1024 waypoints");
        fuzz::Check(qsizetype(file.waypoints.size()) <= lines, "no more waypoints than lines");
        if (file.status == coverage::WaypointFileStatus::Read) fuzz::Check(!file.waypoints.empty(), "a read file has waypoints");
        else fuzz::CheckNamesFile(file.error, path, "waypoint file error");
        const coverage::WaypointFile parsed = coverage::ParseWaypoints(bytes, QLatin1String(type), path);
        fuzz::Check(parsed.status == file.status && parsed.waypoints.size() == file.waypoints.size(),
                    "the reader and the parser agree");
    }
    return 0;
}
