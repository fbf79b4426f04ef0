#include "SettingsViewControl.h"

SettingsViewControl::SettingsViewControl(QObject* parent) : PlaceholderViewControl(QStringLiteral("orvik-settings-view-control"), parent) {}
