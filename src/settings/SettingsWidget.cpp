/*
 * Gives settings pages a base that ignores actions by default.
 */
#include "SettingsWidget.h"

SettingsWidget::SettingsWidget(QWidget* parent) : QWidget(parent) {}

void SettingsWidget::handleAction(Action*) {}
