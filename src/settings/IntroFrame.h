#pragma once

#include "View.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>

class Action;
class ButtonBase;
class ContentPage;
class KineticScroller;
class Properties;
class QGraphicsGridLayout;
class QGraphicsLinearLayout;
class QGraphicsProxyWidget;
class QScrollArea;
class UITextArea;

// The full-screen frame of the first-run pages: the page title at the top
// left, the page in a scroll area below it, and on the right the titles of
// the pages (the current one highlighted) above the left and right buttons.
// It knows no page order: it runs the shown page's button reaction, then
// reports the button; its owner picks the next page. Pages are not owned.
// "intro.properties". GUI thread only.
class IntroFrame : public View {
    Q_OBJECT

public:
    // Per-user settings keys of the first run.
    static const QString REGISTRY_ID_EULA;
    static const QString REGISTRY_ID_UUID;

    explicit IntroFrame(QGraphicsObject* parent);
    ~IntroFrame() override;

    // A page already held is not added again.
    void addContent(ContentPage* page);
    void showPage(ContentPage* page);
    // Forgets every page; none is deleted and the layout stays built.
    void clearAllContents();
    // Keys of the intro; the owner passes every action here first.
    void handleAction(Action* action);

    ContentPage* getCurrentPage() const { return _currentPage; }
    QList<ContentPage*> getPages() const { return _pages; }
    ButtonBase* getLeftButton() const { return _leftButton; }
    ButtonBase* getRightButton() const { return _rightButton; }
    // The titles in the navigation column and which of them is highlighted.
    QStringList getNavigationTitles() const;
    int getHighlightedEntry() const;
    // The shown button that holds the keyboard focus, or null.
    ButtonBase* getFocusedButton() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void signal_leftButtonClicked();
    void signal_rightButtonClicked();

public slots:
    void slot_leftButtonClicked(bool checked);
    void slot_rightButtonClicked(bool checked);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QGraphicsSceneResizeEvent* event) override;
    // Typed letters reach the shown page (ContentPage::typeAhead) whatever
    // has the focus in the scene: the keys come to the scene.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UITextArea* createTextArea(const QString& text, const QFont& font, const QColor& colour);
    void titleLayout();
    void navigationLayout();
    void buildNavigationList();
    void contentLayout();
    void mainLayout();
    void moveFocus(int step);

    QList<ContentPage*> _pages;
    ContentPage* _currentPage = nullptr;
    bool _firstLayout = true;
    Properties* _theme;
    QFont _titleFont;
    QColor _titleColor;
    QFont _navigationFont;
    QColor _navigationColor;
    QColor _highlightColor;
    QGraphicsGridLayout* _mainGrid = nullptr;
    QGraphicsGridLayout* _titleGrid = nullptr;
    QGraphicsGridLayout* _contentGrid = nullptr;
    QGraphicsGridLayout* _navigationGrid = nullptr;
    QGraphicsLinearLayout* _navigationList = nullptr;
    QList<UITextArea*> _navigationEntries;
    UITextArea* _titleArea = nullptr;
    // Owned by the proxy once shown there.
    QScrollArea* _scrollArea = nullptr;
    KineticScroller* _scroller = nullptr;
    QGraphicsProxyWidget* _proxy = nullptr;
    ButtonBase* _leftButton = nullptr;
    ButtonBase* _rightButton = nullptr;
    QList<ButtonBase*> _focusList;
    int _focusIndex = 0;
    int _navigationWidth;
    int _titleWidth;
};
