// The readers of the user's object files on any bytes: a track file drawn
// as lines and as areas, a labels file and cities.dat, a text object file,
// the object editor's loader and the city list. None may crash; every
// problem names the file; a file the editor loaded saves with a count that
// matches its point rows, the saved file draws without a word and loads
// back to the same rows; a file loaded without a word and saved untouched
// is written back byte for byte.
#include "fuzz/FuzzSupport.h"
#include "overlays/CityList.h"
#include "overlays/ObjectFiles.h"
#include "overlays/ObjectEditorRows.h"
#include "overlays/ObjectFileDrawing.h"
#include "overlays/ObjectFileReader.h"
#include "overlays/TextObjectImport.h"

#include <QImage>
#include <QRegularExpression>

using namespace overlays;

namespace {

PictureGeoRef smallMap() {
    PictureGeoRef g;
    g.Pictype = 1;
    g.lon1 = g.lon4 = -74;
    g.lon2 = g.lon3 = -73;
    g.lat1 = g.lat2 = 46;
    g.lat3 = g.lat4 = 45;
    g.ScaleWidth = 48;
    g.ScaleHeight = 32;
    return g;
}

void writeSeeds(const QString& folder) {
    fuzz::WriteSeed(folder, QStringLiteral("track.plt"),
                    "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in metre\r\nReserved 3\r\n"
                    "0,2,255,road\r\n4\r\n45.2,-73.8,1,0\r\n45.8,-73.1,0,0\r\n45.5,-73.5,1,0\r\n46.5,-72,0,0\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("labels.dat"),
                    "Velatra Labels\r\nFF,45.5,-73.5,Town,0,-1\r\nFF00,45.2,-73.2,Hill,4,FFFFFF\r\nFF,45.1,-73.9,Only\r\n");
    // Files the editor once damaged: points without a header, a blank
    // header line, labels under a track's name, a line of garbage among the
    // points, a point line of more than ten fields.
    fuzz::WriteSeed(folder, QStringLiteral("headerless.plt"),
                    "45.1,-73.2,1,0\r\n45.2,-73.3,0,0\r\n45.3,-73.4,0,0\r\n45.4,-73.5,0,0\r\n"
                    "45.5,-73.6,0,0\r\n45.6,-73.7,0,0\r\n45.7,-73.8,0,0\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("blankheader.plt"),
                    "OziExplorer Track Point File Version 2.1\r\n\r\nAltitude is in metre\r\nReserved 3\r\n"
                    "0,1,0,x\r\n2\r\n45.1,-73.2,1,0\r\n45.2,-73.3,0,0\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("labelsnamed.plt"),
                    "Velatra Labels\r\nFF,45.5,-73.5,Town,2,FF00\r\nFF00,45.2,-73.2,Hill,4,-1\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("garbage.plt"),
                    "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in metre\r\nReserved 3\r\n"
                    "0,1,0,x\r\n3\r\n45.1,-73.2,1,0\r\nhello there\r\n45.3,-73.4,0,0\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("wide.plt"),
                    "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in metre\r\nReserved 3\r\n"
                    "0,1,0,x,1,2,3,4\r\n2\r\n45.1,-73.2,1,0,a,b,c,d,e,f,g,h\r\n45.3,-73.4,0,\"1,5\"\r\n");
    // UTF-8 with a byte-order mark; a quoted text with a comma and quotes;
    // positions with letters and degrees; a style and a back colour that
    // are no values.
    fuzz::WriteSeed(folder, QStringLiteral("people.dat"),
                    "\xEF\xBB\xBFVelatra Labels\r\nFF,45.5,-73.5,\"Hill, \"\"North\"\"\",1,0\r\nFF,45.5 N,7.5,Peak\r\n"
                    "FF,45.5,7.5E,Peak\r\nFF,45\xC2\xB0" "30',7.5,Peak\r\nFF,1,2,Z\xC3\xBCrich \xE2\x9C\x93,x,blue\r\n");
    // Quotes that group nothing, quoted fields, short and long label rows,
    // blanks and tabs around fields.
    fuzz::WriteSeed(folder, QStringLiteral("quotes.dat"),
                    "Velatra Labels\r\nFF,45.2,-73.2,12\" gun,2,FF00\r\nFF,45.3,-73.3,\"Hill, North\" ,1,0\r\n"
                    "FF,45.4,-73.4,\"Open,0,-1\r\nFF,45.5,-73.5,Four\r\nFF,45.6,-73.6,Five,3\r\n"
                    "FF,45.7,-73.7,Seven,4,-1,x\r\n\tFF ,\t45.8 , -73.8,Tabs\t,0,-1\t\r\n");
    // Rows an untouched save once deleted or rewrote: colour and position
    // alone; a no-break space ending a row (UTF-8 C2 A0, code page A0) and
    // other blanks beyond ASCII (U+202F, U+2003, U+3000); lines no reader
    // takes, among them one without a line end; a Shift-JIS lead byte just
    // before a line end.
    fuzz::WriteSeed(folder, QStringLiteral("short.dat"),
                    "Velatra Labels\r\nFF,46.01,-73.29\r\nFF,45.5,-73.5,Town,0,-1\r\n FF , 45.6 ,-73.6 \n");
    fuzz::WriteSeed(folder, QStringLiteral("nbsp.dat"),
                    "Velatra Labels\r\nFF,45.5,-73.5,Town\xC2\xA0\r\nFF,45.6,-73.6,Hill,2,-1\xC2\xA0\r\n"
                    "\xC2\xA0" "FF,45.7,-73.7,Dale \xC2\xA0\t\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("nbsp1252.dat"),
                    "Velatra Labels\r\nFF,45.5,-73.5,Town\xA0\r\nFF,45.6,-73.6,Hill,2,-1\xA0\r\nFF,45.7,-73.7\xA0\n");
    fuzz::WriteSeed(folder, QStringLiteral("blanks.dat"),
                    "Velatra Labels\r\nFF,45.5,-73.5,Town\xE2\x80\xAF\r\nFF,45.6,-73.6,Hill\xE2\x80\x83\r\n"
                    "FF,45.7,-73.7,Dale\xE3\x80\x80\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("unreadable.dat"),
                    "Velatra Labels\r\nZZ,45.5,-73.5,Town,0,-1\r\nFF,45.6,-73.6,Hill\r\nFF,north,-73.5,Dale\r\n"
                    "FF,45.5\r\n\r\nFF,45.7,-73.7,Dale,0,-1\r\nrubbish");
    fuzz::WriteSeed(folder, QStringLiteral("unreadable.plt"),
                    "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in metre\r\nReserved 3\r\n"
                    "0,2,255,road\r\n2\r\n45.1,-73.2,1,0\xC2\xA0\r\nrubbish\r\n45.2,-73.3,0,0\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("leadbyte.dat"),
                    "Velatra Labels\r\nFF,35.68,139.77,\x93\x8C\x82\nFF,34.69,135.50,\x91\xE5\x8D\xE3\x82\r\n");
    // An unreadable last line without a line end after the rows, in a track
    // and a labels file: a row added after it goes on a line of its own.
    fuzz::WriteSeed(folder, QStringLiteral("open_junk.plt"),
                    "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\nAltitude is in metre\r\nReserved 3\r\n"
                    "0,2,255,road\r\n2\r\n45.1,-73.2,1,0\r\n45.2,-73.3,0,0\r\nGPS lost");
    fuzz::WriteSeed(folder, QStringLiteral("open_junk.dat"),
                    "Velatra Labels\r\nFF,45.5,-73.5,Alpha,0,-1\r\nFF,45.6,-73.6,Bravo,1,-1\r\ntrailing junk");
    // A track file of its first two lines; an empty one and a mark alone.
    fuzz::WriteSeed(folder, QStringLiteral("two_lines.plt"), "OziExplorer Track Point File Version 2.1\r\nWGS 84\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("markonly.plt"), "\xEF\xBB\xBF");
    // Nothing but a mark; a mark after control bytes on a header line.
    fuzz::WriteSeed(folder, QStringLiteral("markonly.dat"), "\xEF\xBB\xBF");
    fuzz::WriteSeed(folder, QStringLiteral("joined.plt"), QByteArray("\r\0\x04\0\0\0\xEF\xBB\xBF", 9));
    fuzz::WriteSeed(folder, QStringLiteral("cities.dat"), "FF,45.5,73.5,Montreal\r\nFF,46.8,71.2,Quebec,1,0\r\n");
    fuzz::WriteSeed(folder, QStringLiteral("objects.txt"),
                    "BEGIN STYLE\r\n255,2,1,65280\r\nEND\r\nBEGIN LINE\r\n45.2,-73.9\r\n45.7,-73.1\r\nEND\r\n"
                    "BEGIN NOTE\r\n45.5,-73.5,\"a, note\"\r\nEND\r\n");
}

// A note without the file and line it names: "<file>: line N: ".
QString withoutPlace(const QString& note) {
    static const QRegularExpression place(QStringLiteral("^.*?: line \\d+: "));
    return QString(note).remove(place);
}

void checkProblem(const QString& problem, const QString& path, const char* what) {
    if (!problem.isEmpty()) fuzz::CheckNamesFile(problem, path, what);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::Initialize(argc, argv, {"object_files", writeSeeds, true});
    // The style line given to a track file without a header carries the
    // time: a fixed one, so that a run reads the same series on any day.
    ObjectRowsClock() = [] { return QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC); };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    ObjectDrawTarget target;
    target.image = &image;
    target.geo = smallMap();
    target.labelFont = LabelFont(QStringLiteral("DejaVu Sans"), 8, false, false);
    target.drawTransparent = false;

    const QString plt = fuzz::WriteScratchFile(QStringLiteral("F1m-fuzz.plt"), data, size);
    checkProblem(DrawTrackFile(plt, false, target).problem, plt, "a track file problem (lines) names no file");
    checkProblem(DrawTrackFile(plt, true, target).problem, plt, "a track file problem (areas) names no file");

    const QString dat = fuzz::WriteScratchFile(QStringLiteral("fuzz.dat"), data, size);
    const ObjectDrawOutcome labelsDrawn = DrawLabelsFile(dat, false, target);
    checkProblem(labelsDrawn.problem, dat, "a labels file problem names no file");
    checkProblem(DrawLabelsFile(dat, true, target).problem, dat, "a cities file problem names no file");

    const QString txt = fuzz::WriteScratchFile(QStringLiteral("fuzz.txt"), data, size);
    checkProblem(DrawTextObjectFile(txt, image, target.geo, {}).problem, txt, "a text object problem names no file");

    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& path : {plt, dat}) {
        const ObjectLoadResult r = LoadObjectRows(path);
        checkProblem(r.problem, path, "an editor load problem names no file");
        for (const QString& note : r.notes) checkProblem(note, path, "an editor load note names no file");
        if (!r.loaded) continue;
        fuzz::Check(r.kind != ObjectKind::Track || r.rows.size() >= kTrackHeaderRows, "a track file loaded short");
        // What Save writes, from the rows' text alone and keeping the bytes
        // and line ends of the rows as read, the drawing takes whole and
        // Load reads back row for row (the count row is the count of the
        // points).
        const bool labels = r.kind == ObjectKind::Labels;
        // Untouched: every row as read, so every byte as read, unless the
        // load said what the save changes (a line left out, a count that
        // differs, a header made) or the count line is rewritten with the
        // count of the points (a count of 0 for "all of them").
        const bool countAsWritten =
            labels || (!r.headerPadded && r.rows[5] == QString::number(r.rows.size() - kTrackHeaderRows));
        if (r.notes.isEmpty() && r.notesMore == 0 && !r.truncated && countAsWritten) {
            const QByteArray untouched = ObjectFileBytes(r.rows, r.kind, r.text, r.origins());
            fuzz::Check(untouched == input, "an untouched save changes bytes the load said nothing about",
                        QString::fromLatin1(untouched.left(200).toHex(' ') + " | " + input.left(200).toHex(' ')));
        }
        QStringList expected = r.rows;
        if (!labels) expected[5] = QString::number(r.rows.size() - kTrackHeaderRows);
        else if (!IsLabelsHeaderLine(expected.front())) expected.prepend(QString::fromLatin1(kLabelsHeader));
        // From the rows' text alone the file is written anew: drawn and
        // loaded back without a word. Keeping the bytes of the rows as read,
        // it may still hold what the load remarked on (fields it does not
        // read, a style it reads as 0), but nothing new.
        QStringList remarked;
        for (const QString& note : r.notes) remarked << withoutPlace(note);
        for (const bool kept : {false, true}) {
            const QByteArray saved =
                kept ? ObjectFileBytes(r.rows, r.kind, r.text, r.origins()) : ObjectFileBytes(r.rows, r.kind, r.text);
            const QString back =
                fuzz::WriteScratchFile(labels ? QStringLiteral("L1saved.dat") : QStringLiteral("L1saved.plt"), saved);
            const ObjectDrawOutcome drawn =
                labels ? DrawLabelsFile(back, false, target) : DrawTrackFile(back, false, target);
            fuzz::Check(drawn.drawn && drawn.problem.isEmpty() && (kept || drawn.skipped.isEmpty()),
                        "a file the editor saved is not drawn whole",
                        drawn.problem + drawn.skipped.join(QLatin1Char('\n')));
            const ObjectLoadResult again = LoadObjectRows(back);
            bool notesAsBefore = true;
            for (const QString& note : again.notes)
                notesAsBefore = notesAsBefore && kept && (r.notesMore > 0 || remarked.contains(withoutPlace(note)));
            fuzz::Check(again.loaded && again.kind == r.kind && notesAsBefore && again.rows == expected,
                        "a file the editor saved loads back differently",
                        again.problem + again.notes.join(QLatin1Char('\n')) + QStringLiteral("\nrows read back (UTF-8): ") +
                            QString::fromLatin1(again.rows.join(QLatin1Char('|')).toUtf8().toHex(' ')) +
                            QStringLiteral("\nrows expected (UTF-8):  ") +
                            QString::fromLatin1(expected.join(QLatin1Char('|')).toUtf8().toHex(' ')));
            // A row added at the end has a line of its own, also after a
            // line the load kept unread that ended the file without a line
            // end; a track's count counts it.
            if (kept) {
                QStringList rows = r.rows;
                std::vector<ObjectRowOrigin> origins = r.origins();
                const QString added =
                    labels ? QStringLiteral("FF,1.00000,2.00000,Added,0,-1") : QStringLiteral("1.00000,2.00000,0,0");
                rows << added;
                origins.emplace_back();
                const QString withRow = fuzz::WriteScratchFile(
                    labels ? QStringLiteral("L1added.dat") : QStringLiteral("L1added.plt"),
                    ObjectFileBytes(rows, r.kind, r.text, origins));
                QStringList want = expected;
                want << added;
                if (!labels) want[5] = QString::number(rows.size() - kTrackHeaderRows);
                const ObjectLoadResult reread = LoadObjectRows(withRow);
                fuzz::Check(reread.loaded && reread.rows == want, "a row added at the end is not read back as added",
                            reread.problem + reread.notes.join(QLatin1Char('\n')));
            }
        }
    }
    // The city list names a row it leaves out; any word it says names the file.
    const CityList cities = ReadCityList(dat);
    checkProblem(cities.problem, dat, "a cities file problem names no file");
    // One header rule: the picker takes the longitudes as the map draws them.
    fuzz::Check(size == 0 || cities.note == labelsDrawn.note, "the city picker and the drawing read the header apart",
                cities.note + QLatin1Char('|') + labelsDrawn.note);
    for (const CityEntry& e : cities.entries) (void)CityRowText(e);
    return 0;
}
