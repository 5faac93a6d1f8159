// What the program keeps of every number box, found by walking the program:
// for each number box of each window a menu command opens, the box is given
// a good text and then a refused one, and the window is left by its OK,
// Draw or Apply button (or closed, when it offers none); the settings file
// must hold no refused text, and the window opened again by the same
// command must show the good number, read back from the model or the
// settings. An out-of-range text and the button again must leave it so. A
// window that saves a box's text, or a refused text, or nothing, fails here
// with its name and the box's.
#include "tests/app/WalkedWorld.h"

#include "core/NumberBox.h"
#include "core/NumberText.h"
#include "core/RangeBoxPair.h"
#include "core/TextBoxHelpers.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMap>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <sstream>

namespace {

using namespace syntheticworld;

// Windows that keep nothing of their number boxes by design: values worked
// with while the window stands and gone with it.
const QSet<QString>& KeepsNothing() {
    static const QSet<QString> forms = {
        QStringLiteral("frmRotate"),       // opens with 0 degrees and a factor of 1 every time
        QStringLiteral("frmConversion"),   // a converter: the numbers are worked on, not kept
        QStringLiteral("frmAntenna"),      // a viewer: its angles turn the pattern shown
        QStringLiteral("frmFox"),          // a row is kept only with a unit chosen and ticked
    };
    return forms;
}

// Boxes not kept as this walk expects: a fault still to mend, or a number
// the window by design does not keep (the reason beside it); the walk fails
// when one of them keeps its number, so that it leaves the list.
const QSet<QString>& NotKeptYet() {
    static const QSet<QString> boxes = {
        // The antenna height starts from the network's sensor height (the
        // observer height of visual coverage) and Compute uses it for the
        // report only: it is not written back to the network.
        QStringLiteral("frmHaat.QLineEdit[0]"),
        // The maximum range is kept by Draw (its own test types it under
        // German); the walked world offers Draw only with a mobile and a net
        // chosen, which this walk does not choose.
        QStringLiteral("frmCombine.ContentScroll/qt_scrollarea_viewport/ScrolledContent/QWidget/QLineEdit"),
        QStringLiteral("frmObject.Frame1/QLineEdit[0]"),           // a row's field, kept with the row
        // Map properties has no OK: the centre, pixels and size it shows are
        // the next map's, taken by Extract (which this walk does not start);
        // opened again it starts from the current map's header.
        QStringLiteral("frmMapPro.QGroupBox[0]/Text1"),
        QStringLiteral("frmMapPro.QGroupBox[0]/Text2"),
        QStringLiteral("frmMapPro.QGroupBox[1]/Text3"),
        QStringLiteral("frmMapPro.QGroupBox[1]/Text4"),
        QStringLiteral("frmMapPro.QGroupBox[2]/Text6"),
        // The fill elevation is kept in whole metres: 1.5 typed opens as 2.
        QStringLiteral("frmMapPro.QGroupBox[3]/Text8"),
    };
    return boxes;
}

// The box's place in its window: the object names from the window down, and
// which of the siblings of one name it is.
QString boxPath(const QWidget* window, const QWidget* box) {
    QStringList parts;
    for (const QWidget* w = box; w && w != window; w = w->parentWidget())
        parts.prepend(programwalk::NameAmongSiblings(w));
    return parts.join(u'/');
}

// A window set as the user would before its numbers matter: the proxy port
// is kept with a proxy in use.
void prepare(QWidget* window) {
    if (programwalk::FormClass(window) == QLatin1String("frmInterference")) {
        // Draw keeps the minimum signal and S/I; it is offered for a wanted,
        // an interfering and a mobile unit of one common net, chosen as the
        // user would from the three lists.
        QComboBox* lists[3] = {window->findChild<QComboBox*>(QStringLiteral("Combo1_0")),
                               window->findChild<QComboBox*>(QStringLiteral("Combo1_1")),
                               window->findChild<QComboBox*>(QStringLiteral("Combo1_2"))};
        auto* nets = window->findChild<QComboBox*>(QStringLiteral("Combo6"));
        if (!lists[0] || !lists[1] || !lists[2] || !nets || nets->count() > 0) return;
        const int n = lists[0]->count();
        for (int w = 0; w < n && nets->count() == 0; ++w)
            for (int i = 0; i < n && nets->count() == 0; ++i)
                for (int m = 0; m < n && nets->count() == 0; ++m) {
                    if (w == i || w == m || i == m) continue;
                    const int chosen[3] = {w, i, m};
                    for (int k = 0; k < 3; ++k) {
                        lists[k]->setCurrentIndex(chosen[k]);
                        Q_EMIT lists[k]->activated(chosen[k]);
                    }
                }
        QApplication::processEvents();
        return;
    }
    if (programwalk::FormClass(window) != QLatin1String("frmPreferences")) return;
    if (auto* pages = window->findChild<QListWidget*>(QStringLiteral("List1"))) pages->setCurrentRow(0);
    for (QCheckBox* useProxy : window->findChildren<QCheckBox*>())
        if (useProxy->text().remove(u'&') == QLatin1String("Use proxy") && !useProxy->isChecked()) useProxy->click();
    if (auto* host = window->findChild<QLineEdit*>(QStringLiteral("Text7")); host && host->text().trimmed().isEmpty())
        programwalk::TypeInto(host, QStringLiteral("proxy.lan"));
    QApplication::processEvents();
}

// A number box greyed until an option is ticked (a manual scale) is given
// the option, as the user would tick it; true when the box can be typed into.
bool enable(QWidget* window, QLineEdit* box) {
    if (box->isEnabled()) return true;
    for (QCheckBox* option : window->findChildren<QCheckBox*>()) {
        if (!option->isEnabled()) continue;
        option->click();
        QApplication::processEvents();
        if (box->isEnabled()) return true;
        option->click();
    }
    return false;
}

bool typable(const QLineEdit* box) {
    return box->isVisible() && !box->isReadOnly() &&
           !qobject_cast<QAbstractSpinBox*>(box->parentWidget()) && !qobject_cast<QComboBox*>(box->parentWidget()) &&
           box->property(kBoxKindProperty).toString() == QLatin1String(kNumberBoxKind);
}

QLineEdit* findBox(QWidget* window, const QString& path) {
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
        if (boxPath(window, box) == path) return box;
    return nullptr;
}

// The button that keeps what the window shows: OK, Draw or Apply.
QAbstractButton* keepButton(QWidget* window) {
    for (const char* caption : {"OK", "Draw", "Apply", "Compute"})
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (!qobject_cast<QPushButton*>(b) || !b->isVisible() || !b->isEnabled()) continue;
            if (b->text().remove(u'&').trimmed().compare(QLatin1String(caption), Qt::CaseInsensitive) == 0) return b;
        }
    return nullptr;
}

