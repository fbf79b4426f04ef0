#pragma once

#include "BaseView.h"

#include <QColor>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QString>

class QPainter;
class QState;
class QStateMachine;
class QTimer;

// Base of every full-screen view, bar and card face: paints the theme's
// background, gradients, outline and border lines from "view.properties",
// keeps a focus flag and offers the show and hide that subclasses animate.
class View : public BaseView {
    Q_OBJECT

public:
    View(QString windowName, QGraphicsObject* parent);
    ~View() override;

    // Reads the painting defaults of "view.properties"; missing keys take
    // their defaults. Subclasses call it while they are constructed.
    void initLayoutDefaults();
    // Background, background gradient, top gradient and outline, in that order.
    void paintLayoutDefaults(QPainter* painter);

    virtual void localizeWindow() {}
    virtual void unloadImages() {}
    virtual void show(int) { setVisible(true); }
    virtual void hide(int) { hideView(); }
    virtual void show() { setVisible(true); }
    virtual void hide() { hideView(); }
    virtual void paintDefaultTopGradient(QPainter* painter);
    virtual void paintDefaultBackgroundGradient(QPainter* painter);
    virtual void paintDefaultBackground(QPainter* painter);
    virtual void paintDefaultOutline(QPainter* painter);
    virtual void paintDefaultBorderLine(QPainter* painter);
    virtual void setFocused(bool focused);
    virtual bool isFocused() const { return _focused; }

    bool isShowMachineRunning() const { return true; }

    void setTopGradientData(QString data);
    void setTopGradientFocusedData(QString data);
    void setBackgroundGradientData(QString data);
    void setBackgroundGradientDimensionData(QString data) { _backgroundGradientDimensionData = data; }

    void setBackgroundGradientType(int type) { _backgroundGradientType = type; }
    void setPaintTopGradient(bool on) { _paintTopGradient = on; }
    void setPaintBackgroundGradient(bool on) { _paintBackgroundGradient = on; }
    void setPaintOutline(bool on) { _paintOutline = on; }
    void setPaintTopBorderLine(bool on) { _paintTopBorderLine = on; }
    void setPaintBottomBorderLine(bool on) { _paintBottomBorderLine = on; }
    void setBorderLineWidth(double width) { _borderLineWidth = width; }
    void setOutlineColor(QColor colour) { _outlineColor = colour; }
    void setBackgroundColor(QColor colour) { _backgroundColor = colour; }
    void setBorderLineColor(QColor colour) { _borderLineColor = colour; }
    QColor getBackgroundColor() const { return _backgroundColor; }
    double getTopGradientHeight() const { return _topGradientHeight; }
    // The painting state, for subclasses that draw it in a shape of their own.
    QColor getOutlineColor() const { return _outlineColor; }
    bool isPaintOutline() const { return _paintOutline; }
    bool isPaintBackgroundGradient() const { return _paintBackgroundGradient; }
    int getBackgroundGradientType() const { return _backgroundGradientType; }
    QString getBackgroundGradientDimensionData() const { return _backgroundGradientDimensionData; }
    QLinearGradient getBackgroundLinearGradient() const { return _backgroundLinearGradient; }
    QRadialGradient getBackgroundRadialGradient() const { return _backgroundRadialGradient; }
    bool isPaintTopGradient() const { return _paintTopGradient; }
    QLinearGradient getTopGradient() const { return _topGradient; }
    QLinearGradient getTopFocusedGradient() const { return _topFocusedGradient; }
    QString getWindowName() const { return _windowName; }
    void setUserInteractiveView(bool on) { _userInteractive = on; }
    bool isUserInteractiveView() const { return _userInteractive; }

    // No drop shadow or blur is drawn; accepted for themes that ask for them.
    void setDropShadowEffectParams(QString) {}
    void enableBlurEffect() {}
    void disableBlurEffect() {}

signals:
    void sendStateMachineSignal(QString);

public slots:
    virtual void hideStatePolished() { hideView(); }
    virtual void shownStateEntered() { setVisible(true); }

protected:
    // Set by subclasses that animate their showing and hiding.
    QStateMachine* _stateMachine = nullptr;
    QState* _shownState = nullptr;
    QTimer* _showTimer = nullptr;
    QTimer* _hideTimer = nullptr;

private:
    void hideView();
    QRectF viewRect() const;

    QLinearGradient _topGradient;
    QLinearGradient _topFocusedGradient;
    QLinearGradient _backgroundLinearGradient;
    QRadialGradient _backgroundRadialGradient;
    QColor _backgroundColor;
    QColor _outlineColor;
    QColor _borderLineColor;
    QString _topGradientData;
    QString _topFocusedGradientData;
    QString _backgroundGradientData;
    QString _backgroundGradientDimensionData;
    double _topGradientHeight = 26;
    double _outlineWidth = 1;
    double _borderLineWidth = 2;
    int _backgroundGradientType = 0;
    bool _focused = false;
    bool _paintTopGradient = false;
    bool _paintBackgroundGradient = false;
    bool _paintOutline = false;
    bool _userInteractive = false;
    bool _paintTopBorderLine = false;
    bool _paintBottomBorderLine = false;
    QString _windowName;
};
