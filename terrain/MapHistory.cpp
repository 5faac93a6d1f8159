#include "terrain/MapHistory.h"

#include "core/PathText.h"
#include "terrain/MapState.h"

namespace terrain {

void RecordMapHistory(std::int16_t mode) {
    MapState& s = state();
    MapHistory& h = s.mapHistory;
    switch (mode) {
    case HistoryMode::Append: {
        MapHistoryEntry e;
        e.lat = s.mapHeader.lat;
        e.lon = s.mapHeader.lon;
        e.size = s.mapHeader.size;
        e.width = s.elevationGrid.columns();
        e.height = s.elevationGrid.rows();
        e.fileName = FileNameOf(s.MapFile);
        h.entries.push_back(e);
        h.current = std::int16_t(h.count());
        break;
    }
    case HistoryMode::Previous:
        if (h.current > 1) --h.current;
        break;
    case HistoryMode::Next:
        if (h.current < h.count()) ++h.current;
        break;
    default: return;
    }
    MapNotifier& notifier = MapNotifier::instance();
    emit notifier.historyChanged(h.current, h.count());
    if (mode != HistoryMode::Append && h.current >= 1) emit notifier.historyEntrySelected(h.current);
}

} // namespace terrain
