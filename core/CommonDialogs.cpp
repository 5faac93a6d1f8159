#include "core/CommonDialogs.h"

#include "core/DrawFont.h"
#include "core/LoopGate.h"
#include "core/PathText.h"
#include "platform/NativeNames.h"

#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace {

constexpr int kCustomColorCount = 16;

// The folder part of an initial path (the current folder when it has none).
// A path that names an existing folder is that folder itself.
QString initialFolder(const QString& initial) {
    const QString trimmed = initial.trimmed();
    if (!trimmed.isEmpty() && QFileInfo(trimmed).isDir()) return QDir(trimmed).absolutePath();
    const QString folder = DirectoryOf(trimmed);
    return folder.isEmpty() ? QDir::currentPath() : QDir(folder).absolutePath();
}

QString initialName(const QString& initial) {
    const QString trimmed = initial.trimmed();
    if (trimmed.isEmpty() || QFileInfo(trimmed).isDir()) return QString();
    return FileNameOf(trimmed);
}

bool hasWildcard(const QString& name) {
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// A proposed name counts only when it names an existing file; a wildcard
// name counts when it matches one (in either letter case).
bool namesExistingFile(const QString& folder, const QString& name) {
    if (name.isEmpty()) return false;
    if (!hasWildcard(name)) return QFileInfo(QDir(folder).filePath(name)).isFile();
    return !QDir(folder).entryList({name}, QDir::Files).isEmpty();
}

// One pattern of a filter in the letter cases a file may carry.
QStringList patternVariants(const QString& pattern) {
    if (pattern == QLatin1String("*.*")) return {QStringLiteral("*")};
    QStringList variants{pattern};
    for (const QString& v : {pattern.toLower(), pattern.toUpper()})
        if (!variants.contains(v)) variants.append(v);
    return variants;
}

// The nearest folder above `path` (or itself) that outlives the run: its
// real bytes cut back until Qt can spell them and a folder stands there.
QString folderThatOutlivesTheRun(const QString& path) {
    QByteArray bytes = platform::NativePath(path);
    while (bytes.size() > 1) {
        if (platform::IsSpellableName(bytes)) {
            const QString spelled = QFile::decodeName(bytes);
            if (!platform::IsInAliasFolder(spelled) && QFileInfo(spelled).isDir()) return spelled;
        }
        const qsizetype slash = bytes.lastIndexOf('/');
        bytes.truncate(slash <= 0 ? 1 : slash);
    }
    return QStringLiteral("/");
}

// Qt's dialog keeps the folders it showed (the last one and its back list)
// in the toolkit's own settings file as it closes. A folder of this run's
// alias folders names nothing once the run ends: each is kept as the real
// folder above it that Qt can spell.
void keepNoAliasFoldersInTheDialogsMemory() {
    QSettings memory(QSettings::UserScope, QStringLiteral("QtProject"));
    memory.beginGroup(QStringLiteral("FileDialog"));
    // The alias root itself (reached through "Look in") stands for no folder
    // at all: it is forgotten.
    const auto outlasting = [](const QString& address) {
        const QUrl url(address);
        if (!url.isLocalFile()) return address;
        const QString path = url.toLocalFile();
        if (platform::IsInAliasFolder(path))
            return QUrl::fromLocalFile(folderThatOutlivesTheRun(path)).toString();
        if (platform::IsInAliasFolder(path + QStringLiteral("/1"))) return QString();
        return address;
    };
    const QString last = memory.value(QStringLiteral("lastVisited")).toString();
    if (outlasting(last) != last) memory.setValue(QStringLiteral("lastVisited"), outlasting(last));
    const QStringList history = memory.value(QStringLiteral("history")).toStringList();
    QStringList kept;
    for (const QString& address : history)
        if (const QString real = outlasting(address); !real.isEmpty() && !kept.contains(real)) kept.append(real);
    if (kept != history) memory.setValue(QStringLiteral("history"), kept);
}

QString runFileDialogItself(QWidget* owner, const FileDialogSetup& setup, QFileDialog::AcceptMode mode) {
    // The owner is not closed under its open dialog (LoopGate.h).
    const OwnedLoop running(owner);
    QFileDialog dialog(owner, setup.title);
    ShowNamesThatAreNotUtf8(dialog, setup.folder);
    dialog.setAcceptMode(mode);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !setup.askToReplace);
    // The open dialog accepts a name that does not exist yet, as callers
    // also use it to name a log file to be written.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!setup.filters.isEmpty()) {
        dialog.setNameFilters(setup.filters);
        dialog.selectNameFilter(setup.filters.first());
    }
    dialog.setDefaultSuffix(setup.defaultSuffix);
    if (!setup.fileName.isEmpty()) dialog.selectFile(setup.fileName);
    TakeTheNameInTheBox(dialog);
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.selectedFiles().value(0);
}

// The dialog writes its memory as it goes: it is mended once it has gone.
QString runFileDialog(QWidget* owner, const FileDialogSetup& setup, QFileDialog::AcceptMode mode) {
    const QString chosen = runFileDialogItself(owner, setup, mode);
    keepNoAliasFoldersInTheDialogsMemory();
    return chosen;
}

