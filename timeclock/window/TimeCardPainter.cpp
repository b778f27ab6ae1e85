/*
 * Turns the raw values of card cells into display text and colours when a view asks for a cell's
 * style. Fields are recognised by the model's horizontal header text, so both formatting and
 * colouring depend on those names. Computed columns get a grey background and, where the lock
 * state and the row's session type yield one, a text colour.
 */
#include "timeclock/window/TimeCardPainter.h"

#include "timeclock/clock/TimeCardCells.h"
#include "timeclock/clock/TimeCardColors.h"

#include <QColor>

namespace {

QString FieldName(const QAbstractItemModel* model, int column)
{
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

bool IsComputed(const QString& field)
{
    return field.compare(QLatin1String("Hours"), Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("SessionType"), Qt::CaseInsensitive) == 0;
}

int ColumnOf(const QAbstractItemModel* model, QLatin1String name)
{
    // The first match wins, ignoring case; -1 tells the caller that the model has no such column.
    for (int c = 0; c < model->columnCount(); ++c) {
        if (FieldName(model, c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

}

TimeCardPainter::TimeCardPainter(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QColor TimeCardPainter::ReadOnlyBack()
{
    return QColor(230, 230, 230);
}

void TimeCardPainter::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QAbstractItemModel* model = index.model();
    if (!model)
        return;
    const QString field = FieldName(model, index.column());
    option->text = CardCellText(field, index.data(Qt::EditRole));
    if (!IsComputed(field))
        return;
    option->backgroundBrush = ReadOnlyBack();
    // The row's own type, read where it stands; the grid's current row never moves for it.
    const int typeColumn = ColumnOf(model, QLatin1String("SessionType"));
    if (typeColumn < 0)
        return;
    const QString type = index.siblingAtColumn(typeColumn).data(Qt::EditRole).toString();
    // An unset Locked counts as locked, and the empty function is then not called. HighlightedText
    // is set too, so a selected row keeps the colour.
    if (const auto colour = CardCellTextColor(!Locked || Locked(), field, type)) {
        option->palette.setColor(QPalette::Text, *colour);
        option->palette.setColor(QPalette::HighlightedText, *colour);
    }
}
