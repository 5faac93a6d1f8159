#pragma once
// Joins the parts of the program at start-up: each part reaches the others
// through the hooks it declared (network::neighbours, terrain::neighbours,
// the main window's hooks and poll hooks, the picture links); here those
// hooks are set to the parts that serve them, and the main window gets its
// file commands and its orderly exit. Hooks of parts that are not built yet
// stay unset, so their steps are passed over.
class frmMain;

void ConnectSubsystems(frmMain* main);
