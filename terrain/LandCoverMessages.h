#pragma once
// Problems with land-cover files (a short tile, a landheight.dat that is no
// text, a failed download). Point queries run hundreds of times a profile,
// so each problem is told to the user once per run of the program.
#include <QString>

namespace terrain {

// Shows `text` in a message box unless the same text was shown before.
void ReportLandCoverProblemOnce(const QString& text);

// Forgets what was shown (tests).
void ForgetReportedLandCoverProblems();

} // namespace terrain
