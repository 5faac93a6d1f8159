#pragma once
// The city picker ("Cities"): the places of cities.dat sorted by name; a
// click shows the place's position, OK makes it the pending map centre.
#include "overlays/CityList.h"

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

class frmCity : public QDialog {
    Q_OBJECT
public:
    // Reads `path` (cities.dat of the program folder when empty).
    explicit frmCity(QWidget* parent = nullptr, const QString& path = QString());

    QListWidget* List1 = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar = nullptr;   // shown while a long file is read
    QPushButton* Command3 = nullptr;   // OK
    QPushButton* Command4 = nullptr;   // Cancel

    // The entry selected; none until a row is clicked, none again once it
    // is unselected.
    bool chosen() const { return m_chosen; }
    float chosenLon() const { return m_lon; }
    float chosenLat() const { return m_lat; }

    void List1_Click();
    // Writes the chosen place into the pending map centre and closes; with
    // no place chosen the centre is left as it was.
    void Command3_Click();
    // Cancel and Esc: while the list is read they stop the reading (the
    // places read stay listed); afterwards they close the picker.
    void reject() override;

private:
    void placeOverOwner(QWidget* parent);
    void load(const QString& path);

    std::vector<overlays::CityEntry> m_entries;   // row i of List1 is m_entries[i]
    bool m_loading = false;
    bool m_chosen = false;
    float m_lon = 0, m_lat = 0;
    QString m_name;
};

namespace overlays {
// Shows the picker modally over `parent`; true when a place was taken.
bool SelectCity(QWidget* parent);
} // namespace overlays
