#pragma once

#include "CtxCardMediaWidget.h"

#include <QList>
#include <QPointer>

class ButtonBase;
class QGraphicsGridLayout;
class Separator;

// The centre area of the menu cards: the card's buttons in a grid of two per
// row with thin lines between them. It fits the favourite, record, remove and
// reminder buttons to the shown object, toggles the favourite and reminder
// marks itself and reports every click, with the card's list and object, to
// the card hub. Keys move the focus between the buttons; ACTION_1 to ACTION_4
// click them directly.
class CtxButtonArea : public CtxCardMediaWidget {
    Q_OBJECT

public:
    explicit CtxButtonArea(QGraphicsWidget* parent);

    void initializeLayout() override {}
    void setMediaContent(MediaList* list, MediaObject* object) override;
    void reset() override;
    void handleAction(Action* action) override;
    // Takes the buttons (the area becomes their parent) and builds the grid;
    // the grid has at least four cells.
    virtual void setButtons(QList<ButtonBase*> buttons);
    // n buttons per row.
    virtual void setColumns(int buttonsPerRow);
    virtual void clearButtonFocus();

    QList<ButtonBase*> getButtons() const { return _buttons; }

signals:
    void signal_buttonClicked(ButtonBase* button, MediaList* list, MediaObject* object);
    void signal_notify(QString header, QString subheader, QString text);

public slots:
    void slot_buttonClicked(int buttonIndex);

protected:
    void focusInEvent(QFocusEvent*) override {}
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;

private:
    void toggleFavorite(ButtonBase* button, MediaList* list, MediaObject* object);
    void toggleReminder(ButtonBase* button, MediaList* list, MediaObject* object);
    int focusedIndex() const;
    void focusButton(int index);
    void relayout();

    QGraphicsGridLayout* _layout;
    QGraphicsWidget* _topSpacer;
    QGraphicsWidget* _bottomSpacer;
    QPointer<MediaList> _list;
    QPointer<MediaObject> _object;
    QList<ButtonBase*> _buttons;
    QList<Separator*> _separators;
    int _centerHeight = 120;
    int _separatorWidth = 5;
    int _separatorLineWidth = 2;
    int _columns = 3;
    ButtonBase* _favoriteButton = nullptr;
    ButtonBase* _recordButton = nullptr;
    ButtonBase* _removeButton = nullptr;
    ButtonBase* _remindButton = nullptr;
};
