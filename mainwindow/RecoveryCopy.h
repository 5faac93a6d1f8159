#pragma once
// The copy of a changed network that the program keeps when it is ended
// with no one to ask (SIGTERM, SIGHUP, the session's end that allows no
// question), and the next start's offer to open it.
//
// The copy is a network file like any other, so that it opens as a
// network: a ".net", or a text set (".csv" and its companions) for a network
// from a set or with texts a ".net" cannot hold; beside it a note (same name, ".txt") names the file the network
// came from. Both live in the user's own state folder ($XDG_STATE_HOME/
// Velatra, by default ~/.local/state/Velatra), the folder private to its
// owner and the files readable by their owner only: a network may hold what
// others should not read. Each run keeps its own copy ("Recovered
// network.net", then "Recovered network 2.net", ...): two programs ended by
// one logout lose nothing to each other. The next start names each copy
// and the network it came from and offers to open it; a copy goes once that
// question is answered, and when an exit of the run that kept it let the
// user decide about the network.
#include <QString>
#include <QStringList>

namespace mainwindow {

// The user's folder of kept copies.
QString RecoveryFolder();

// The copies kept in the folder, oldest first.
QStringList RecoveryCopies();

// The note beside a copy.
QString RecoveryNoteOf(const QString& copy);

// Keeps the current network in this run's copy when it has changed since
// it was last saved or opened (nothing to keep otherwise: a copy this run
// kept earlier goes). False, with the reason in *error, when it could not
// be kept.
bool KeepRecoveryCopy(QString* error = nullptr);

// Removes the copy this run kept, when it kept one.
void DropRecoveryCopy();

// At the start: for each copy kept, asks whether to open it, naming the
// copy and the network it came from. Yes opens it as that network, changed
// (its next save writes that network's file); No leaves the network as it
// was. Either way the copy goes, once it is open or declined. A copy older
// than its network's file (saved since) goes without a question.
void OfferRecoveryCopy();

} // namespace mainwindow
