#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "PlaylistDelegate.h"

class Properties;

// Paints one recording or scheduled recording from the values its view
// stored under the item roles: channel logo and title (every view mode),
// description, date and the time line (modes 1 and 2), a band and record
// icon while recording, and the grid lines. A cell blocked by parental
// control shows a notice and a lock in place of title and description.
class RecViewItemDelegate : public PlaylistDelegate {
    Q_OBJECT

public:
    explicit RecViewItemDelegate(Properties* file);
    ~RecViewItemDelegate() override;

    void initLayout();
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintParentalBlockedLayout(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const;

private:
    struct Cell;
    struct Geometry;
    Cell readCell(const QModelIndex& index) const;
    Geometry geometryOf(const QRect& rect) const;
    void paintFills(QPainter* painter, const Geometry& g, const Cell& cell) const;
    void paintLogo(QPainter* painter, const Geometry& g, const Cell& cell) const;
    void paintGridLines(QPainter* painter, const QRect& rect, const Cell& cell) const;
    // The tile's line of day, time and length.
    QString whenLine(const Cell& cell) const;

    Properties* _file;
    QFont _timeFont;
    QColor _timeColor;
    QFont _titleFont;
    QColor _titleColor;
    QFont _descriptionFont;
    QColor _descriptionColor;
    QFont _dateFont;
    QColor _dateColor;
    QColor _hiliteColor;
    QColor _selectedColor;
    QColor _verticalLineColor;
    QColor _horizontalLineColor;
    double _spacing = 2;
    double _leftMargin = 5;
    double _rightMargin = 5;
    double _bottomMargin = 2;
    double _indicatorHeight = 8;
    double _textGap = 10.0;
    QString _iconSheet;
    int _horizontalLineWidth = 1;
    int _verticalLineWidth = 1;
    bool _drawLinesOfEmptyCells = true;
};
