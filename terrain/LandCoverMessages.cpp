/*
 * Holds back repeated land-cover warnings by comparing whole message texts, so the same problem in
 * another file, named in its text, is still shown.
 */
#include "terrain/LandCoverMessages.h"

#include "core/UserMessages.h"

#include <QSet>

namespace terrain {
namespace {

QSet<QString>& reported() {
    static QSet<QString> texts;
    return texts;
}

} // namespace

void ReportLandCoverProblemOnce(const QString& text) {
    if (reported().contains(text)) return;
    reported().insert(text);
    ShowMessage(text, MsgStyle::Exclamation);
}

void ForgetReportedLandCoverProblems() { reported().clear(); }

} // namespace terrain
