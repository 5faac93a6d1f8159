#pragma once
// A position in decimal degrees, longitude east positive and latitude north
// positive, in the single precision every position of the program is kept in.
struct GeoPoint {
    float lon_deg = 0;
    float lat_deg = 0;
};

// Degrees to radians, the one factor all coordinate code of the program uses.
inline constexpr double kDegToRad = 0.017453292519943278;
// Pi as the program writes it.
inline constexpr double kPi = 3.14159265358979;
// The sphere every distance and destination is computed on.
inline constexpr double kEarthRadius_km = 6367.0;
