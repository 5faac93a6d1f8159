#pragma once
// The state the program runs its engines in, made before any timing: every
// benchmark's main() makes its Qt application object and then calls
// StartProgramState(). Engines timed in a bare process can read several
// times faster than they run in the program: Qt's start-up and its seeded
// string hashing leave the processor's upper vector state dirty (see
// vltdlx32/VectorState.h), and a benchmark that skipped them would hide
// what the program pays.
namespace bench {

// As the program's start-up: the application's name, the settings store
// chosen, and the installation's identifier read and written through it.
// The store is a vlt.ini in a temporary folder of the benchmark's own, never
// the user's settings. Needs the application object (QCoreApplication or
// above) made first.
void StartProgramState();

} // namespace bench
