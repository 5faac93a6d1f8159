// Every box of both programs that holds a number reads its text one way:
// "." or "," as the decimal point under any locale, and a text that is not
// wholly one number in the box's range turns the box red and stores
// nothing. The boxes are found by walking the program (every menu item, and
// the windows other windows offer), never from a list: every editable box a
// window shows must say whether it holds a number or text, and a box that
// says neither fails the test with its window and name.
#include "tests/app/WalkedWorld.h"

#include "core/AnyNumberBox.h"
#include "core/NumberBox.h"
#include "core/NumberText.h"
#include "core/ReadableText.h"
#include "core/ShownNumber.h"

#include "core/TextBoxHelpers.h"
#include "core/UnitConversion.h"
#include "core/frmConversion.h"
#include "coverage/frmCoverage.h"
#include "network/NetWindowValues.h"
#include "network/frmNet.h"
#include "network/frmUnit.h"

#include <QPointer>
#include <QScopeGuard>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QTest>

#include <cmath>
#include <cstdio>

namespace {

using namespace syntheticworld;

bool isRed(const QLineEdit* box) { return box->palette().color(QPalette::Text) == RefusedTextColour(box); }

// A value inside the box's range with a fractional part: 1.5 when it can.
double valueInRange(double min, double max) {
    for (const double v : {1.5, min + 0.5, std::floor((min + max) / 2) + 0.5, (min + max) / 2})
        if (v >= min && v <= max) return v;
    return min;
}

double wholeInRange(double min, double max) {
    for (const double v : {2.0, std::ceil(min) + 1, std::ceil(min)})
        if (v >= min && v <= max) return v;
    return min;
}

bool sameValue(std::optional<double> stored, double expected) {
    return stored && std::abs(*stored - expected) <= 1e-9 * std::max(1.0, std::abs(expected));
}

std::string describe(std::optional<double> v) { return v ? QString::number(*v, 'g', 10).toStdString() : "nothing"; }

// The box's kind: "number", "text", or empty when the window never said.
QString kindOf(const QWidget* w) { return w->property(kBoxKindProperty).toString(); }

struct Locale {
    const char* name;
    QLocale locale;
};

class EveryNumberBox : public WalkedWorld {
protected:
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        WalkedWorld::TearDown();
    }

    void visitAtStart(QWidget* window, const QString& how) override { checkWindow(window, how); }

