#pragma once

#include <QFont>
#include <QGraphicsProxyWidget>
#include <QIcon>
#include <QSize>
#include <QString>

class QGraphicsObject;

// The themed buttons of the scene: a plain Qt button embedded through a
// proxy, so that the style sheet, focus and clicks of plain widgets work in
// the full-screen graphics view. Bars, cards and views handle every button
// through this base.
class ButtonBase : public QGraphicsProxyWidget {
    Q_OBJECT

public:
    // The kinds the button factory makes; 0 for a button it did not make.
    // Fixed to int: callers may pass any number, which the factory rejects.
    enum ButtonType : int {
        ButtonVideoCatalog = 1,
        ButtonProgramGuide = 2,
        ButtonChannels = 3,
        ButtonVolume = 4,
        ButtonSearch = 5,
        ButtonSettings = 6,
        ButtonExit = 7,
        ButtonTvToVideo = 8,
        ButtonVideoToTv = 9,
        ButtonExtras = 10,
        ButtonFavoriteAdd = 11,
        ButtonRecommend = 12,
        ButtonBack = 13,
        ButtonChannelSearch = 14,
        ButtonApply = 15,
        ButtonWindowMode = 16,
        ButtonListView = 17,
        ButtonDescriptionView = 18,
        ButtonSelectTime = 19,
        ButtonRecordStart = 20,
        ButtonRecordStop = 21,
        ButtonRecordings = 22,
        ButtonFind = 23,
        ButtonClose = 24,
        ButtonPrevious = 25,
        ButtonNext = 26,
        ButtonMatches = 27,
        ButtonRecordRemove = 28,
        ButtonRecordPlay = 29,
        ButtonNextTextOnly = 30,
        ButtonSchedulings = 31,
        ButtonPlayerPause = 32,
        ButtonPlayerForward = 33,
        ButtonPlayerBackward = 34,
        ButtonBackDelete = 35,
        ButtonSchedulingRemove = 36,
        ButtonOk = 37,
        ButtonCancel = 38,
        ButtonEsgFind = 39,
        ButtonExternalApp = 40,
        ButtonRemind = 41
    };

    explicit ButtonBase(QGraphicsObject* parent);

    virtual void setText(QString const& text) = 0;
    virtual void setFont(QFont const& font) = 0;
    virtual void setIcon(QIcon const& icon) = 0;
    virtual void setButtonStyle(Qt::ToolButtonStyle style) = 0;
    virtual void setIconSize(QSize const& size) = 0;
    virtual void setFocus(Qt::FocusReason reason) = 0;
    virtual void setStyleSheet(QString styleSheet) = 0;
    virtual void click() = 0;

    // Whether the embedded button has the keyboard focus; bars move the
    // focus between buttons by these two.
    bool hasButtonFocus() const;
    void clearButtonFocus();

    // Written by the factory, read by the bars that find buttons by type.
    ButtonBase::ButtonType buttonType;

signals:
    void clicked(bool checked);

protected:
    // The embedded button's focus look changes with its focus: the cached
    // picture of the proxy is drawn again, so that a button left keeps no
    // focus look.
    bool eventFilter(QObject* object, QEvent* event) override;
    // Keys act through the key map's commands alone (the space bar is the
    // pause key): the embedded button's own select keys click nothing.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
