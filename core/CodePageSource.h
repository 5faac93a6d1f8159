#pragma once
// Where the code-page layer (CodePage.h) finds the current code page. The
// language layer holds it (`CodePage` of its state) and sits above the
// code-page layer, which it uses to read its own file; so it hands the code
// page down through this hook when its state is made, instead of the
// code-page layer reaching up to it.

// The current code page (0 = the system's) comes from `source` from now on.
// Unset, it is 0, which is also the language layer's value before it loads.
void SetCurrentCodePageSource(int (*source)());
