#pragma once

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>
#include <Qt>

class Properties;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QTextEdit;
class QToolButton;
class QWidget;

// Makes the plain widgets that views embed in the scene through proxies and
// gives them the theme's look: the object name the style sheet selects them
// by, fonts and colours of the view's theme file, fixed sizes, and kinetic
// scrolling for lists. Created widgets have no parent (separators: the one
// given) and belong to the caller. GUI thread only; no state.
class ExtrWidgetFactory {
public:
    // An empty icon id gives the text-only look.
    static QToolButton* createToolButton(const QString& iconId, const QString& svgFile,
                                         const QSize& iconSize = QSize(-1, -1), QSize buttonSize = QSize(-1, -1));
    // Sizes below 1 (button) or negative (icon) take the defaults 110 x 58 and
    // 32 x 32. No icon for "no_icon" or an empty sheet.
    static void setLookAndFeel(QToolButton* button, const QString& iconId, const QString& svgFile,
                               const QSize& iconSize, QSize buttonSize);
    static void setTextOnlyLookAndFeel(QToolButton* button, QSize size);

    static QPushButton* createPushButton(const QString& text, Properties* properties);
    static void setLookAndFeel(QPushButton* button, Properties* properties);
    static QComboBox* createComboBox(Properties* properties);
    static void setLookAndFeel(QComboBox* comboBox, Properties* properties);
    static QCheckBox* createCheckBox(Properties* properties);
    static void setLookAndFeel(QCheckBox* checkBox, Properties* properties);
    static QSlider* createSlider(QString name, Qt::Orientation orientation);
    static void setLookAndFeel(QSlider* slider, QString name);

    static QLabel* createHSeparator(QWidget* parent);
    static QLabel* createVSeparator(QWidget* parent);

    static QLabel* createTextLabel(const QString& text, const QFont& font, const QColor& colour);
    static void setLookAndFeel(QLabel* label, const QFont& font, const QColor& colour);
    static QTextEdit* createTextEdit(const QFont& font, const QColor& colour);
    static void setLookAndFeel(QTextEdit* textEdit, const QFont& font, const QColor& colour);

    static QListWidget* createListWidget(Properties* properties);
    static void setLookAndFeel(QListWidget* list, Properties* properties);

    // An alert icon beside a title and two lines of text.
    static QWidget* createFeatureNotSupportedWidget(const QString& title, const QString& text1, const QString& text2,
                                                    Properties* properties);
};
