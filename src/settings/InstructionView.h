#pragma once

#include "ContentPage.h"

class FFTextBrowser;
class QGridLayout;
class QResizeEvent;

// An instruction page of the first run: a heading, a paragraph and a picture
// of the theme's "intro/images" folder, scaled 20 pixels narrower than the
// text.
class InstructionView : public ContentPage {
    Q_OBJECT

public:
    InstructionView(QString heading, QString text, QString imageName);

    virtual void initialize() {}
    void initializeLayout() {}

    FFTextBrowser* getTextBrowser() const { return _textBrowser; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QGridLayout* _layout;
    FFTextBrowser* _textBrowser;
};
