#pragma once
// The city picker ("Cities"): the places of cities.dat sorted by name; a
// click shows the place's position, OK makes it the pending map centre.
//
// The list is a view over the places as read (pools of names, one small
// record a place), every row of one height: showing five million places
// costs what showing a screenful does, and nothing is made or placed per
// row, neither when the list is filled nor when it is let go.
#include "overlays/CityList.h"
#include "overlays/UniformRowList.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class CityListModel;

class frmCity : public QDialog {
    Q_OBJECT
public:
    // What the picker is doing while it opens; Cancel acts in each.
    enum class Phase { Reading, Sorting, Filling, Showing };

    // Reads `path` (cities.dat of the program folder when empty).
    explicit frmCity(QWidget* parent = nullptr, const QString& path = QString());
    ~frmCity() override;

    UniformRowList* List1 = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar = nullptr;   // shown while a long file is read and sorted
    QPushButton* Command3 = nullptr;   // OK
    QPushButton* Command4 = nullptr;   // Cancel

    // Rows listed, and row i as the sorted list box wrote it (name, 100
    // blanks, TAB, latitude, TAB, longitude).
    int count() const;
    QString rowText(int row) const;
    // The text row i shows: the name, cut when it is too long to show.
    QString shownText(int row) const;
    // Selects row i alone, as a click does.
    void selectRow(int row);

    // The entry selected; none until a row is clicked, none again once it
    // is unselected.
    bool chosen() const { return m_chosen; }
    float chosenLon() const { return m_lon; }
    float chosenLat() const { return m_lat; }
    // Cancel was pressed (or a Stop came) while the picker opened: it
    // closed before it was ever used, and the places were let go.
    bool cancelled() const { return m_cancelled; }
    // A place was taken with OK as the list first showed, before the picker
    // waited for the user: it is closed with that answer (result()).
    bool answeredWhileOpening() const { return m_answeredWhileOpening; }

    void List1_Click();
    // Writes the chosen place into the pending map centre and closes; with
    // no place chosen the centre is left as it was.
    void Command3_Click();
    // Cancel and Esc close the picker in every phase: while the list is
    // read, sorted, filled or first shown as soon as that step notices
    // (within a fraction of a second), nothing chosen; afterwards at once.
    // A Stop from outside (TaskCode dropped to 0) while the list is read
    // ends the reading and lists the places read; later it closes too.
    void reject() override;
    void done(int result) override;

    // Tests: called as each phase begins, on the window thread.
    static void setPhaseHook(std::function<void(frmCity&, Phase)> hook);

private:
    void placeOverOwner(QWidget* parent);
    void load(const QString& path);
    bool enter(Phase phase);   // false when Cancel was pressed: stop opening
    void letGo();

    overlays::CityTable m_places;   // row i of List1 is m_places[i]
    CityListModel* m_model = nullptr;
    bool m_loading = false;
    bool m_stopAsked = false;     // a Stop from outside
    bool m_cancelAsked = false;   // Cancel or Esc while the picker opens
    bool m_cancelled = false;
    bool m_answeredWhileOpening = false;
    bool m_chosen = false;
    float m_lon = 0, m_lat = 0;
    QString m_name;
};

namespace overlays {
// Shows the picker modally over `parent`; true when a place was taken.
bool SelectCity(QWidget* parent);
} // namespace overlays
