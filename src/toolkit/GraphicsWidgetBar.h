#pragma once

#include "BasicBar.h"

#include <QList>
#include <QPen>

class Action;
class Properties;
class QGraphicsGridLayout;

// A slide-in bar holding a row of graphics widgets, vertical separators and
// expanding spacers; the left and right actions move the keyboard focus along
// the row, wrapping at the ends. Theme: "basicbar.properties". GUI thread only.
class GraphicsWidgetBar : public BasicBar {
    Q_OBJECT

public:
    // Shows itself (sliding in when animations are on).
    explicit GraphicsWidgetBar(QGraphicsWidget* parent);

    void addWidget(QGraphicsWidget* widget, Qt::Alignment alignment);
    void addVSeparator();
    void addSpacer();
    // Entries leave the bar only through removeAll().
    void removeWidget(QGraphicsWidget*) {}
    // Deletes the separators and spacers, keeps the other widgets, and shows
    // the bar again.
    void removeAll();
    void focusNext() { focusNextPrevChild(true); }
    void focusPrevious() { focusNextPrevChild(false); }
    void setFocusToWidget(QGraphicsWidget* widget);
    void resetFocus();
    QGraphicsWidget* getInitialWidget();
    QGraphicsWidget* getFocusedWidget() const;
    // Consumes LEFT, RIGHT, UP and DOWN while one of its entries has the focus.
    void handleAction(Action* action);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    QList<QGraphicsWidget*> getEntries() const { return _entries; }
    QGraphicsGridLayout* getRowLayout() const { return _rowLayout; }
    QPen getBottomSeparatorPen() const { return _bottomSeparatorPen; }

protected:
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    void setUpLayout();
    void appendEntry(QGraphicsWidget* entry, Qt::Alignment alignment);

    Properties* _properties;
    QGraphicsGridLayout* _outerLayout;
    QGraphicsGridLayout* _rowLayout;
    QList<QGraphicsWidget*> _entries;
    QGraphicsWidget* _focusedWidget = nullptr;
    QPen _buttonSeparatorPen;
    QPen _bottomSeparatorPen;
    int _buttonSeparatorHeight = 0;
    int _buttonSeparatorWidth = 0;
};
