#pragma once
// The settings the start-up reads into the state of every part of the
// program, step by step (each function is one step of Main), and the signal
// colour scale it starts with. Every value has its default; a stored text
// that does not convert leaves the value its step found.
#include <QRgb>

#include <array>

// Home position and the cursor read-out's fields (HomeLat, HomeLon,
// HomeSize, CursLabel; CursLabel without the marker bit 32 gains the
// elevation, land-cover and marker bits).
void ReadHomeAndCursorSettings();

// Land cover: LandCoverFile, LandHeightFile (default: landheight.dat in the
// program folder), and the terrain switches and elevation layers (UseLandCover,
// SRTMuse, mapNoData, DATASOURCE0..4, DRV0..4, IGNMIS).
void ReadLandCoverAndTerrainSettings();

// Files, imagery and drawing: LastProject (the network to reopen), the ADRG
// and object folders, the imagery caches and download modes, land-cover
// tiles, the drawing font and options, the link heights and profile size,
// the colour files, the PNG options, the web version check, the proxy, the
// radio-system library and the slave rule.
void ReadFileAndDrawingSettings();

// The name of the network in memory when no last network is stored.
QString NetworkNameWithoutLastNetwork();

// The GPS receiver and the UDP position channel (GPSstatus never resumes a
// play-back: its bit 2 is cleared).
void ReadGpsSettings();

// The APRS link.
void ReadAprsSettings();

// The last ones: coverage block size and options, keep choice, unit list
// filter, network height on 3D pictures, S-meter scales.
void ReadLastSettings();

// The signal colour scale before any colour file is read: white, a ramp
// from blue over green to red, and a red rose for index 11.
std::array<QRgb, 12> StartupSignalRamp();
