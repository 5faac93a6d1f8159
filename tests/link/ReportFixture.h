#pragma once
// A two-net network for the network report, on a flat exact map, with the
// link matrix set by hand (the report reads it and computes nothing):
//   net 1 "Alpha", voice, 144 MHz: North (Command), South (Subordinate),
//     Relay (Rebroadcast), all with system 1 "Handheld" (no antenna file);
//     North-South 62 (relay 50), North-Relay 45 (unreachable), South-Relay
//     never computed;
//   net 2 "Bravo", star, 430 to 440 MHz: North (Master, antenna at 123.4
//     degrees) and Low (Slave, aimed at North, due south of it), system 2
//     "Dish link" with "yagi.ant" and a line loss of -12.5 dB; their link
//     has a margin of -3 dB (47).
// Unit 4 is disabled and member of both nets: it is listed nowhere. Unit 5
// (Low) lies off the map: it is missing from the active units but is a
// member of net 2.
#include "LinkFixture.h"

#include "link/NetworkReport.h"
#include "platform/ProgramFolder.h"

namespace linktest {

class ReportTest : public LinkTest {
protected:
    // Tests that write report.txt point the program folder at their own
    // folder; it is restored for the tests that follow.
    QString savedProgramFolder;

    void TearDown() override {
        platform::SetProgramFolder(savedProgramFolder);
        LinkTest::TearDown();
    }

    void SetUp() override {
        LinkTest::SetUp();
        savedProgramFolder = platform::ProgramFolder();
        makeExactMap(65, 65, 111.0, [](int, int) { return 120; });
        terrain::MapState& map = terrain::state();
        map.mapHeader.lat = 45.5f;
        map.mapHeader.lon = 7.5f;
        map.MapFile = QStringLiteral("/home/user/Maps/Alps.map");

        network::ReDimNetwork(2, 5, 2);
        network::NetworkState& s = network::state();
        s.ProjectFile = QStringLiteral("/home/user/Nets/Club.csv");
        const char* names[] = {"", "North", "South", "Relay", "Spare", "Low"};
        for (int u = 1; u <= 5; ++u) s.units[u].name.set(QString::fromLatin1(names[u]));
        placeOnExactMap(1, 32, 48, 350);
        placeOnExactMap(2, 32, 16, 120);
        placeOnExactMap(3, 48, 32, 95.5f);
        placeOnExactMap(4, 16, 32, 100);
        s.units[4].flags = 0;
        placeUnit(5, 44.0, 7.5, -12);   // south of the map, due south of North

        s.systems[1].name.set(QStringLiteral("Handheld"));
        s.systems[1].txPower_W = 5;
        s.systems[2].name.set(QStringLiteral("Dish link"));
        s.systems[2].lineLoss_dB = -12.5f;
        s.systemExtras[2].antennaType = QStringLiteral("yagi.ant");
        s.systemExtras[2].supplementalLoss_dBpm = 0.05f;

        network::NetRecord& alpha = s.nets[1];
        alpha.name.set(QStringLiteral("Alpha"));
        alpha.minFrequency_MHz = alpha.maxFrequency_MHz = 144;
        alpha.topology = network::kVoiceNet;
        join(1, 1, 0, 1);
        join(1, 2, 1, 1);
        join(1, 3, 2, 1);
        join(1, 4, 0, 1);

        network::NetRecord& bravo = s.nets[2];
        bravo.name.set(QStringLiteral("Bravo"));
        bravo.minFrequency_MHz = 430;
        bravo.maxFrequency_MHz = 440;
        bravo.topology = network::kStarNet;
        bravo.statisticsMode = 103;      // broadcast, city
        s.additionalLossPercent[2] = 12.5;
        join(2, 1, 0, 2);
        join(2, 5, 1, 2);
        join(2, 4, 1, 2);
        s.antennaAzimuth(2, 1) = 1234;
        s.antennaAzimuth(2, 5) = std::int16_t(network::kAimedAtUnit + 1);

        radiolink::LinkMatrix& m = link().linkMatrix;
        m.reset(2, 5);
        m(1, 2, 1) = 62;   // direct entries (k, q, p)
        m(1, 1, 2) = 50;   // relay entries (k, p, q)
        m(1, 3, 1) = 45;
        m(2, 5, 1) = 47;
    }
};

} // namespace linktest
