#pragma once

#include "View.h"

class Action;
class Properties;
class QGraphicsGridLayout;
class QToolButton;
class TabGraphicsWidget;

// The full-screen window of the extras view: the extras pages as tabs
// between the screen margins, an empty band at the bottom where the clip
// bar slides in, and a close button at the end of the tab row. It knows
// nothing of media objects. GUI thread only.
class ExtrasView : public View {
    Q_OBJECT

public:
    ExtrasView(Properties* properties, QGraphicsObject* parent);
    ~ExtrasView() override;

    void addTab(const QString& title, QWidget* page);
    // The close button in the interface language just set.
    void retranslate();
    void removeTab(QWidget* page);
    // Shows a page, or focuses the close button when given that.
    void setPage(QWidget* page);
    QWidget* getCurrentPage() const;
    int getPageWidth() const;
    int getPageHeight() const;
    void prevPage();
    // After the last page the close button takes the focus.
    void nextPage();
    void focusCurrent();
    void closeView();
    // ENTER on the focused close button clicks it; every action not sent by
    // this window is consumed.
    void handleAction(Action* action);
    void addBottomMarginWidget(int height);
    void setLookAndFeel();
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    TabGraphicsWidget* getTabs() const { return _tabs; }
    QToolButton* getCloseButton() const { return _closeButton; }
    QGraphicsWidget* getBottomMarginWidget() const { return _bottomMargin; }
    QGraphicsWidget* getLeftSpacer() const { return _leftSpacer; }

signals:
    void signal_closeButtonClicked();
    void signal_pageChanged(QWidget* page);

public slots:
    void slot_closeButtonClicked(bool checked);
    void slot_pageChanged(QWidget* page);

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private:
    Properties* _properties;
    QGraphicsGridLayout* _mainLayout;
    TabGraphicsWidget* _tabs;
    QGraphicsWidget* _bottomMargin;
    QGraphicsWidget* _leftSpacer;
    QGraphicsWidget* _rightSpacer;
    QToolButton* _closeButton;
};
