#pragma once
// DownloadFile: the one routine through which the program fetches a file,
// over HTTP, HTTPS or FTP, or by copying it from a local or network path.
// It keeps one internet session (with the proxy of the settings) for the
// life of the program and one FTP connection of its own per long task,
// checks the first chunk against the destination's file kind, drives the
// status line and progress bar, and ends when the user stops the task.
//
// Results:
//   1  the destination was written: data arrived and its first chunk passed
//      the content check (for a local source: the copy exists);
//   0  no session, connection or request could be opened, the server
//      failed, a read or a write failed, or the remote file delivered no data;
//   2  the file is not on the server, its content was refused, the task was
//      stopped (or none was running), or the local source does not exist.
// A destination is only ever replaced by a complete, accepted file: what
// has arrived goes to a temporary file beside it, which a failure removes.
// Every destination is a file of the program's own (a temporary file, a tile
// of a cache): a link standing under its name is replaced, never written
// through.
#include <QString>

#include <cstdint>

namespace DownloadResult {
inline constexpr std::int16_t Failed = 0;
inline constexpr std::int16_t Done = 1;
inline constexpr std::int16_t Refused = 2;
} // namespace DownloadResult

// url: "http:", "https:", "ftp:/" or "smb:/" (any letter case) go to the
// internet; any other text is a file path ("\" read as "/").
// destination: the file to write; its extension chooses the content check.
// label: appended to the status line when announce is set.
// showErrors: failures in message boxes; otherwise on the status line for a
// second. announce: shows the label and, unless noProgress, starts task 19
// (which the caller ends). noProgress: leaves the progress bar and the task
// alone.
std::int16_t DownloadFile(const QString& url, const QString& destination, const QString& label,
                          bool showErrors, bool announce, bool noProgress);

// Closes the internet session, so that the next download opens a new one
// with the proxy setting of that moment. The FTP connection is left alone
// (it closes at the end of every task).
void CloseInternet();

// The warning "Unabled to get Map picture" / "Please verify your internet
// connexion".
void ShowMapDownloadError();

// "Get from internet... ": the status-line prefix of the imagery sources.
QString GetFromInternetCaption();

// Whether the first chunk of the last download to a PNG destination began
// like a PNG file.
bool PngHeaderSeen();

// What went wrong in the last DownloadFile that did not answer 1, naming the
// URL or file and the error ("" after a success). For callers that report
// failures in their own words.
QString LastDownloadError();   // any login in the address left out

namespace internet {

// Limits of every transfer. A server that does not answer within the connect
// time-out, or sends nothing for the stall time-out, fails the download.
struct DownloadLimits {
    long connectTimeout_s = 30;
    long stallTimeout_s = 60;
    // A certificate file trusted besides the system's (tests serve HTTPS with
    // a certificate of their own); empty: the system's trust store only.
    QString extraCaFile;
};
void SetDownloadLimits(const DownloadLimits& limits);
DownloadLimits GetDownloadLimits();

// The User-Agent header of every HTTP request: the program's name and
// version, "Velatra/1.0.0".
QString DownloadUserAgent();

// Tests only: every HTTP and HTTPS request goes to `schemeAndHost` (such as
// "http://127.0.0.1:8080") with its own path and query, so that one loopback
// server answers for every host the program names. Empty: requests go where
// their URL says. Not a setting and not in any window.
void SetTestHostOverride(const QString& schemeAndHost);
// The URL a request for `url` goes to under the override.
QString ApplyTestHostOverride(const QString& url);

// The FTP connection of the running task; EndTask closes it.
void CloseFtpConnection();

} // namespace internet
