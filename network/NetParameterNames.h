#pragma once
// The names of a net's propagation settings, as the networks window captions
// its option buttons and the network report prints them. One table, so that
// the two always say the same.
#include <QString>
#include <QStringList>

namespace network {

// Captions by value: polarization 0..1, mode of variability 0..3, radio
// climate 1..7 (entry 0 is climate 1), topology kind 0..2, additional loss
// kind 1..2 (entry 0 is "City"), propagation mode 0..1 of the two-ray model.
const QStringList& PolarizationNames();
const QStringList& VariabilityNames();
const QStringList& ClimateNames();
const QStringList& TopologyNames();
const QStringList& LossKindNames();
const QStringList& TwoRayModeNames();

// The name of a net's value, the value clamped into its group's range (the
// variability taken modulo 100 first).
QString PolarizationName(int polarization);
QString VariabilityName(int statisticsMode);
QString ClimateName(int climate);

} // namespace network
