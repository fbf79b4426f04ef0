#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "PlaylistDelegate.h"

class Properties;

// Paints one cell of the guide from the values the guide view stored under
// the item roles: the list look (view mode 0: start time, date, title) or
// the description look (also the indication icon and the description); a
// programme blocked by parental control gets a notice in place of its texts.
// Slot boundaries are drawn as dotted lines with a bubble and arrows. Every
// setting is read once, at construction, from the guide's theme file.
class ESGProgramItemDelegate : public PlaylistDelegate {
    Q_OBJECT

public:
    ESGProgramItemDelegate(QObject* parent, Properties* properties);

    void initLayout();
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintParentalBlockedLayout(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const;
    using PlaylistDelegate::paintTextArea;
    // Wrapped text whose last line is elided; occurrences of the find text
    // (any case) are drawn black on yellow.
    void paintTextArea(QPainter* painter, const QRectF& rect, const QString& text, QFont font,
                       QString findText) const;

private:
    struct Cell;
    Cell readCell(const QModelIndex& index) const;
    QPixmap indicationIcon(int indication) const;
    QPixmap paintIndication(QPainter* painter, const QRectF& strip, int indication) const;
    void paintFills(QPainter* painter, const QRectF& inner, const Cell& cell) const;
    void paintPrimeMarks(QPainter* painter, const QRect& rect, const Cell& cell) const;
    // The width of the start-time column for the language's clock.
    double timeColumn() const;
    void paintGridLines(QPainter* painter, const QRect& rect, const Cell& cell) const;
    void paintTitle(QPainter* painter, const QString& title, const QString& findText, double x, double baseline,
                    double width, const QColor& colour) const;

    QObject* _parentObject;
    Properties* _properties;
    QFont _timeFont;
    QColor _timeColor;
    QFont _nameFont;
    QColor _nameColor;
    QFont _descriptionFont;
    QFont _dateFont;
    QColor _dateColor;
    QFont _primeFont;
    QColor _primeTextColor;
    QColor _hiliteColor;
    QColor _selectedColor;
    QColor _preselectedColor;
    QColor _verticalLineColor;
    QColor _horizontalLineColor;
    QColor _primeLineColor;
    double _spacing = 2;
    double _leftMargin = 5;
    double _topMargin = 2;
    double _rightMargin = 5;
    double _bottomMargin = 2;
    double _indicatorHeight = 8;
    double _bubbleWidth = 64;
    double _bubbleHeight = 18;
    double _arrowWidth = 20;
    double _halfArrowHeight = 10;
    QString _iconSheet;
    int _horizontalPenWidth = 1;
    int _verticalPenWidth = 1;
    int _primePenWidth = 2;
    bool _drawLinesOfEmptyCells = true;
};
