/*
 * Colours a control by storing each colour as a property on it and rebuilding its style sheet from
 * all three stored colours. The setters pass through SetColor, which stores first and then calls
 * Restyle; that reads the colours back through the getters, so changing one keeps the others. The
 * rows of a combo box's list take another path, the list view's palette, and leave the sheet
 * alone.
 */
#include "platform/widgets/ThreeDColors.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QVariant>
#include <QWidget>

namespace widgets {
namespace {

const char* const kBack = "BackColor";
const char* const kFore = "ForeColor";
const char* const kHeld = "HeldBackColor";

QString Rgb(const QColor& c)
{
    // Alpha is dropped, so a half-transparent colour is drawn opaque.
    return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

QString SelectorOf(const QWidget* w)
{
    // Tested ahead of the walk, so a Qt subclass such as QFontComboBox also gets the plain
    // QComboBox selector.
    if (qobject_cast<const QComboBox*>(w))
        return QStringLiteral("QComboBox");
    // The nearest Qt class: a sheet naming a class of our own would not match a plain button.
    for (const QMetaObject* m = w->metaObject(); m; m = m->superClass()) {
        // The name includes the namespace: "widgets::Panel3D" does not start with Q, so the walk
        // goes on to its base and returns "QFrame".
        const QString name = QString::fromLatin1(m->className());
        if (name.startsWith(QLatin1Char('Q')))
            return name;
    }
    return QStringLiteral("QWidget");
}

void Restyle(QWidget* w)
{
    const QString selector = SelectorOf(w);
    const QString sheet =
        ThreeDStyleSheet(selector, BackColor(w), ForeColor(w), selector == QLatin1String("QPushButton"), HeldBackColor(w));
    // Every click in the list puts the colours at rest back; a sheet set again is parsed and the
    // control polished again for nothing.
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
}

bool SetColor(QObject* control, const char* property, const QColor& color)
{
    auto* w = qobject_cast<QWidget*>(control);
    if (!w)
        return false;
    // The result is not used: setProperty returns false for a property the class does not declare,
    // even though it stores the value. An invalid colour is stored too, and takes its rule out of
    // the sheet.
    w->setProperty(property, color);
    Restyle(w);
    return true;
}

} // namespace

bool HasCaption(const QObject* control)
{
    return control && control->metaObject()->indexOfProperty("text") >= 0;
}

QString Caption(const QObject* control)
{
    return HasCaption(control) ? control->property("text").toString() : QString();
}

QColor BackColor(const QObject* control)
{
    return control ? control->property(kBack).value<QColor>() : QColor();
}

QColor ForeColor(const QObject* control)
{
    return control ? control->property(kFore).value<QColor>() : QColor();
}

QColor HeldBackColor(const QObject* control)
{
    return control ? control->property(kHeld).value<QColor>() : QColor();
}

bool SetHeldBackColor(QObject* control, const QColor& color)
{
    return SetColor(control, kHeld, color);
}

bool SetBackColor(QObject* control, const QColor& color)
{
    return SetColor(control, kBack, color);
}

bool SetForeColor(QObject* control, const QColor& color)
{
    return SetColor(control, kFore, color);
}

void SetListColors(QComboBox* combo, const QColor& first, const QColor& second)
{
    if (!combo)
        return;
    QAbstractItemView* list = combo->view();
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, first);
    pal.setColor(QPalette::AlternateBase, second);
    list->setPalette(pal);
    list->setAlternatingRowColors(true);
}

std::pair<QColor, QColor> ListColors(const QComboBox* combo)
{
    if (!combo)
        return {};
    const QPalette pal = combo->view()->palette();
    // Before SetListColors these are the palette's own colours, not invalid ones.
    return {pal.color(QPalette::Base), pal.color(QPalette::AlternateBase)};
}

QString ThreeDStyleSheet(const QString& selector, const QColor& back, const QColor& fore, bool bevel, const QColor& held)
{
    QStringList rules;
    if (back.isValid())
        rules << QStringLiteral("background-color: %1;").arg(Rgb(back));
    if (fore.isValid())
        rules << QStringLiteral("color: %1;").arg(Rgb(fore));
    QString sheet = QStringLiteral("%1 { %2 }").arg(selector, rules.join(QLatin1Char(' ')));
    if (bevel && back.isValid()) {
        // Light upper-left and dark lower-right edges read as a raised face; pressed swaps them.
        const QString light = Rgb(back.lighter(135));
        // Both edges derive from the face: a grey of 100 gives about 135 for the light edge and 59
        // for the dark one.
        const QString dark = Rgb(back.darker(170));
        // The four border colours run top, right, bottom, left. Disabled text is a darker shade of
        // the face, whatever the fore colour.
        sheet += QStringLiteral(" %1 { border-style: solid; border-width: 2px; border-color: %2 %3 %3 %2; padding: 2px; }"
                                " %1:pressed { border-color: %3 %2 %2 %3; }"
                                " %1:disabled { color: %4; }")
                     .arg(selector, light, dark, Rgb(back.darker(160)));
        // Must come after the rule above: both match a disabled button with equal weight, so the
        // later one wins. One colour on all four edges makes the face flat. Without a valid back
        // colour this is not reached, and the held colour has no effect.
        if (held.isValid())
            sheet += QStringLiteral(" %1:disabled { background-color: %2; border-color: %3; color: %4; }")
                         .arg(selector, Rgb(held), Rgb(held.darker(125)), Rgb(held.darker(160)));
    }
    return sheet;
}

} // namespace widgets