bool unbounded(double x) { return std::abs(x) >= std::numeric_limits<double>::max() / 2; }

bool near(std::optional<double> a, double b) {
    return a && std::abs(*a - b) <= 1e-6 * std::max(1.0, std::abs(b));
}

std::string describe(std::optional<double> v) { return v ? QString::number(*v, 'g', 10).toStdString() : "nothing"; }

// A good value of the box other than the one it holds: with a fraction
// where the box takes one.
std::optional<double> goodValue(const NumberBox& n) {
    const double min = n.minimum(), max = n.maximum();
    std::vector<double> candidates;
    if (n.wholeNumbers()) {
        for (const double v : {2.0, 3.0, std::ceil(min) + 1, std::ceil(min), std::floor(max)}) candidates.push_back(v);
    } else {
        for (const double v : {1.5, 2.5, min + 0.5, std::floor((min + max) / 2) + 0.5, (min + max) / 2, min, max})
            candidates.push_back(v);
    }
    for (const double v : candidates)
        if (std::isfinite(v) && v >= min && v <= max && !near(n.value(), v)) return v;
    return std::nullopt;
}

// As the user would type it under the locale in use ("," under German).
QString typed(double v) { return QLocale().toString(v, 'g', 12).remove(QLocale().groupSeparator()); }

std::optional<QString> outOfRangeText(const NumberBox& n) {
    if (!unbounded(n.maximum())) return typed(n.maximum() + std::max(10.0, std::abs(n.maximum())));
    if (!unbounded(n.minimum())) return typed(n.minimum() - std::max(10.0, std::abs(n.minimum())));
    return std::nullopt;
}

struct Found {
    QString form;
    programwalk::MenuCommand command;
    QString box;
};