    // Every editable box of the window: each must be of a kind; each
    // number box reads "1,5" and "1.5" alike under both locales and
    // refuses the rest.
    void checkWindow(QWidget* window, const QString& how) {
        const std::string where = programwalk::FormClass(window).toStdString() + " (" + how.toStdString() + ")";
        if (qEnvironmentVariableIsSet("VLT_WALK_TRACE")) std::fprintf(stderr, "walk: %s\n", where.c_str());
        for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
            // A greyed or read-only box takes no typing.
            if (box->isReadOnly() || !box->isEnabled() || qobject_cast<QAbstractSpinBox*>(box->parentWidget()) ||
                qobject_cast<QComboBox*>(box->parentWidget()))
                continue;
            QString kind = kindOf(box);
            const std::string control = textfitName(box);
            if (kind == QLatin1String(kTextBoxKind)) continue;
            if (kind.isEmpty()) {
                // A box the window reads only when its text changes says so
                // then: an edit that leaves its number as it was.
                const QString original = box->text();
                programwalk::TypeInto(box, original + u' ');
                programwalk::TypeInto(box, original);
                kind = kindOf(box);
            }
            if (kind != QLatin1String(kNumberBoxKind)) {
                ADD_FAILURE() << where << ": box " << control << " says neither number nor text";
                continue;
            }
            ++numberBoxes;
            checkNumberBox(box, where, control);
        }
        for (QAbstractSpinBox* spin : window->findChildren<QAbstractSpinBox*>())
            if (!spin->isReadOnly() && kindOf(spin).isEmpty())
                ADD_FAILURE() << where << ": spin box " << textfitName(spin) << " says neither number nor text";
        for (QComboBox* combo : window->findChildren<QComboBox*>())
            if (combo->isEditable() && kindOf(combo).isEmpty())
                ADD_FAILURE() << where << ": editable list " << textfitName(combo) << " says neither number nor text";
    }

    // The text the window put in the box, as it opened or after a click:
    // one number with the language's decimal mark ("37,5" under German,
    // where "12.345" would read as twelve thousand) and ASCII digits and
    // sign, as every writer of the program shows numbers, read back as such.
    void checkShownText(QLineEdit* box, const std::string& where, const std::string& control) {
        const QString shown = box->text().trimmed();
        if (shown.isEmpty() || isRed(box)) return;
        const QLocale language;
        const QString mark = UserDecimalMark();
        bool otherMark = false;
        bool otherScript = false;
        for (const QChar c : shown) {
            if ((c == u'.' || c == u',' || c == QChar(0x066B)) && QString(c) != mark) otherMark = true;
            if ((c.isDigit() && c.unicode() > 0x7F) || c.category() == QChar::Other_Format) otherScript = true;
        }
        const std::optional<double> read = ParseUserNumber(shown);
        if (!read || otherMark || otherScript)
            ADD_FAILURE() << where << ": box " << control << " under " << language.name().toStdString() << " shows \""
                          << shown.toStdString() << "\""
                          << (!read        ? ", which it refuses"
                              : otherMark  ? ", not the language's decimal mark"
                                           : ", not ASCII digits and sign");
    }

    // Whatever number the box shows, it reads back in every language.
    void checkShownValueReadsBack(QLineEdit* box, double value, const std::string& where, const std::string& control) {
        NumberBox* number = NumberBox::of(box);
        if (!number) return;
        for (const Locale& l : allLocales()) {
            QLocale::setDefault(l.locale);
            number->show(value);
            const QString shown = box->text();
            programwalk::TypeInto(box, shown);
            const std::optional<double> stored = NumberBoxValue(box);
            if (!sameValue(stored, value) || isRed(box))
                ADD_FAILURE() << where << ": box " << control << " under " << l.name << " shows " << describe(value)
                              << " as \"" << shown.toStdString() << "\" and reads back " << describe(stored)
                              << (isRed(box) ? " (the box is red)" : "");
        }
        QLocale::setDefault(walkLocale);
    }

    static const std::vector<Locale>& allLocales() {
        static const std::vector<Locale> locales = {{"C", QLocale::c()},
                                                    {"de_DE", QLocale(QLocale::German, QLocale::Germany)},
                                                    {"fr_FR", QLocale(QLocale::French, QLocale::France)},
                                                    {"de_CH", QLocale(QLocale::German, QLocale::Switzerland)},
                                                    {"en_US", QLocale(QLocale::English, QLocale::UnitedStates)},
                                                    {"ar_EG", QLocale(QLocale::Arabic, QLocale::Egypt)},
                                                    {"fa_IR", QLocale(QLocale::Persian, QLocale::Iran)}};
        return locales;
    }

    void checkNumberBox(QLineEdit* box, const std::string& where, const std::string& control) {
        checkShownText(box, where, control);
        const QString original = box->text();
        programwalk::TypeInto(box, original + u' ');   // the window's own range for the box, as its handler gives it
        programwalk::TypeInto(box, original);
        const double min = box->property("vltMin").toDouble();
        const double max = box->property("vltMax").toDouble();
        // A box of whole numbers (a port, a count) takes a whole number.
        const bool whole = box->property("vltWhole").toBool();
        const double value = whole ? wholeInRange(min, max) : valueInRange(min, max);
        const QString point = QString::number(value, 'g', 12);
        QString comma = point;
        comma.replace(QLatin1Char('.'), QLatin1Char(','));
        const Locale locales[] = {{"C", QLocale::c()},
                                  {"de_DE", QLocale(QLocale::German, QLocale::Germany)},
                                  {"ar_EG", QLocale(QLocale::Arabic, QLocale::Egypt)}};
        for (const Locale& l : locales) {
            QLocale::setDefault(l.locale);
            for (const QString& text : {comma, point}) {
                programwalk::TypeInto(box, text);
                const std::optional<double> stored = NumberBoxValue(box);
                if (!sameValue(stored, value) || isRed(box))
                    ADD_FAILURE() << where << ": box " << control << " under " << l.name << ", typed \""
                                  << text.toStdString() << "\": stored " << describe(stored) << ", expected "
                                  << describe(value) << (isRed(box) ? " (the box is red)" : "");
            }
            for (const char* bad : {"1.5x", "1e400", "nan"}) {
                programwalk::TypeInto(box, QString::fromLatin1(bad));
                const std::optional<double> stored = NumberBoxValue(box);
                if (!sameValue(stored, value) || !isRed(box))
                    ADD_FAILURE() << where << ": box " << control << " under " << l.name << ", typed \"" << bad
                                  << "\": stored " << describe(stored) << ", expected " << describe(value)
                                  << " kept" << (isRed(box) ? "" : " and the box red");
            }
            programwalk::TypeInto(box, point);   // back to a good value before the next locale
        }
        QLocale::setDefault(walkLocale);
        checkRedBeyondTheRange(box, min, max, whole, where, control);
        checkShownValueReadsBack(box, value, where, control);
        if (whole) {
            // A fraction in a box of whole numbers is refused, not rounded.
            const QString fraction = ShownNumber(value + 0.5);
            programwalk::TypeInto(box, fraction);
            if (!isRed(box) || !sameValue(NumberBoxValue(box), value))
                ADD_FAILURE() << where << ": box " << control << " of whole numbers, typed \"" << fraction.toStdString()
                              << "\": stored " << describe(NumberBoxValue(box)) << (isRed(box) ? "" : ", the box not red");
        }
        programwalk::TypeInto(box, original);
    }

    // A number the box cannot use turns it red, its range in the tool-tip.
    // A box with no range at all never does: unless it says that every
    // number means something there (a conversion, an angle), it is one that
    // takes a number it cannot use without a sign, and is named.
    void checkRedBeyondTheRange(QLineEdit* box, double min, double max, bool whole, const std::string& where,
                                const std::string& control) {
        constexpr double kFinite = 1e300;
        const bool lowEnd = min > -kFinite, highEnd = max < kFinite;
        if (!lowEnd && !highEnd) {
            if (!TakesAnyNumber(box))
                ADD_FAILURE() << where << ": box " << control
                              << " takes every number: it never turns red for one it cannot use";
            return;
        }
        const double beyond = highEnd ? max + std::max(1.0, std::abs(max)) : min - std::max(1.0, std::abs(min));
        const QString text = ShownNumber(whole ? std::round(beyond) : beyond);
        programwalk::TypeInto(box, text);
        const QString tip = box->toolTip();
        if (!isRed(box))
            ADD_FAILURE() << where << ": box " << control << ", typed \"" << text.toStdString() << "\" beyond "
                          << (highEnd ? max : min) << ": not red";
        else if (!tip.contains(NumberBox::of(box)->rangeText()))
            ADD_FAILURE() << where << ": box " << control << ", typed \"" << text.toStdString()
                          << "\": the tool-tip \"" << tip.toStdString() << "\" does not give the range";
    }

    // The language the windows open in; each box's checks end in it.
    QLocale walkLocale = QLocale::c();

    static std::string textfitName(const QWidget* w) {
        // Boxes of a control array share a name: say which one.
        QString name = programwalk::NameAmongSiblings(w);
        if (const QWidget* parent = w->parentWidget(); parent && !parent->objectName().isEmpty() && !parent->isWindow())
            name = parent->objectName() + u'/' + name;
        if (!w->toolTip().isEmpty()) name += QStringLiteral(" \"") + w->toolTip() + u'"';
        return name.toStdString();
    }

    int numberBoxes = 0;
};

