#pragma once
// What the cursor read-out needs of the land-cover data files (as opposed to
// the map in memory): their point reader sets these functions when it
// starts. An unset function answers as if no file held data at the point.
#include <QString>

#include <cstdint>
#include <functional>

struct DataFileReaders {
    // Land-cover class read from the land-cover files (15 = no class).
    std::function<std::uint8_t(float lat_deg, float lon_deg)> GetLandCover;
    // Name of a land-cover class 0..13, "" for any other.
    std::function<QString(std::int16_t landCoverClass)> LandCoverClassName;
};

DataFileReaders& dataFileReaders();
