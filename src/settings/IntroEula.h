#pragma once

#include "ContentPage.h"

class FFTextBrowser;
class QGridLayout;
class QResizeEvent;

// The terms page: the licence terms of a file of the theme's "intro" folder,
// with reject on the left button and accept on the right. It only reports
// the choice; the start screen stores it and quits on a rejection.
class IntroEula : public ContentPage {
    Q_OBJECT

public:
    explicit IntroEula(QString fileName);

    void leftButtonAction() override;
    void rigthButtonAction() override;
    void setFocus(Qt::FocusReason) override {}
    void initializeLayout();

    FFTextBrowser* getTextBrowser() const { return _textBrowser; }

signals:
    void signal_eula_accepted(bool isAccepted);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QGridLayout* _layout;
    FFTextBrowser* _textBrowser;
};
