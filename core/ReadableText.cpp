#include "core/ReadableText.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Steps of the search for the shade that reads: lightness is found to
// within 1/2^12, far below one step of an 8-bit channel.
constexpr int kShadeSearchSteps = 12;

constexpr char kWantedColourProperty[] = "vltWantedTextColour";
constexpr char kPaletteBeforeStateProperty[] = "vltPaletteBeforeState";

// A box draws its text on its base colour; a label or a button on its
// window's (or its own, when it fills its background).
bool DrawsOnBase(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QAbstractItemView*>(w))
        return true;
    if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
    return false;
}

QPalette::ColorRole TextRole(const QWidget* w) { return DrawsOnBase(w) ? QPalette::Text : w->foregroundRole(); }
QPalette::ColorRole BackRole(const QWidget* w) { return DrawsOnBase(w) ? QPalette::Base : w->backgroundRole(); }

// The colour of the same hue and saturation at lightness `l` (0..1).
QColor AtLightness(const QColor& hsl, double l) {
    return QColor::fromHslF(std::max(0.0f, hsl.hslHueF()), hsl.hslSaturationF(), float(l));
}

// Keeps the text of the widget it watches in its wanted colour, or the
// nearest shade that reads, as the palette changes under it.
class TextColourKeeper : public QObject {
public:
    explicit TextColourKeeper(QWidget* w) : QObject(w), m_widget(w) {
        setObjectName(QStringLiteral("TextColourKeeper"));
        w->installEventFilter(this);
    }

    void apply() {
        if (m_applying) return;
        const QColor wanted = m_widget->property(kWantedColourProperty).value<QColor>();
        const QPalette::ColorRole role = TextRole(m_widget);
        // Without a colour of its own, the text follows its holder's palette:
        // its enabled colours, taken by name. The holder's current ones are
        // its grey while the holder is disabled (a hidden page of a window),
        // and the text would stay grey once the page is enabled again.
        const QPalette holder = m_widget->parentWidget() ? m_widget->parentWidget()->palette() : QPalette();
        const QColor active = wanted.isValid() ? ReadableOn(wanted, BackgroundBehind(m_widget))
                                               : holder.color(QPalette::Active, role);
        const QColor inactive = wanted.isValid() ? active : holder.color(QPalette::Inactive, role);
        QPalette palette = m_widget->palette();
        if (palette.color(QPalette::Active, role) == active && palette.color(QPalette::Inactive, role) == inactive)
            return;
        // Disabled text keeps the palette's grey.
        palette.setColor(QPalette::Active, role, active);
        palette.setColor(QPalette::Inactive, role, inactive);
        m_applying = true;
        m_widget->setPalette(palette);
        m_applying = false;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget &&
            (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange ||
             event->type() == QEvent::Show))
            apply();
        return false;
    }

private:
    QWidget* m_widget;
    bool m_applying = false;
};

TextColourKeeper* KeeperOf(QWidget* w) {
    return w->findChild<TextColourKeeper*>(QStringLiteral("TextColourKeeper"), Qt::FindDirectChildrenOnly);
}

} // namespace

double RelativeLuminance(const QColor& colour) {
    // sRGB channels to linear light, weighted by the eye's sensitivity.
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor c = colour.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor TextColourOn(const QColor& background) {
    return ContrastRatio(Qt::black, background) >= ContrastRatio(Qt::white, background) ? QColor(Qt::black)
                                                                                          : QColor(Qt::white);
}

QColor ShadeThatContrasts(const QColor& wanted, const QColor& background, double contrast) {
    if (!wanted.isValid() || !background.isValid()) return wanted;
    if (ContrastRatio(wanted, background) >= contrast) return wanted;
    const QColor hsl = wanted.toHsl();
    // Towards white on a dark background, towards black on a light one.
    const bool lighter = ContrastRatio(Qt::white, background) > ContrastRatio(Qt::black, background);
    double reads = lighter ? 1.0 : 0.0;   // a lightness that reads
    double fails = hsl.lightnessF();      // one that does not
    if (ContrastRatio(AtLightness(hsl, reads), background) < contrast) return TextColourOn(background);
    for (int i = 0; i < kShadeSearchSteps; ++i) {
        const double mid = (reads + fails) / 2;
        (ContrastRatio(AtLightness(hsl, mid), background) >= contrast ? reads : fails) = mid;
    }
    // Measured as it is shown, in 8-bit channels: where rounding takes the
    // shade back below the mark, a step further on.
    constexpr double kChannelStep = 1.0 / 255;
    for (double l = reads; l >= 0.0 && l <= 1.0; l += lighter ? kChannelStep : -kChannelStep) {
        const QColor shade = QColor::fromRgb(AtLightness(hsl, l).rgb());
        if (ContrastRatio(shade, background) >= contrast) return shade;
    }
    return TextColourOn(background);
}

QColor ReadableOn(const QColor& wanted, const QColor& background) {
    return ShadeThatContrasts(wanted, background, kReadableContrast);
}

QColor BackgroundBehind(const QWidget* w) {
    if (DrawsOnBase(w)) return w->palette().color(QPalette::Base);
    for (const QWidget* h = w; h; h = h->parentWidget())
        if (h->autoFillBackground() || h->isWindow()) return h->palette().color(h->backgroundRole());
    return w->palette().color(QPalette::Window);
}

QColor TextColourOf(const QWidget* w) { return w->palette().color(TextRole(w)); }

void ShowTextInColour(QWidget* w, const QColor& colour) {
    if (!w) return;
    TextColourKeeper* keeper = KeeperOf(w);
    if (!colour.isValid() && !keeper) return;
    w->setProperty(kWantedColourProperty, colour.isValid() ? QVariant(colour) : QVariant());
    if (!keeper) keeper = new TextColourKeeper(w);
    keeper->apply();
}

void ShowStateBackground(QWidget* w, const QColor& background) {
    if (!w) return;
    const QVariant before = w->property(kPaletteBeforeStateProperty);
    // A number box that shows a refused text (core/NumberBox.cpp marks it)
    // stays red on whatever background its state gives it.
    const bool refused = w->property("vltOwnPalette").isValid();
    if (!background.isValid()) {
        if (!before.isValid()) return;
        w->setProperty(kPaletteBeforeStateProperty, QVariant());
        // What the widget wore before: its own palette, or none (its holder's).
        QPalette restored = before.typeId() == QMetaType::QPalette ? before.value<QPalette>() : QPalette();
        if (refused) restored.setColor(TextRole(w), ReadableOn(QColor(255, 0, 0), restored.color(BackRole(w))));
        w->setPalette(restored);
        if (!DrawsOnBase(w)) w->setAutoFillBackground(w->property("vltFilledBeforeState").toBool());
        return;
    }
    if (!before.isValid()) {
        w->setProperty(kPaletteBeforeStateProperty,
                       w->testAttribute(Qt::WA_SetPalette) ? QVariant::fromValue(w->palette()) : QVariant(false));
        w->setProperty("vltFilledBeforeState", w->autoFillBackground());
    }
    QPalette palette = w->palette();
    palette.setColor(BackRole(w), background);
    palette.setColor(TextRole(w), refused ? ReadableOn(QColor(255, 0, 0), background) : TextColourOn(background));
    w->setPalette(palette);
    if (!DrawsOnBase(w)) w->setAutoFillBackground(true);
}

QColor RefusedTextColour(const QLineEdit* box) {
    return ReadableOn(QColor(255, 0, 0), box->palette().color(QPalette::Base));
}