class KeptNumbers : public WalkedWorld {
protected:
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        WalkedWorld::TearDown();
    }

    QString settingsText() const {
        QFile file(home.filePath(QStringLiteral("config/Velatra/Velatra.ini")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    QMap<QString, QString> settings() const {
        QMap<QString, QString> values;
        for (const QString& line : settingsText().split(u'\n')) {
            const qsizetype tab = line.indexOf(u'\t');
            if (tab > 0) values.insert(line.left(tab).toLower(), line.mid(tab + 1).trimmed());
        }
        return values;
    }

    // The settings the window wrote with the text as their value.
    QStringList settingsWritten(const QMap<QString, QString>& before, const QString& text) const {
        QStringList lines;
        const QMap<QString, QString> after = settings();
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (it.value() == text && before.value(it.key()) != text) lines << it.key() + u'\t' + it.value();
        return lines;
    }

    // Every number box the first window of each menu command shows.
    std::vector<Found> discover() {
        std::vector<Found> found;
        programwalk::MenuCommand current;
        bool first = true;
        programwalk::Walker walk(main, [&](QWidget* w, const QString&) {
            if (!first) return;
            first = false;
            prepare(w);
            for (QLineEdit* box : w->findChildren<QLineEdit*>())
                if (typable(box) && enable(w, box)) found.push_back({programwalk::FormClass(w), current, boxPath(w, box)});
        });
        // Each window is left as found: clicking windows through would change
        // the world the later windows open on (units cleared, nets left).
        walk.setClicksThrough(false);
        for (const programwalk::MenuCommand& c : commands()) {
            current = c;
            first = true;
            walk.runCommand(c);
            restorePicture();
        }
        return found;
    }

    std::vector<programwalk::MenuCommand> commands() const {
        std::vector<programwalk::MenuCommand> chosen;
        for (const programwalk::MenuCommand& c : programwalk::MenuCommands()) {
            if (programwalk::NotChosen(c.name) || programwalk::ChosenLast(c.name)) continue;
            QAction* item = main->menuItem(c.key);
            if (item && item->isEnabled()) chosen.push_back(c);
        }
        return chosen;
    }

    void restorePicture() { programwalk::BackToThePicture(main, picture); }

    // Opens the window by its command and hands its box to `act`.
    void withBox(const Found& f, const std::function<void(QWidget*, QLineEdit*)>& act) {
        bool first = true;
        programwalk::Walker walk(main, [&](QWidget* w, const QString&) {
            if (!first) return;
            first = false;
            if (programwalk::FormClass(w) != f.form) return;
            prepare(w);
            if (QLineEdit* box = findBox(w, f.box); box && typable(box) && enable(w, box)) act(w, box);
        });
        // The window is left by its own button (leave), not clicked through.
        walk.setClicksThrough(false);
        walk.runCommand(f.command);
        restorePicture();
    }

    // Leaves the window by its keeping button; a question the button asks
    // (keep the drawing?) is answered No, as the walk answers every window.
    static void leave(QWidget* window) {
        QAbstractButton* keep = keepButton(window);
        if (!keep) return;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [window] {
            QWidget* asked = QApplication::activeModalWidget();
            if (!asked || asked == window) return;
            if (auto* dialog = qobject_cast<QDialog*>(asked)) dialog->reject();
            else asked->close();
        });
        answer.start();
        keep->click();
        QApplication::processEvents();
    }

    // Every fault of one box, as the walk found it.
    std::vector<std::string> problems;
    struct Fault {
        std::vector<std::string>& to;
        std::ostringstream text;
        ~Fault() { to.push_back(text.str()); }
        template <class T>
        Fault& operator<<(const T& x) {
            text << x;
            return *this;
        }
    };
    Fault fault() { return Fault{problems, {}}; }

    // Every box the walk finds, under the language set now.
    void checkEveryBox() {
        const std::vector<Found> found = discover();
        ASSERT_FALSE(found.empty());
        QStringList filter = qEnvironmentVariable("VLT_KEPT_FORMS").split(u',', Qt::SkipEmptyParts);
        for (const Found& f : found)
            if (filter.isEmpty() || filter.contains(f.form)) checkBox(f);
    }

    void checkBox(const Found& f) {
        if (KeepsNothing().contains(f.form)) return;
        const QString key = f.form + u'.' + f.box;
        problems.clear();
        checkKept(f);
        if (NotKeptYet().contains(key)) {
            if (problems.empty())
                ADD_FAILURE() << key.toStdString() << " keeps its number now: take it off the list of boxes not kept yet";
            else
                std::fprintf(stderr, "not kept yet (listed): %s\n", problems.front().c_str());
            return;
        }
        for (const std::string& p : problems) ADD_FAILURE() << p;
    }

    void checkKept(const Found& f) {
        const std::string where = f.form.toStdString() + " (" + f.command.key.toStdString() + "), box " +
                                  f.box.toStdString();
        if (qEnvironmentVariableIsSet("VLT_WALK_TRACE")) std::fprintf(stderr, "kept: %s\n", where.c_str());
        std::optional<double> good;
        std::optional<double> before;
        std::optional<QString> outside;
        const QString refused = QStringLiteral("1.5x");
        // Open 1: a good text, then a refused one; the window is left as it offers.
        QMap<QString, QString> kept = settings();
        withBox(f, [&](QWidget* window, QLineEdit* box) {
            const NumberBox* n = NumberBox::of(box);
            before = n->value();
            good = goodValue(*n);
            outside = outOfRangeText(*n);
            if (!good) return;
            programwalk::TypeInto(box, typed(*good));
            // A range that follows another box (a minimum below a maximum)
            // may have moved since the window opened: nothing to check then.
            if (n->state() == NumberBox::State::OutOfRange) {
                good.reset();
                return;
            }
            if (!near(n->value(), *good)) {
                fault() << where << ": typed \"" << typed(*good).toStdString() << "\", the box holds "
                              << describe(n->value());
                good.reset();
                return;
            }
            programwalk::TypeInto(box, refused);
            leave(window);
        });
        if (!good) return;
        for (const QString& line : settingsWritten(kept, refused))
            fault() << where << ": the settings file holds the refused text: " << line.toStdString();

        // Open 2: the good number is what the window shows again.
        std::optional<double> shown;
        std::optional<double> held;   // what the box holds after the out-of-range text: the old number, or clamped
        bool opened = false;
        kept = settings();
        QString shownText;
        withBox(f, [&](QWidget* window, QLineEdit* box) {
            opened = true;
            shown = NumberBox::of(box)->value();
            shownText = box->text().trimmed();
            if (outside) {
                programwalk::TypeInto(box, *outside);
                held = NumberBox::of(box)->value();
                // A bound typed past its partner crosses the pair: a window
                // that refuses a crossed pair keeps the numbers it had.
                if (const RangeBoxPair* pair = RangeBoxPair::of(box); pair && pair->crossed()) before = shown;
                else before.reset();
                leave(window);
            }
        });
        if (!opened) return;   // the command no longer opens the window (a state another box changed)
        if (!near(shown, *good)) {
            fault() << where << ": typed " << describe(good) << " then \"" << refused.toStdString()
                          << "\" and left the window; opened again it shows " << describe(shown)
                          << (near(shown, before.value_or(NAN)) ? " (the number before: nothing was kept)" : "");
            return;
        }
        // The box shows the number as the user types it: the language's
        // decimal mark, and a text the box itself takes back.
        const QChar otherMark = QLocale().decimalPoint() == QStringLiteral(",") ? u'.' : u',';
        // (A window may show fewer digits than it holds: the text is read
        // to a thousandth of the number.)
        const std::optional<double> read = ParseUserNumber(shownText);
        if (!read || std::abs(*read - *good) > 1e-3 * std::max(1.0, std::abs(*good)) || shownText.contains(otherMark))
            fault() << where << ": typed \"" << typed(*good).toStdString() << "\"; opened again the box shows \""
                    << shownText.toStdString() << "\", which reads as " << describe(read);
        if (!outside || !held) return;
        for (const QString& line : settingsWritten(kept, *outside))
            fault() << where << ": the settings file holds the out-of-range text: " << line.toStdString();
        // Open 3: what the box held after the out-of-range text (the good
        // number, or the range's end where the box clamps; the number
        // before where the text crossed its pair) is kept.
        withBox(f, [&](QWidget*, QLineEdit* box) { shown = NumberBox::of(box)->value(); });
        if (!near(shown, *held) && !(before && near(shown, *before)))
            fault() << where << ": after the out-of-range \"" << outside->toStdString() << "\" the box held "
                          << describe(held) << "; opened again it shows " << describe(shown);
    }
};

TEST_F(KeptNumbers, EveryWindowKeepsTheNumberItsBoxHolds) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    checkEveryBox();
}

// Typed in the language's own digits and mark ("\u0661\u066B\u0665"); shown
// back in ASCII digits with that mark.
TEST_F(KeptNumbers, EveryWindowKeepsTheNumberItsBoxHoldsUnderArabic) {
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    checkEveryBox();
}

TEST_F(KeptNumbers, EveryWindowKeepsTheNumberItsBoxHoldsUnderPersian) {
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    checkEveryBox();
}

TEST_F(KeptNumbers, EveryWindowKeepsTheNumberItsBoxHoldsUnderC) {
    QLocale::setDefault(QLocale::c());
    checkEveryBox();
}

} // namespace
