#pragma once

#include <QColor>
#include <QFont>
#include <QHeaderView>

class Action;
class FFService;
class FFServices;
class Properties;

// The guide table's horizontal header: one section per service with the
// channel logo, the name and its state (selected, focused, recorded,
// playable). While the guide gives it the keyboard it moves a focus from
// column to column; a chosen column is reported through sectionClicked().
class ESGServiceHeaderSection : public QHeaderView {
    Q_OBJECT

public:
    ESGServiceHeaderSection(FFServices* services, Properties* properties);

    void setServices(FFServices* services);
    void initLayout();
    int getFocusedColumn() const { return _focusedColumn; }
    void moveFocusToColumn(int column) { _focusedColumn = column; }
    // Marks the service of the focused column focused or not, then repaints.
    void setFocusToCurrent(bool focused);
    void handleAction(Action* action);

    void paintChannelIcon(QPainter* painter, QRectF box, FFService* service) const;
    // Centres a pixmap of the given size inside the box (only where the box is larger).
    void alignIcon(QRectF& box, const QRectF& size) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void moveFocusBy(int step);

    Properties* _properties;
    FFServices* _services;
    QFont _channelNameFont;
    QFont _itemFont;
    QColor _channelNameColor;
    QColor _lineColor;
    QColor _selectedColor;
    QColor _watchedColor;
    QColor _hiliteColor;
    QColor _recordedColor;
    double _unplayableOpacity = 0.17;
    double _leftMargin = 5;
    double _topMargin = 2;
    double _rightMargin = 5;
    double _bottomMargin = 2;
    double _iconWidth = 42;
    double _iconHeight = 42;
    double _iconAreaWidth = 55;
    double _iconAreaHeight = 56;
    double _spacerWidth = 5;
    double _lineWidth = 1;
    int _focusedColumn = 0;
};