// Under German every window opens with its numbers in the German decimal
// mark, and every box reads back what it shows.
TEST_F(EveryNumberBox, UnderGermanEveryWindowShowsWhatItsBoxesReadBack) {
    walkLocale = QLocale(QLocale::German, QLocale::Germany);
    QLocale::setDefault(walkLocale);
    walkBothPrograms([this](QWidget* w, const QString& how) { checkWindow(w, how); });
    EXPECT_GT(numberBoxes, 0);
}

// Under Persian, whose decimal mark is neither "." nor "," and whose minus
// carries a direction mark, every window opens with numbers its boxes read
// back: none opens red.
TEST_F(EveryNumberBox, UnderPersianEveryWindowShowsWhatItsBoxesReadBack) {
    walkLocale = QLocale(QLocale::Persian, QLocale::Iran);
    QLocale::setDefault(walkLocale);
    walkBothPrograms([this](QWidget* w, const QString& how) { checkWindow(w, how); });
    EXPECT_GT(numberBoxes, 0);
}

TEST_F(EveryNumberBox, EveryWindowOfBothProgramsReadsItsNumberBoxesOneWay) {
    const QSet<QString> reached = walkBothPrograms([this](QWidget* w, const QString& how) { checkWindow(w, how); });
    for (const QString& form : programwalk::SourceForms())
        EXPECT_TRUE(reached.contains(form)) << form.toStdString() << " was never reached by the walk";
    EXPECT_GT(numberBoxes, 0);
}

