#pragma once

#include <QProxyStyle>

// The application style: Fusion, except that keyboard focus shows as a faint
// white fill without an outline, which reads well over the dark theme and
// over video.
class OrvikStyle : public QProxyStyle {
public:
    OrvikStyle();
    ~OrvikStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

private:
    static void drawFocus(const QStyleOption* option, QPainter* painter);
};
