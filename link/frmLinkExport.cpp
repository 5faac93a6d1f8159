// Edit > Copy and Edit > Export to... of the radio link window.
#include "core/CommonDialogs.h"
#include "core/LoopGate.h"
#include "core/ProgramSettings.h"
#include "core/UserMessages.h"
#include "link/LinkExport.h"
#include "link/LinkState.h"
#include "link/frmExport.h"
#include "link/frmLink.h"
#include "network/NetworkModel.h"
#include "pictures/BusyPointer.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

#include "core/Settings.h"

using namespace radiolink;

void frmLink::menu1_Click(int index) {
    // The export asks through dialogs of this window (core/LoopGate.h).
    const OwnedLoop running(this);
    if (index == 1) copyLink();
    if (index == 3) exportLink();
}

// The profile as the window shows it (whatever view is on display) and the
// four detail lines of the last computation, joined by CR LF.
void frmLink::copyLink() {
    Picture4->setPictureSize(Picture1->ScaleWidth(), Picture1->ScaleHeight());
    Picture4->image() = Picture1->image().copy();
    Picture4->MakePersistent();

    auto* data = new QMimeData;
    data->setImageData(Picture4->Picture());
    const std::array<QString, 4>& lines = state().linkDetailLines;
    data->setText(QStringList(lines.begin(), lines.end()).join(QStringLiteral("\r\n")));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setMimeData(data);

    // The scratch picture gives its memory back.
    Picture4->clearPicture();
    Picture4->setPictureSize(1, 1);
}

void frmLink::exportLink() {
    // The profile in memory is the last link computed anywhere (a coverage,
    // the network matrix, another window): this link is computed again when
    // it is not its own, so that the dialog counts this link's points.
    if (!ProfileIsOfLink(TxUnit, RxUnit)) refreshProfile();
    const int points = state().pathProfile.intervals() + 1;
    int destination = frmExport::kCancelled;
    {
        frmExport dialog(this, points);
        dialog.exec();
        destination = dialog.destination();
    }
    if (destination < frmExport::kPathViewer) return;
    writeAndOpen(destination);
    // The resampling rewrote the profile's classes and losses: compute the
    // link again so that the window and the next export find them, whatever
    // happened to the export.
    menu2_Click(kProfileView);
}

void frmLink::writeAndOpen(int destination) {
    QString proposal = ProposedExportName(network::state().CovFile);
    const int entry = Combo2->currentIndex();
    const std::int16_t net = entry >= 0 && entry < int(NetChoices.size()) ? NetChoices[std::size_t(entry)] : 0;
    if (TxUnit <= 0 || RxUnit <= 0 || TxUnit == RxUnit) {
        ShowMessage(QStringLiteral("No valid data to export"));
        return;
    }
    // A link the window has no profile for is refused with the window's
    // reason, whatever the destination and record form: its file would carry
    // another link's ground under this link's names.
    if (!ProfileIsOfLink(TxUnit, RxUnit)) {
        ShowMessage(NoProfileReason.isEmpty() ? QStringLiteral("No valid data to export") : NoProfileReason,
                    MsgStyle::Exclamation);
        return;
    }
    const bool kml = destination == frmExport::kGlobeViewer;
    proposal = proposal.left(proposal.size() - 3) + (kml ? QStringLiteral("kml") : QStringLiteral("txt"));
    const QString path =
        kml ? ShowSaveFileDialog(this, proposal, QStringLiteral("Kml file (KML)"), QStringLiteral("*.kml"),
                                 QStringLiteral("Save profile"), QStringLiteral("kml"))
            : ShowSaveFileDialog(this, proposal, QStringLiteral("Text file (TXT)"), QStringLiteral("*.txt"),
                                 QStringLiteral("Save profile"), QStringLiteral("txt"));
    if (path.isEmpty()) return;
    WriteSetting(QStringLiteral("profile"), proposal);

    LinkExportResult result;
    {
        const pictures::BusyPointer hourglass;
        LinkExportInput in;
        in.unitA = TxUnit;
        in.unitB = RxUnit;
        in.net = net;
        in.recordCount = programSettings().link.ExportRecordCount;
        in.linkCaption = windowTitle().isEmpty() ? QStringLiteral("Radio Link") : windowTitle();
        result = ExportLink(path, in);
    }
    if (!result.written) {
        ShowMessage(QStringLiteral("The link was not exported.\n%1").arg(result.error), MsgStyle::Exclamation);
        return;
    }

    if (destination == frmExport::kPathViewer) {
        // The path is one argument and no shell sees it: spaces, quotes and
        // ";" reach the viewer as they are.
        const QString viewer = platform::ProgramFile(QStringLiteral("vlpatheng"));
        if (!QProcess::startDetached(viewer, {path}))
            ShowMessage(QStringLiteral("The path viewer %1 could not be started.").arg(viewer), MsgStyle::Exclamation);
    } else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        ShowMessage(QStringLiteral("No program could be started to open %1.").arg(path), MsgStyle::Exclamation);
    }
}
