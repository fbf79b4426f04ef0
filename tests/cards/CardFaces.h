#pragma once

#include "Action.h"
#include "ButtonBase.h"
#include "CtxCardMediaWidget.h"
#include "CtxClipInfoArea.h"
#include "CtxDescriptionArea.h"
#include "CtxMainCardControl.h"
#include "CtxMediaCard.h"
#include "CtxNameAreaWidget.h"
#include "MediaList.h"
#include "TextIconButton.h"
#include "UITextArea.h"
#include "ViewBarButtonFactory.h"

#include <QGraphicsGridLayout>
#include <QPointer>

#include <functional>
#include <initializer_list>
#include <vector>

// Media cards put together as the card factory puts them, for the tests of
// the hub and the card controllers. The two areas here are plain doubles of
// the factory's button and recommendation areas (CtxButtonArea,
// CtxRecommendationBottomArea): the signals and slots the hub is wired to,
// and nothing more, so that those tests do not depend on the areas' looks.

namespace cardtest {

// Stand-in for the factory's button area: a row of factory buttons that
// reports each press with the shown object, and takes ENTER while one of
// its buttons has the focus.
class StandInButtonArea : public CtxCardMediaWidget {
    Q_OBJECT

public:
    StandInButtonArea(QGraphicsWidget* parent, std::initializer_list<ButtonBase::ButtonType> types)
        : CtxCardMediaWidget(parent)
    {
        auto* row = new QGraphicsGridLayout();
        int column = 0;
        for (ButtonBase::ButtonType type : types) {
            TextIconButton* button = ViewBarButtonFactory::getButton(type, this);
            buttons.push_back(button);
            row->addItem(button, 0, column++, Qt::AlignCenter);
            connect(button, &ButtonBase::clicked, this, [this, button] { emit signal_buttonClicked(button, _list, _object); });
        }
        setLayout(row);
    }
    void initializeLayout() override {}
    void setMediaContent(MediaList* list, MediaObject* object) override
    {
        _list = list;
        _object = object;
    }
    void reset() override { setMediaContent(nullptr, nullptr); }
    void handleAction(Action* action) override
    {
        for (ButtonBase* button : buttons) {
            if (action->getAction() == Action::ENTER && button->hasButtonFocus()) {
                button->click();
                action->setAction(Action::NO_ACTION);
            }
        }
    }
    ButtonBase* button(ButtonBase::ButtonType type) const
    {
        for (ButtonBase* button : buttons) {
            if (button->buttonType == type)
                return button;
        }
        return nullptr;
    }

    std::vector<ButtonBase*> buttons;

signals:
    void signal_buttonClicked(ButtonBase* button, MediaList* list, MediaObject* object);

private:
    QPointer<MediaList> _list;
    QPointer<MediaObject> _object;
};

// Stand-in for the factory's recommendation bottom area: the recommenders
// request and the receiver's indicators, shown as text.
class StandInBottomArea : public CtxCardMediaWidget {
    Q_OBJECT

public:
    explicit StandInBottomArea(QGraphicsWidget* parent)
        : CtxCardMediaWidget(parent)
        , indicators(new UITextArea(this))
    {
        indicators->setFont(QFont(), QColor(0xAA, 0xB3, 0xC5));
        indicators->resize(300, 30);
    }
    void initializeLayout() override {}
    void setMediaContent(MediaList* list, MediaObject* object) override
    {
        _list = list;
        _object = object;
    }
    void reset() override {}
    void handleAction(Action*) override {}
    void pressRecommenders() { emit signal_recommendersClicked(_list, _object); }

    UITextArea* indicators;

signals:
    void signal_recommendersClicked(MediaList* list, MediaObject* object);

public slots:
    void slot_updateIndicators(int signalQuality, int batteryLevel, bool isSignalLocked)
    {
        indicators->setText(QStringLiteral("signal %1 battery %2 %3")
                                .arg(signalQuality)
                                .arg(batteryLevel)
                                .arg(isSignalLocked ? QStringLiteral("locked") : QStringLiteral("searching")));
    }

private:
    QPointer<MediaList> _list;
    QPointer<MediaObject> _object;
};

struct Areas {
    CtxCardMediaWidget* top = nullptr;
    CtxCardMediaWidget* info = nullptr;
    CtxCardMediaWidget* centre = nullptr;
    CtxCardMediaWidget* bottom = nullptr;
};

// Builds the card the way the factory does: inside the parent, areas laid
// out before they go in, the card laid out last.
inline CtxMediaCard* assembleCard(QGraphicsWidget* parent, const std::function<Areas(CtxMediaCard*)>& makeAreas)
{
    auto* card = new CtxMediaCard(parent);
    if (parent)
        card->resize(parent->size());
    const Areas areas = makeAreas(card);
    for (CtxCardMediaWidget* area : {areas.top, areas.info, areas.centre, areas.bottom}) {
        if (area)
            area->initializeLayout();
    }
    card->setTopWidget(areas.top);
    card->setInfoWidget(areas.info);
    card->setCenterWidget(areas.centre);
    card->setBottomWidget(areas.bottom);
    card->initializeLayout();
    return card;
}

// The programme's information face: channel, description (its programme
// information area belongs to the factory).
inline CtxMediaCard* programInfoCard(QGraphicsWidget* parent)
{
    return assembleCard(parent, [](CtxMediaCard* card) {
        return Areas{new CtxNameAreaWidget(card), nullptr, new CtxDescriptionArea(card), nullptr};
    });
}

// The clip's information face: list, clip data, description.
inline CtxMediaCard* clipInfoCard(QGraphicsWidget* parent)
{
    return assembleCard(parent, [](CtxMediaCard* card) {
        return Areas{new CtxNameAreaWidget(card), new CtxClipInfoArea(card), new CtxDescriptionArea(card), nullptr};
    });
}

// A menu face with the given buttons, wired to the hub as the factory wires
// it; the bottom area's indicators and recommenders too.
inline CtxMediaCard* menuCard(CtxMainCardControl* hub, std::initializer_list<ButtonBase::ButtonType> types)
{
    return assembleCard(hub->getCardView(CtxMainCardControl::CARD_MENU_INFO), [hub, types](CtxMediaCard* card) {
        auto* buttons = new StandInButtonArea(card, types);
        auto* bottom = new StandInBottomArea(card);
        QObject::connect(buttons, &StandInButtonArea::signal_buttonClicked, hub, &CtxMainCardControl::slot_buttonClicked);
        QObject::connect(bottom, &StandInBottomArea::signal_recommendersClicked, hub,
                         &CtxMainCardControl::slot_recommendersButtonClicked);
        QObject::connect(hub, &CtxMainCardControl::signal_updateIndicators, bottom,
                         &StandInBottomArea::slot_updateIndicators);
        return Areas{new CtxNameAreaWidget(card), new CtxClipInfoArea(card), buttons, bottom};
    });
}

} // namespace cardtest
