#pragma once
// The city picker ("Cities"): the places of cities.dat sorted by name; a
// click shows the place's position, OK makes it the pending map centre.
#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

class frmCity : public QDialog {
    Q_OBJECT
public:
    // Reads `path` (cities.dat of the program folder when empty).
    explicit frmCity(QWidget* parent = nullptr, const QString& path = QString());

    QListWidget* List1 = nullptr;
    QLabel* Label1 = nullptr;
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

private:
    bool m_chosen = false;
    float m_lon = 0, m_lat = 0;
    QString m_name;
};

namespace overlays {
// Shows the picker modally over `parent`; true when a place was taken.
bool SelectCity(QWidget* parent);
} // namespace overlays
