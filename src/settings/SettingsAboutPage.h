#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The about tab of the settings screen. Stand-in until the first-run pages
// land with the real about page (release notes and legal notice from the
// theme): for now only the version text.
class SettingsAboutPage : public QWidget {
    Q_OBJECT

public:
    explicit SettingsAboutPage(QString versionText);

    // May be called again by the page's user.
    void initializeLayout();

    QLabel* getVersionLabel() const { return _versionLabel; }

private:
    QLabel* _versionLabel;
};
