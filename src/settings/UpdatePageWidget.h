#pragma once

#include <QMap>
#include <QString>

#include "NtfUpdate.h"
#include "SettingsWidget.h"

class Properties;
class QGridLayout;
class QLabel;
class QToolButton;

// The update tab: one button and one line of information that follow the
// update notifier's state. The button checks, downloads, cancels or asks to
// install. Installing goes only through the notifier, whose request reaches
// the controller, which starts a package only once it matched the update
// description; this page opens and runs nothing itself.
class UpdatePageWidget : public SettingsWidget {
    Q_OBJECT

public:
    // The notifier is not owned.
    explicit UpdatePageWidget(NtfUpdate* notifier, QWidget* parent = nullptr);

    // The page edits no option.
    void initialize(UIOption*) override {}
    void applyValue() override {}
    void restore() override {}

    QToolButton* getUpdateButton() const { return _updateButton; }
    QLabel* getInfoLabel() const { return _infoLabel; }

public slots:
    void slot_stateChanged();
    void slot_updateButtonClicked(bool);
    void slot_downloadProgress(double downloaded, double total);

private:
    void initTextMaps();

    NtfUpdate* _notifier;
    Properties* _theme;
    QMap<int, QString> _buttonTexts;
    QMap<int, QString> _infoTexts;
    QLabel* _infoLabel;
    QToolButton* _updateButton;
    QGridLayout* _innerLayout;
    QGridLayout* _outerLayout;
};
