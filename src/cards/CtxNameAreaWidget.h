#pragma once

#include "CtxCardMediaWidget.h"

#include <QPixmap>

class QGraphicsGridLayout;
class QGraphicsProxyWidget;
class QLabel;
class TextIconButton;
class UITextArea;

// The top area of the media cards: the logo and name of the list the object
// belongs to (the channel of a programme) and a button that turns the card
// over. A click anywhere on the area turns it too.
class CtxNameAreaWidget : public CtxCardMediaWidget {
    Q_OBJECT

public:
    explicit CtxNameAreaWidget(QGraphicsWidget* parent);
    ~CtxNameAreaWidget() override;

    void initializeLayout() override;
    // Shows the list, not the object; does nothing before initializeLayout().
    void setMediaContent(MediaList* list, MediaObject* object) override;
    void reset() override;
    void handleAction(Action*) override {}

public slots:
    void slot_changePageClicked(bool checked);

private:
    void showLogo(const QPixmap& logo);

    // Owned by its proxy.
    QLabel* _channelIcon = nullptr;
    QGraphicsProxyWidget* _iconProxy = nullptr;
    UITextArea* _name = nullptr;
    TextIconButton* _flipButton = nullptr;
    QGraphicsGridLayout* _layout = nullptr;
    QPixmap _logo;
    int _iconSize = 32;
    int _margin = 4;
    bool _laidOut = false;
};
