#pragma once
// Connects the unit editors to the parts above the network: the markers and
// the cursor on the picture windows, the main window's unit icons, and the
// unit numbers kept by the link, coverage and live tools, which follow a
// reordering of the units. Also the networks window's antenna list and aiming.
void ConnectUnitEditors();
