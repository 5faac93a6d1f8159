#include "network/NetParameterNames.h"

#include "core/ValueHelpers.h"

namespace network {

namespace {
constexpr int kFirstClimate = 1;
constexpr int kVariabilityKinds = 100;   // the hundreds hold the additional loss kind
} // namespace

const QStringList& PolarizationNames() {
    static const QStringList names{QStringLiteral("Horizontal"), QStringLiteral("Vertical")};
    return names;
}

const QStringList& VariabilityNames() {
    static const QStringList names{QStringLiteral("Spot"), QStringLiteral("Accidental"), QStringLiteral("Mobile"),
                                   QStringLiteral("Broadcast")};
    return names;
}

const QStringList& ClimateNames() {
    static const QStringList names{QStringLiteral("Equatorial"),
                                   QStringLiteral("Continental sub-tropical"),
                                   QStringLiteral("Maritime sub-tropical"),
                                   QStringLiteral("Desert"),
                                   QStringLiteral("Continental temperate"),
                                   QStringLiteral("Maritime temperate over land"),
                                   QStringLiteral("Maritime temperate over sea")};
    return names;
}

const QStringList& TopologyNames() {
    static const QStringList names{QStringLiteral("Voice net (Command/Subordinate/Rebroadcast)"),
                                   QStringLiteral("Data net, star topology (Master/Slave)"),
                                   QStringLiteral("Data net, cluster (Node/Terminal)")};
    return names;
}

const QStringList& LossKindNames() {
    static const QStringList names{QStringLiteral("City"), QStringLiteral("Forest")};
    return names;
}

const QStringList& TwoRayModeNames() {
    static const QStringList names{QStringLiteral("Normal"), QStringLiteral("Interference")};
    return names;
}

QString PolarizationName(int polarization) {
    const QStringList& names = PolarizationNames();
    return names[ClampVar(0, int(names.size()) - 1, polarization)];
}

QString VariabilityName(int statisticsMode) {
    const QStringList& names = VariabilityNames();
    return names[ClampVar(0, int(names.size()) - 1, statisticsMode % kVariabilityKinds)];
}

QString ClimateName(int climate) {
    const QStringList& names = ClimateNames();
    return names[ClampVar(kFirstClimate, int(names.size()), climate) - kFirstClimate];
}

} // namespace network
