#pragma once
// Directions and destinations on the sphere of radius 6367 km that every
// bearing, range and ring of the program uses.
#include "coordinates/GeoPoint.h"

// Direction of the vector (a, b) in degrees, 0 (included) to 360 (excluded);
// with north and east components it is the azimuth clockwise from north.
// (0, 0) gives 0.
double Atan2Deg(double a, double b);

// Arcsine in radians through the arctangent. The argument's square is capped
// at 0.999999, so ArcSin(1) is 1.5697968 (89.9427 degrees), not pi/2; the
// program's destinations near the poles carry that cap.
double ArcSin(double x);

// The point `distance_km` from the start along the great circle leaving it at
// `azimuth_deg`. False, with the outputs untouched, when the start or the
// destination is a pole (no direction is defined there).
bool DestinationPoint(double lat_deg, double lon_deg, double distance_km, double azimuth_deg,
                      float& destLat_deg, float& destLon_deg);
