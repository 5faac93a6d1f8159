// The profile export dialog (see frmExport.h).
#include "link/frmExport.h"

#include "core/FormTranslation.h"
#include "core/NumberText.h"
#include "core/ProgramSettings.h"
#include "core/Settings.h"
#include "core/TextBoxHelpers.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// Both limits serve the box binding and RecordCountFromText, so the two must move together. The
// upper one also has to fit std::int16_t, the type the count is stored in.
constexpr int kMinRecords = 3;
constexpr int kMaxRecords = 2000;
} // namespace

frmExport::frmExport(QWidget* owner, int profilePoints) : QDialog(owner) {
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Export path profile"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    Frame2 = new QGroupBox(QStringLiteral("Resolution"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Option2[0] = new QRadioButton(QStringLiteral("Original"), Frame2);
    Option2[1] = new QRadioButton(QStringLiteral("Custom"), Frame2);
    Label1 = new QLabel(QStringLiteral("Nb of records"), Frame2);
    Text1 = new QLineEdit(Frame2);
    BindWholeNumberBox(Text1, kMinRecords, kMaxRecords);
    auto* resolution = new QGridLayout(Frame2);
    resolution->addWidget(Option2[0], 0, 0, 1, 2);
    resolution->addWidget(Option2[1], 1, 0, 1, 2);
    resolution->addWidget(Label1, 2, 0);
    resolution->addWidget(Text1, 2, 1);

    Frame1 = new QGroupBox(QStringLiteral("Destination"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* destination = new QVBoxLayout(Frame1);
    const char* names[] = {"VlPath", "Notepad", "Google Earth"};
    for (int i = 0; i < 3; ++i) {
        Option1[std::size_t(i)] = new QRadioButton(QLatin1String(names[i]), Frame1);
        destination->addWidget(Option1[std::size_t(i)]);
    }
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    auto* frames = new QHBoxLayout;
    frames->addWidget(Frame2);
    frames->addWidget(Frame1);
    layout->addLayout(frames);
    layout->addWidget(Command1, 0, Qt::AlignRight);

    // clicked comes only from the user, not from setChecked, so the constructor has to call
    // Option1_Click itself. toggled also fires on setChecked, and for both buttons of a switch;
    // Option2_Click only reads the state, so running twice does no harm.
    for (int i = 0; i < 3; ++i)
        connect(Option1[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    for (QRadioButton* o : Option2) connect(o, &QRadioButton::toggled, this, [this] { Option2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    // Form_Load
    TranslateForm(this);
    // The setting holds the button index, not the Destination value. Clamping keeps a stray number
    // from indexing past Option1: a stored 7 picks button 2.
    const int stored = std::clamp(ReadSettingInt(QStringLiteral("pflExport"), 0), 0, 2);
    Option1[std::size_t(stored)]->setChecked(true);
    Option1_Click(stored);
    // Added after TranslateForm, to whatever text the button then carries.
    Option2[0]->setText(Option2[0]->text() + QStringLiteral(" (") + QString::number(profilePoints) +
                        QLatin1Char(')'));
    const std::int16_t count = programSettings().link.ExportRecordCount;
    // A stored 0 means the profile's own points. With 0 stored and 501 points the box shows 501,
    // greyed, and "Original" is checked; with 250 stored it shows 250 and "Custom" is checked.
    Text1->setText(QString::number(count != 0 ? int(count) : profilePoints));
    Option2[count > 0 ? 1 : 0]->setChecked(true);
    Option2_Click();
    // Fixed last, because translation and the added point count change the widths.
    setFixedSize(sizeHint());
}

std::optional<std::int16_t> frmExport::RecordCountFromText(const QString& text) {
    const std::optional<double> typed = ParseUserNumber(text);
    // A record count is whole: "10.5" is refused, not rounded.
    if (!typed || *typed != std::nearbyint(*typed) || *typed < kMinRecords || *typed > kMaxRecords) return std::nullopt;
    // The value is already known to be whole and within 3..2000, so the cast loses nothing.
    return std::int16_t(std::nearbyint(*typed));
}

// The index is shifted by one to match Destination, where 0 means cancelled. The setting is
// written on the click, so the choice is remembered even when the dialog is then cancelled.
void frmExport::Option1_Click(int i) {
    m_chosen = i + 1;
    WriteSetting(QStringLiteral("pflExport"), QString::number(i));
}

void frmExport::Option2_Click() { Text1->setEnabled(Option2[1]->isChecked()); }

void frmExport::Command1_Click() {
    // A count that is not wholly a number in range keeps the one stored.
    std::int16_t& count = programSettings().link.ExportRecordCount;
    if (!Option2[1]->isChecked()) count = 0;
    else if (const std::optional<std::int16_t> typed = RecordCountFromText(Text1->text())) count = *typed;
    // Only OK copies the choice here; closing any other way leaves kCancelled.
    m_destination = m_chosen;
    accept();
}

QString ProposedExportName(const QString& coverageFile) {
    const QFileInfo coverage(coverageFile);
    // A bare file name would resolve to the current folder, which exists; requiring a slash sends
    // it to the setting instead.
    if (!coverageFile.isEmpty() && !coverageFile.endsWith(QLatin1Char('/')) && coverage.dir().exists() &&
        coverageFile.contains(QLatin1Char('/'))) {
        const QDir folder = coverage.dir();
        for (int k = 0; k <= 32767; ++k) {
            const QString candidate = QStringLiteral("profile%1").arg(k);
            // Any extension takes a number, hidden files included: with profile0.txt and
            // profile1.kml present, the result is profile2.txt.
            if (folder.entryList({candidate + QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty())
                return folder.filePath(candidate + QStringLiteral(".txt"));
        }
    }
    // Also reached when every number up to 32767 is taken.
    return ReadSetting(QStringLiteral("profile"), platform::ProgramFolder() + QStringLiteral("/profile.txt"));
}
