// Precompiled for every window library: the engine headers plus Qt Widgets.
#include "Engine.h"

#include <QtWidgets>
