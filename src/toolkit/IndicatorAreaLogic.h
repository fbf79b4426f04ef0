#pragma once

#include <QString>
#include <QWidget>

class ProgressBarLogic;
class QHBoxLayout;
class QToolButton;

// An icon followed by a level bar whose colour (by object name) goes from red
// to orange to green; replaced by an error button while no level is
// available (a negative value), once setErrorText made one.
class IndicatorAreaLogic : public QWidget {
    Q_OBJECT

public:
    IndicatorAreaLogic(QString iconId, QString svgFile, QWidget* parent);

    // Meant to be called once, right after construction.
    void setErrorText(QString text);
    void setValue(int value);

    int getValue() const { return _value; }
    ProgressBarLogic* getBar() const { return _bar; }
    QToolButton* getIconButton() const { return _iconButton; }
    QToolButton* getErrorButton() const { return _errorButton; }

private:
    QHBoxLayout* _layout;
    QToolButton* _iconButton;
    QToolButton* _errorButton = nullptr;
    ProgressBarLogic* _bar;
    int _value = 0;
};