// The cases users met, each under a decimal-comma locale where a "."
// number once lost its fraction or became a thousand times larger, and
// under C with the comma.
class ReportedNumberBoxes : public EveryNumberBox {
protected:
    void SetUp() override {
        EveryNumberBox::SetUp();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    template <class W>
    W* show(W* w) {
        opened.emplace_back(w);
        w->show();
        QApplication::processEvents();
        return w;
    }
    void TearDown() override {
        for (const QPointer<QWidget>& w : opened)
            if (w) delete w.data();
        EveryNumberBox::TearDown();
    }
    std::vector<QPointer<QWidget>> opened;
};

TEST_F(ReportedNumberBoxes, SystemsPageDbmBoxesKeepTheirFraction) {
    auto* w = show(new frmNet(main));
    w->switchPage(frmNet::kSystems);
    w->List5->setCurrentRow(0);
    const network::SystemRecord& r = network::state().systems[1];
    const struct {
        const char* locale;
        const char* power;
        const char* threshold;
    } cases[] = {{"de_DE", "37.5", "-107.5"}, {"C", "37,5", "-107,5"}, {"de_DE", "37,5", "-107,5"}};
    for (const auto& c : cases) {
        QLocale::setDefault(QLatin1String(c.locale) == QLatin1String("C") ? QLocale::c()
                                                                           : QLocale(QLocale::German, QLocale::Germany));
        programwalk::TypeInto(w->Text21, QString::fromLatin1(c.power));
        EXPECT_NEAR(r.txPower_W, units::DbmToWatts(37.5), 1e-4) << c.locale << " " << c.power;
        EXPECT_FALSE(isRed(w->Text21)) << c.power;
        programwalk::TypeInto(w->Text22, QString::fromLatin1(c.threshold));
        EXPECT_NEAR(r.rxThreshold_dBm, -107.5, 0.001) << c.locale << " " << c.threshold;
        EXPECT_FALSE(isRed(w->Text22)) << c.threshold;
        // A text with a number in front is no number: red, nothing stored.
        programwalk::TypeInto(w->Text21, QStringLiteral("40 dBm"));
        EXPECT_TRUE(isRed(w->Text21));
        EXPECT_NEAR(r.txPower_W, units::DbmToWatts(37.5), 1e-4) << "after \"40 dBm\"";
    }
}

TEST_F(ReportedNumberBoxes, StyleThresholdWithAFraction) {
    for (const char* typed : {"10.5", "10,5"}) {
        auto* w = show(new frmNet(main));
        w->switchPage(frmNet::kStyle);
        const network::NetworkStyle before = network::state().style;
        programwalk::TypeInto(w->Text18[2], QStringLiteral("20"));
        programwalk::TypeInto(w->Text18[1], QString::fromLatin1(typed));
        EXPECT_FALSE(isRed(w->Text18[1])) << typed;
        network::StylePageValues v;
        v.drawRed = w->Check3[1]->isChecked();
        v.drawYellow = w->Check3[2]->isChecked();
        v.drawGreen = w->Check3[3]->isChecked();
        v.darkBackground = w->Check4->isChecked();
        v.twoRays = w->Check5->isChecked();
        v.twoRayMode = w->Option6[1]->isChecked() ? 1 : 0;
        const network::NetworkStyle expected = network::StyleFromStylePage(before, 10.5, 20, v);
        w->Command1->click();   // OK
        EXPECT_EQ(network::state().style.bytes[0], expected.bytes[0]) << typed;
        EXPECT_EQ(network::state().style.bytes[1], expected.bytes[1]) << typed;
    }
}

TEST_F(ReportedNumberBoxes, PolarCoverageStartsFiveMetresOut) {
    auto* d = show(new frmCoverage(main));
    d->Combo2[0]->setCurrentIndex(kRepeaterA - 1);
    d->Combo2[1]->setCurrentIndex(kMobile - 1);
    programwalk::TypeInto(d->Text5, QStringLiteral("10"));
    programwalk::TypeInto(d->Text8, QStringLiteral("0.005"));
    programwalk::TypeInto(d->Text3, QStringLiteral("0.5"));
    EXPECT_FALSE(isRed(d->Text8));
    EXPECT_FALSE(isRed(d->Text3));
    d->Check1[2]->setChecked(true);
    d->drawClicked();
    const network::CoverageSettings& cov = network::state().coverage;
    EXPECT_FLOAT_EQ(cov.DMin, 0.005f) << "the plot starts at 5 m, not 5 km";
    EXPECT_FLOAT_EQ(cov.DMax, 10.0f);
    EXPECT_FLOAT_EQ(cov.AztInc, 0.5f);
}

TEST_F(ReportedNumberBoxes, MetricConversionOfAFewMetres) {
    ConversionKind() = 0;   // miles and kilometres
    auto* tool = show(new frmConversion(main));
    programwalk::TypeInto(tool->Text1, QStringLiteral("0.005"));
    tool->Command1->click();   // -->
    const std::optional<double> km = ParseUserNumber(tool->Text2->text());
    ASSERT_TRUE(km) << tool->Text2->text().toStdString();
    EXPECT_NEAR(*km, 0.005 * tool->factor(), 1e-4) << "0.005 mi";
    programwalk::TypeInto(tool->Text1, QStringLiteral("0.005x"));
    EXPECT_TRUE(isRed(tool->Text1));
}

TEST_F(ReportedNumberBoxes, TypedElevationIsWhollyANumberOrNothing) {
    network::state().CurrentUnit = kMobile;
    auto* w = show(new frmUnit(main));
    const float before = network::state().units[kMobile].elevation_m;
    // Key by key, as typed: "1e1" on the way is a number, the whole is not
    // an elevation.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(w->Text2, &in);
    w->Text2->selectAll();
    QTest::keyClicks(w->Text2, QStringLiteral("1e11"));
    EXPECT_TRUE(isRed(w->Text2));
    EXPECT_EQ(network::state().units[kMobile].elevation_m, before) << "a part of \"1e11\" was stored";
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w->Text2, &out);
    EXPECT_EQ(network::state().units[kMobile].elevation_m, before);
    programwalk::TypeInto(w->Text2, QStringLiteral("123,5"));
    EXPECT_FLOAT_EQ(network::state().units[kMobile].elevation_m, 123.5f);
}

} // namespace
