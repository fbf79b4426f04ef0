#pragma once

#include "ContentPage.h"

class FFTextBrowser;
class QGridLayout;
class QLabel;
class QResizeEvent;
class UIOption;

// The about page, of the first run and of the settings screen's about tab:
// the version text under "Release Notes", then the theme's "about.html" and
// "legalNotice.html" of its "intro" folder.
class SettingsAboutPage : public ContentPage {
    Q_OBJECT

public:
    explicit SettingsAboutPage(QString versionText);

    virtual void initialize(UIOption*) {}
    void setFocus(Qt::FocusReason) override {}
    // May be called again by the page's user.
    void initializeLayout();

    QLabel* getVersionLabel() const { return _versionLabel; }
    FFTextBrowser* getAboutBox() const { return _aboutBox; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString readIntroFile(const QString& fileName);
    void applyWidths();

    QGridLayout* _layout;
    QLabel* _versionLabel;
    FFTextBrowser* _aboutBox;
};