void fillGreysWhenUnset(std::array<QRgb, 16>& colors) {
    if (colors[0] != 0) return;
    for (int i = 1; i <= kCustomColorCount; ++i) {
        const int level = 16 * i - 1;   // 15, 31, ... 255
        colors[i - 1] = qRgb(level, level, level) & RGB_MASK;
    }
}

} // namespace

std::array<QRgb, 16>& customColors() {
    static std::array<QRgb, 16> colors{};
    return colors;
}

QStringList FileDialogFilters(const QString& filterName, const QString& filterPattern) {
    QStringList parts = (filterName + QChar(0) + filterPattern).split(QChar(0));
    while (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QRegularExpression(QStringLiteral("[; ]+")),
                                                   Qt::SkipEmptyParts))
            for (const QString& v : patternVariants(p.trimmed()))
                if (!patterns.contains(v)) patterns.append(v);
        const QString name = parts[i].trimmed();
        const QString list = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        filters.append(name.isEmpty() ? list : name + QLatin1Char(' ') + list);
    }
    return filters;
}

FileDialogSetup OpenFileDialogSetup(const QString& initial, const QString& filterName,
                                    const QString& filterPattern, const QString& title,
                                    const QString& defaultExt) {
    FileDialogSetup setup;
    setup.folder = initialFolder(initial);
    const QString name = initialName(initial);
    if (namesExistingFile(setup.folder, name)) setup.fileName = name;
    setup.filters = FileDialogFilters(filterName, filterPattern);
    setup.defaultSuffix = defaultExt;
    setup.title = title;
    return setup;
}

FileDialogSetup SaveFileDialogSetup(const QString& initial, const QString& filterName,
                                    const QString& filterPattern, const QString& title,
                                    const QString& defaultExt) {
    FileDialogSetup setup;
    setup.folder = initialFolder(initial);
    setup.fileName = initialName(initial);
    setup.filters = FileDialogFilters(filterName, filterPattern);
    setup.defaultSuffix = defaultExt;
    setup.title = title;
    return setup;
}

QString ShowOpenFileDialog(QWidget* owner, const QString& initial, const QString& filterName,
                           const QString& filterPattern, const QString& title,
                           const QString& defaultExt) {
    return runFileDialog(owner, OpenFileDialogSetup(initial, filterName, filterPattern, title, defaultExt),
                         QFileDialog::AcceptOpen);
}

QString ShowSaveFileDialog(QWidget* owner, const QString& initial, const QString& filterName,
                           const QString& filterPattern, const QString& title,
                           const QString& defaultExt, ReplaceQuestion ask) {
    FileDialogSetup setup = SaveFileDialogSetup(initial, filterName, filterPattern, title, defaultExt);
    setup.askToReplace = ask == ReplaceQuestion::Dialog;
    const QString path = runFileDialog(owner, setup, QFileDialog::AcceptSave);
    if (!path.isEmpty()) QDir::setCurrent(DirectoryOf(path));
    return path;
}

namespace {

// The "Look in" list names the folders the user knows: an alias folder of
// this run (which vanishes with it) is shown as the real folder it stands
// for. Only the names shown change; each entry still leads where it led.
void showRealFolders(QFileDialog& dialog) {
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    if (!combo || !combo->model()) return;
    QAbstractItemModel* model = combo->model();
    // Qt's list of places keeps each one's address in the role after the user's first.
    constexpr int kUrlRole = Qt::UserRole + 1;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, combo->modelColumn());
        const QString shown = index.data(Qt::DisplayRole).toString();
        const QUrl url = index.data(kUrlRole).toUrl();
        const QString path = url.isLocalFile() ? url.toLocalFile() : QDir::fromNativeSeparators(shown);
        if (!platform::IsInAliasFolder(path)) continue;
        const QString real = QDir::toNativeSeparators(platform::UserPath(path));
        if (real != shown) model->setData(index, real, Qt::DisplayRole);
    }
    const QString tip = platform::WithUserPaths(QDir::fromNativeSeparators(combo->toolTip()));
    if (tip != QDir::fromNativeSeparators(combo->toolTip())) combo->setToolTip(QDir::toNativeSeparators(tip));
    combo->update();
}

// Names the real folders in "Look in" before it is painted.
class RealFolderNames : public QObject {
public:
    explicit RealFolderNames(QFileDialog* dialog) : QObject(dialog), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) showRealFolders(*m_dialog);
        return QObject::eventFilter(watched, event);
    }

private:
    QFileDialog* m_dialog;
};

} // namespace

