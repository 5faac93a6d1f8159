#pragma once
// frmObs: the observation options: the distance between the eyes of the
// stereo views, and the frame rate and speed of the flights. Every change of
// a box is taken at once; Cancel puts back what the dialog found.
#include "views/Observation.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class frmObs : public QDialog {
    Q_OBJECT
public:
    explicit frmObs(QWidget* owner = nullptr);
    QLineEdit* Text1 = nullptr;   // distance between eyes, m
    QLineEdit* Text2 = nullptr;   // frames per second
    QLineEdit* Text3 = nullptr;   // speed, m/s
    QPushButton* Command1 = nullptr;   // OK
    QPushButton* Command2 = nullptr;   // Cancel

private:
    views::ObserveOptions m_found;
};
