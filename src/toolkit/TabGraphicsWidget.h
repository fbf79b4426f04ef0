#pragma once

#include <QGraphicsWidget>
#include <QHash>
#include <QList>
#include <QString>

class FFListWidget;
class KineticScroller;
class Properties;
class QGraphicsGridLayout;
class QGraphicsProxyWidget;
class QHBoxLayout;
class QMouseEvent;
class QScrollArea;
class QWidget;

// The scene's tab widget: a row of tab titles, one page at a time below it in
// a kinetically scrolled scroll area, and an optional corner widget at the end
// of the title row. Focus navigation steps through the pages in the order they
// were added and, after the last, onto the corner widget; views drive it from
// their previous- and next-page actions. Pages belong to the view that adds
// them, except the page shown, which goes with the tab widget. Sizes and the
// title font come from the creating view's theme file. GUI thread only.
class TabGraphicsWidget : public QGraphicsWidget {
    Q_OBJECT

public:
    TabGraphicsWidget(Properties* properties, QGraphicsWidget* parent);

    // The first page added is shown.
    void addTab(const QString& title, QWidget* page);
    // Neither removes the page shown from view nor deletes a page.
    void removeTab(QWidget* page);
    void setPage(QWidget* page);
    QWidget* getCurrentPage() const { return _currentPage; }
    int getPageWidth() const;
    int getPageHeight() const;
    void setCornerWidget(QWidget* widget);
    void removeCornerWidget() {}
    void focusNext();
    void focusPrevious();
    void focusCurrent();
    void focusCornerWidget();
    void setFocusToWidget(QWidget* widget);
    // Whether the title list has the keyboard focus.
    virtual bool hasFocus();
    // Forgets every page; deletes none.
    void reset();

    FFListWidget* getTitleList() const { return _titleList; }
    QScrollArea* getPageScrollArea() const { return _pageScrollArea; }
    QGraphicsProxyWidget* getHeaderProxy() const { return _headerProxy; }
    QList<QWidget*> getPages() const { return _pages; }

public slots:
    void slot_setPage(QString title);

signals:
    void signal_pageChanged(QWidget* page);

protected:
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;

private slots:
    void slot_mouseReleased(QMouseEvent* event);

private:
    void setLookAndFeel();
    bool cornerHasFocus() const;
    void focusCorner();

    Properties* _properties;
    QWidget* _currentPage = nullptr;
    QWidget* _cornerWidget = nullptr;
    KineticScroller* _pageScroller;
    QGraphicsGridLayout* _layout;
    QGraphicsProxyWidget* _headerProxy;
    QGraphicsProxyWidget* _pageProxy;
    int _tabTitleWidth;
    int _tabTitleHeight;
    QHBoxLayout* _headerLayout;
    FFListWidget* _titleList;
    QScrollArea* _pageScrollArea;
    QHash<QString, QWidget*> _titleMap;
    QList<QWidget*> _pages;
    QWidget* _separator;
};
