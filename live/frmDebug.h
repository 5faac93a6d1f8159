#pragma once
// The channel monitor: one row per unit number, rewritten with the last line
// received for it and a count of its lines; row 0 takes relayed "$" lines.
#include <QWidget>

#include <cstdint>
#include <vector>

class QListWidget;

namespace live {

// Counts wrap at 20 bits, as the monitor always showed them.
inline constexpr std::uint32_t kMonitorCountModulo = 1u << 20;

class frmDebug : public QWidget {
    Q_OBJECT
public:
    // rows: the number of units; the window keeps that many unit rows.
    explicit frmDebug(int units, QWidget* parent = nullptr);
    ~frmDebug() override;

    // Rewrites one row with the text and the row's count; rows outside the
    // list are ignored.
    void change(int row, const QString& text);

    QListWidget* list() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void restorePlacement();
    void savePlacement();

    QListWidget* m_list = nullptr;
    std::vector<std::uint32_t> m_counts;
};

// Opens the monitor (or raises the open one) and routes the channel's lines
// to it while it is open.
frmDebug* ShowChannelMonitor(QWidget* owner);

} // namespace live
