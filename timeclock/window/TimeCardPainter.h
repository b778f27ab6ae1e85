#pragma once

#include <QStyledItemDelegate>

#include <functional>

// How grdTimeCard draws the rows of the data control: times and hours in the card's formats, and
// Hours and SessionType on grey, in their session's colour while the card is locked. It only
// draws; editing stays with whoever handles the grid's edits.
class TimeCardPainter : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TimeCardPainter(QObject* parent = nullptr);

    // Whether the card is locked now; read each time a cell is drawn.
    std::function<bool()> Locked;

    // The grey of the columns that are never typed into.
    static QColor ReadOnlyBack();

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