void ShowNamesThatAreNotUtf8(QFileDialog& dialog, const QString& folder) {
    // Qt's own dialog leaves such files out of its lists; it shows the alias
    // folder as the folder the user is in, under the real folder's name.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    const auto showThroughAlias = [&dialog](const QString& entered) {
        const QString alias = platform::AliasFolderFor(entered);
        if (!alias.isEmpty()) dialog.setDirectory(alias);
        showRealFolders(dialog);
    };
    const QString alias = platform::AliasFolderFor(folder);
    dialog.setDirectory(alias.isEmpty() ? folder : alias);
    showRealFolders(dialog);
    // The list is filled again as the folder changes, and its names given
    // again as the folder is read: they are named before every showing. A
    // name already real changes nothing, so this ends.
    if (auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("lookInCombo")))
        combo->installEventFilter(new RealFolderNames(&dialog));
    // Every way into a folder (double click, a typed name, back, the folder
    // list) ends in the file list's new root. The alias is set after the
    // change is done.
    if (auto* files = dialog.findChild<QFileSystemModel*>())
        QObject::connect(files, &QFileSystemModel::rootPathChanged, &dialog, showThroughAlias, Qt::QueuedConnection);
    else
        QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, showThroughAlias);
}

void TakeTheNameInTheBox(QFileDialog& dialog) {
    auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!box || !list || !list->selectionModel()) return;
    // The toolkit's dialog returns the file marked in its list before the
    // name in its box, and unmarks the proposed file only for keys typed
    // while the box has the keyboard focus: a name that reached the box
    // otherwise (typed as the dialog opened, before its window was active;
    // pasted; set by a helper) would be shown and then passed over for the
    // proposed file, which is then replaced. Any name put in the box unmarks
    // the files it does not name.
    QObject::connect(box, &QLineEdit::textChanged, &dialog, [&dialog, list](const QString& text) {
        QItemSelectionModel* marks = list->selectionModel();
        const QString name = text.trimmed();
        // Several quoted names are the toolkit's own way of listing a
        // selection of several files: left as they are.
        if (!marks || name.contains(QLatin1Char('"'))) return;
        const QString named = QDir::cleanPath(QDir(dialog.directory()).absoluteFilePath(name));
        for (const QModelIndex& row : marks->selectedRows()) {
            const QString marked = row.data(QFileSystemModel::FilePathRole).toString();
            if (row.data().toString() == name || QDir::cleanPath(marked) == named) continue;
            marks->select(row, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        }
    });
}

QColor ChooseColorDialog(QWidget* owner, const QColor& colour) {
    std::array<QRgb, 16>& colors = customColors();
    fillGreysWhenUnset(colors);
    for (int i = 0; i < kCustomColorCount; ++i) QColorDialog::setCustomColor(i, QColor::fromRgb(colors[i]));
    const OwnedLoop running(owner);
    QColorDialog dialog(colour, owner);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Custom colours the user set are offered again next time, cancelled or not.
    for (int i = 0; i < kCustomColorCount; ++i) colors[i] = QColorDialog::customColor(i).rgb() & RGB_MASK;
    return accepted ? dialog.selectedColor() : colour;
}

QFont DrawFontDialogStart() {
    const DrawFontState& state = drawFont();
    QFont font(state.DrawFontName.left(kFaceNameMaxLength));
    font.setPointSize(std::max<int>(1, state.DrawFontSize));
    font.setBold(state.DrawFontBold);
    font.setItalic(state.DrawFontItalic);
    return font;
}

void ChooseDrawFont(QWidget* owner) {
    DrawFontState& state = drawFont();
    const OwnedLoop running(owner);
    QFontDialog dialog(DrawFontDialogStart(), owner);
    if (dialog.exec() != QDialog::Accepted) return;
    const QFont chosen = dialog.selectedFont();
    state.DrawFontName = chosen.family().left(kFaceNameMaxLength);
    double points = chosen.pointSizeF();
    if (points <= 0 && chosen.pixelSize() > 0 && owner)
        points = chosen.pixelSize() * 72.0 / owner->logicalDpiY();
    if (points > 0) state.DrawFontSize = static_cast<std::int16_t>(qRound(points));
    // Semi-bold and heavier count as bold.
    constexpr int kBoldWeightThreshold = 550;
    state.DrawFontBold = chosen.weight() > kBoldWeightThreshold;
    state.DrawFontItalic = chosen.italic();
}

namespace {

QString browseForFolderItself(QWidget* owner, const QString& title, const QString& initial) {
    const OwnedLoop running(owner);
    QFileDialog dialog(owner, title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    const bool startsAtInitial = !initial.trimmed().isEmpty() && QFileInfo(initial.trimmed()).isDir();
    if (startsAtInitial) {
        ShowNamesThatAreNotUtf8(dialog, QDir(initial.trimmed()).absolutePath());
    } else {
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        ShowNamesThatAreNotUtf8(dialog, QFileInfo(desktop).isDir() ? desktop : QDir::homePath());
    }
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QFileInfo chosen(dialog.selectedFiles().value(0));
    return chosen.isDir() ? chosen.absoluteFilePath() : QString();
}

} // namespace

QString BrowseForFolder(QWidget* owner, const QString& title, int /*flags*/, const QString& initial) {
    const QString chosen = browseForFolderItself(owner, title, initial);
    keepNoAliasFoldersInTheDialogsMemory();
    return chosen;
}
