#pragma once
// Loopback ports for tests that hand a port number to someone else: a helper
// program that listens on it later (gpsd, socat, cupsd, direwolf), or the
// program under test that must find nothing there.
#include <QtGlobal>

namespace testsupport {

// A port on 127.0.0.1 that no one else running these tests is given, free for
// TCP and UDP when asked, and held for this test process until it ends.
//
// Asking the kernel for port 0 and closing the probe is not enough under
// ctest -j: such ports come from the ephemeral range, from which every other
// test's listeners and every outgoing connection draw too, so between the
// probe's close and the helper's bind someone else can take the port (a gpsd
// that cannot bind then talks to another test's server). Ports here come from
// just below that range, and each is claimed by an abstract socket named after
// it, which every test process respects and the kernel drops when the
// process ends, however it ends.
quint16 ReserveLoopbackPort();

} // namespace testsupport
