// ComputeNetworkLinks: the pair loop of the link matrix and the rebroadcast
// pass over its nets.
#include "link/NetworkLinks.h"

#include "core/ProgramSettings.h"
#include "core/TaskControl.h"
#include "core/ValueHelpers.h"
#include "link/LinkParameters.h"
#include "link/LinkState.h"
#include "link/PathProfile.h"
#include "link/ProfileVoids.h"
#include "network/NetworkModel.h"

#include <chrono>
#include <cmath>

namespace radiolink {

namespace {

// Roles by topology: voice 0 Command, 1 Subordinate, 2 Rebroadcast; star
// 0 Master, 1 Slave; cluster 0 Node, 1 Terminal. Two members of role 1 never
// link directly.
constexpr std::uint8_t kSubordinateRole = 1;
constexpr std::uint8_t kVoiceRelayRole = 2;
constexpr std::uint8_t kClusterRelayRole = 0;
// A voice net relays through its Rebroadcast members once.
constexpr int kVoiceHopLimit = 1;
// Relay entries count resends down from 50; more than 40 is not searched.
constexpr int kMaxHopLimit = 40;
// The pass needs a relay and two members it connects.
constexpr int kMinRelayMembers = 3;
// Pacing of the window events in the pair loop.
constexpr double kEventInterval_s = 0.5;
// Margins are stored as 50 + dB within these bounds.
constexpr int kLowestDirectEntry = 1;
constexpr int kHighestDirectEntry = 99;

std::function<double()>& clockOverride() {
    static std::function<double()> clock;
    return clock;
}

double clock_s() {
    if (clockOverride()) return clockOverride()();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool visible(const network::NetRecord& net) { return net.topology > 255; }
int topologyKind(const network::NetRecord& net) { return net.topology & 0xFF; }

bool enabled(const network::UnitRecord& unit) { return (unit.flags & network::kUnitEnabled) != 0; }

bool member(std::uint8_t membership) { return (membership & network::kMemberBit) != 0; }
std::uint8_t role(std::uint8_t membership) { return membership & network::kRoleMask; }

// With "Slave unit must have a directional antenna pointing toward a
// master": the slave `x` links to `other` only with a directional antenna
// aimed at it.
bool slaveAimedAt(const network::NetworkState& s, int net, int x, int other) {
    const int system = s.systemNumber(net, x);
    const network::SystemExtra* extra = s.systemExtras.contains(system) ? &s.systemExtras[system] : nullptr;
    return extra && !extra->antennaType.isEmpty() &&
           s.antennaAzimuth(net, x) == network::kAimedAtUnit + other;
}

bool pairLinked(const network::NetworkState& s, int net, int a, int b, bool setSlave) {
    const std::uint8_t roleA = role(s.membership(net, a));
    const std::uint8_t roleB = role(s.membership(net, b));
    if (topologyKind(s.nets[net]) == network::kStarNet && setSlave)
        return (roleA == kSubordinateRole && slaveAimedAt(s, net, a, b)) ||
               (roleB == kSubordinateRole && slaveAimedAt(s, net, b, a));
    return !(roleA == kSubordinateRole && roleB == kSubordinateRole);
}

// The pair loop. False when the user stopped the run.
bool computePairs(bool allNets) {
    const network::NetworkState& s = network::state();
    LinkMatrix& matrix = state().linkMatrix;
    // The value in memory: the networks window changes it at once, and the
    // settings store only gets it at program exit.
    const bool setSlave = programSettings().editors.SetSlave;
    const int units = s.units.count();
    int pairs = 0;
    double lastEvents_s = clock_s();
    for (int a = 1; a < units; ++a) {
        if (!enabled(s.units[a])) continue;
        for (int b = a + 1; b <= units; ++b) {
            if (!enabled(s.units[b])) continue;
            ++pairs;
            bool profileBuilt = false;
            int n = 0;
            for (int net = 1; net <= s.nets.count(); ++net) {
                if (!allNets && !visible(s.nets[net])) continue;
                if (!member(s.membership(net, a)) || !member(s.membership(net, b))) continue;
                if (!pairLinked(s, net, a, b, setSlave)) continue;
                // One profile per pair, for the first net that links it.
                // An end without ground is refused as the radio link window
                // refuses it: no antenna base, no link.
                if (!profileBuilt) {
                    n = LinkEndsWithoutGround(std::int16_t(a), std::int16_t(b)).isEmpty()
                            ? BuildLinkProfile(std::int16_t(a), std::int16_t(b), std::int16_t(net))
                            : 0;
                    profileBuilt = true;
                }
                if (n <= 0) break;
                SetLinkParameters(std::int16_t(a), std::int16_t(b), std::int16_t(net));
                const double margin_dB = ComputeLinkLoss(std::int16_t(a), std::int16_t(b), std::int16_t(net), 1);
                matrix(net, b, a) = DirectEntryForMargin(margin_dB);
                if (DirectLinkWorks(margin_dB)) matrix(net, a, b) = LinkMatrix::kDirectLink;
            }
            const double now_s = clock_s();
            if (now_s - lastEvents_s > kEventInterval_s) {
                lastEvents_s = now_s;
                SetProgress(pairs);
                JobYield(false);
                if (StopAsked()) return false;
            }
        }
    }
    SetProgress(pairs);
    return true;
}

} // namespace

std::uint8_t DirectEntryForMargin(double margin_dB) {
    const double m = std::nearbyint(margin_dB);
    if (std::isnan(m)) return kLowestDirectEntry;   // no number: a failed link
    return std::uint8_t(MaxVar(double(kLowestDirectEntry), MinVar(double(kHighestDirectEntry), m + 50)));
}

bool DirectLinkWorks(double margin_dB) { return std::nearbyint(margin_dB) >= 0; }

void SpreadRelayEntries(LinkMatrix& matrix, int net, const std::vector<RelayMember>& members,
                        std::uint8_t relayRole, int hopLimit) {
    const int m = int(members.size());
    std::vector<int> reach(members.size(), 0);
    const auto relayEntry = [&](int i, int j) -> std::uint8_t& {
        const int u = members[std::size_t(i)].unit, w = members[std::size_t(j)].unit;
        return u < w ? matrix(net, u, w) : matrix(net, w, u);
    };
    for (int h = 1; h <= hopLimit; ++h) {
        const int v = LinkMatrix::kDirectLink - h;
        bool changed = false;
        for (int r = 0; r < m; ++r) {
            if (members[std::size_t(r)].role != relayRole) continue;
            // reach(o) = 49 - s for a member the relay reaches with s < h
            // resends, 0 for the others and for the relay itself.
            for (int o = 0; o < m; ++o) {
                reach[std::size_t(o)] = 0;
                if (o == r) continue;
                const int t = relayEntry(o, r);
                if (t > v) reach[std::size_t(o)] = t - 1;
            }
            for (int l = 0; l < m; ++l) {
                for (int q = l + 1; q < m; ++q) {
                    // s(l) + s(q) + 1 <= h resends through this relay.
                    if (98 - reach[std::size_t(l)] - reach[std::size_t(q)] >= h) continue;
                    std::uint8_t& entry = relayEntry(l, q);
                    if (entry < v) {
                        entry = std::uint8_t(v);
                        changed = true;
                    }
                }
            }
        }
        if (!changed) return;
    }
}

void SetNetworkLinksClock(std::function<double()> clock) { clockOverride() = std::move(clock); }

void ComputeNetworkLinks(std::int16_t allNets) {
    BeginTask(Task::NetworkLinks);
    const network::NetworkState& s = network::state();
    const int units = s.units.count();
    double total = double(units) * (units - 1) / 2;
    // Drawing the network moves the same bar on from its middle.
    if (allNets == 0) total *= 2;
    taskState().ProgressTotal = float(total);
    state().linkMatrix.reset(s.nets.count(), units);

    if (!computePairs(allNets != 0)) return;

    LinkMatrix& matrix = state().linkMatrix;
    for (int net = 1; net <= s.nets.count(); ++net) {
        JobYield(false);
        if (StopAsked()) return;
        const network::NetRecord& n = s.nets[net];
        if (allNets == 0 && !visible(n)) continue;
        std::uint8_t relayRole = 0;
        int hopLimit = 0;
        switch (topologyKind(n)) {
        case network::kVoiceNet: relayRole = kVoiceRelayRole; hopLimit = kVoiceHopLimit; break;
        case network::kClusterNet: relayRole = kClusterRelayRole; hopLimit = n.maxRebroadcasts; break;
        default: continue;   // star nets have no relays; other kinds do not occur
        }
        std::vector<RelayMember> members;
        for (int u = 1; u <= units; ++u) {
            const std::uint8_t membership = s.membership(net, u);
            if (enabled(s.units[u]) && member(membership)) members.push_back({std::int16_t(u), role(membership)});
        }
        if (int(members.size()) < kMinRelayMembers || hopLimit > kMaxHopLimit) continue;
        SpreadRelayEntries(matrix, net, members, relayRole, hopLimit);
    }
}

} // namespace radiolink
