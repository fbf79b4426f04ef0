/*
 * Builds Qt widgets and gives them the program's look. The simple create methods make a widget and
 * pass it to the matching setLookAndFeel overload, which sets its object name, font, size limits
 * or scrolling. Object names tie widgets to style sheet rules, while fonts and some names come
 * from Properties, with a default beside each key. Apart from the separators, which take a parent,
 * new widgets are returned without one, so the caller must place or delete them.
 */
#include "ExtrWidgetFactory.h"

#include "KineticScroller.h"
#include "Logging.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "StyleNames.h"
#include "SvgTool.h"
#include "ThemeFiles.h"
#include "ThemeValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const kSource = "src/toolkit/ExtrWidgetFactory";

// Width and height are converted separately, and the casts drop any fraction.
QSize scaledSize(int width, int height)
{
    return QSize(int(ScreenGeometryUtils::getWidthFor(width)), int(ScreenGeometryUtils::getHeightFor(height)));
}

QFont themeFont(const Properties* properties, const char* key, const char* defaultValue)
{
    return ScreenGeometryUtils::getFont(themeString(properties, key, defaultValue), true);
}

QColor themeColour(const Properties* properties, const char* key, const char* defaultValue)
{
    return ScreenGeometryUtils::createColorFromRGBHex(themeString(properties, key, defaultValue), QColor(0, 0, 0));
}

// Takes a void pointer so that one check serves every widget class. It only logs and reports; the
// caller must return on false. The logged line number is the one in this function, not the
// caller's.
bool checkedWidget(const void* widget)
{
    if (!widget)
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setLookAndFeel() - invalid widget");
    return widget != nullptr;
}

} // namespace

// An empty iconId selects the text-only look. buttonSize counts only for a button with an icon:
// the text-only branch passes -1 by -1, which makes setTextOnlyLookAndFeel use its own default.
QToolButton* ExtrWidgetFactory::createToolButton(const QString& iconId, const QString& svgFile, const QSize& iconSize,
                                                 QSize buttonSize)
{
    auto* button = new QToolButton();
    button->setFocusPolicy(Qt::StrongFocus);
    button->setFont(ScreenGeometryUtils::getFont(QStringLiteral("Arial, 15, 0, 0"), true));
    button->setObjectName(QStringLiteral("ExtrWidgetFactory-ToolButton"));
    if (iconId.isEmpty())
        setTextOnlyLookAndFeel(button, QSize(-1, -1));
    else
        setLookAndFeel(button, iconId, svgFile, iconSize, buttonSize);
    return button;
}

void ExtrWidgetFactory::setLookAndFeel(QToolButton* button, const QString& iconId, const QString& svgFile,
                                       const QSize& iconSize, QSize buttonSize)
{
    if (!checkedWidget(button))
        return;
    // One unusable side replaces both: 200 by 0 becomes the scaled 110 by 58, not 200 by 58. The
    // result is a minimum, so a layout may still make the button larger.
    if (buttonSize.width() <= 0 || buttonSize.height() <= 0)
        buttonSize = scaledSize(110, 58);
    button->setMinimumSize(buttonSize);
    button->setContentsMargins(0, 0, 0, 0);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Leaving here keeps the size and style set above; the button just gets no icon.
    if (svgFile.isEmpty() || iconId == QLatin1String("no_icon"))
        return;
    QSize size = iconSize;
    // Only negative sides select the default, so a default-constructed QSize (-1 by -1) becomes
    // the scaled 32 by 32, while 0 by 0 is kept. This differs from the button size test above,
    // which also replaces zero.
    if (size.width() < 0 || size.height() < 0)
        size = scaledSize(32, 32);
    // The directory and svgFile are joined as they stand, with no separator added. The icon is
    // requested and displayed at the same size.
    button->setIcon(SvgTool::getInstance()->getIcon(themeDirectory() + svgFile, iconId, size));
    button->setIconSize(size);
}

void ExtrWidgetFactory::setTextOnlyLookAndFeel(QToolButton* button, QSize size)
{
    if (!checkedWidget(button))
        return;
    setStyleObjectName(button, QStringLiteral("ExtrWidgetFactory-TextOnlyToolButton"));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Zero and negative sides both count as unset, and either one replaces the whole size.
    if (size.width() < 1 || size.height() < 1)
        size = scaledSize(100, 42);
    button->setMinimumSize(size);
    button->setContentsMargins(0, 0, 0, 0);
}

QPushButton* ExtrWidgetFactory::createPushButton(const QString& text, Properties* properties)
{
    auto* button = new QPushButton(text);
    setLookAndFeel(button, properties);
    return button;
}

void ExtrWidgetFactory::setLookAndFeel(QPushButton* button, Properties* properties)
{
    if (!checkedWidget(button))
        return;
    button->setObjectName(QStringLiteral("ExtrWidgetFactory-Button"));
    // Null properties are allowed here and not logged: the button still gets its object name but
    // keeps the font it had.
    if (properties)
        button->setFont(themeFont(properties, "text-font", "Arial, 15, 0, 0;"));
}

QComboBox* ExtrWidgetFactory::createComboBox(Properties* properties)
{
    auto* comboBox = new QComboBox();
    setLookAndFeel(comboBox, properties);
    return comboBox;
}

// Without a theme file the combo and check boxes take their default names,
// so a caller's mistake costs the look, not the program.
void ExtrWidgetFactory::setLookAndFeel(QComboBox* comboBox, Properties* properties)
{
    if (!checkedWidget(comboBox))
        return;
    if (!properties)
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setLookAndFeel() - invalid properties");
    // The theme can name another object name under this key and so move all combo boxes made here
    // to other style sheet rules.
    comboBox->setObjectName(themeString(properties, "style-combobox", "ExtrWidgetFactory-ComboBox"));
}

QCheckBox* ExtrWidgetFactory::createCheckBox(Properties* properties)
{
    auto* checkBox = new QCheckBox();
    setLookAndFeel(checkBox, properties);
    return checkBox;
}

void ExtrWidgetFactory::setLookAndFeel(QCheckBox* checkBox, Properties* properties)
{
    if (!checkedWidget(checkBox))
        return;
    if (!properties)
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setLookAndFeel() - invalid properties");
    checkBox->setObjectName(themeString(properties, "style-checkbox", "ExtrWidgetFactory-CheckBox"));
}

QSlider* ExtrWidgetFactory::createSlider(QString name, Qt::Orientation orientation)
{
    auto* slider = new QSlider(orientation);
    setLookAndFeel(slider, name);
    return slider;
}

// The name comes from the caller with no default, so it has to match the style sheet rule meant
// for this slider.
void ExtrWidgetFactory::setLookAndFeel(QSlider* slider, QString name)
{
    if (checkedWidget(slider))
        slider->setObjectName(name);
}

QLabel* ExtrWidgetFactory::createHSeparator(QWidget* parent)
{
    auto* separator = new QLabel(parent);
    separator->setObjectName(QStringLiteral("ExtrWidgetFactory-Separator"));
    // At most 2 pixels high, not scaled to the screen; the size policy lets the line grow in width
    // only.
    separator->setMaximumHeight(2);
    separator->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    return separator;
}

QLabel* ExtrWidgetFactory::createVSeparator(QWidget* parent)
{
    auto* separator = new QLabel(parent);
    // Shares its object name with the horizontal separator, so one style sheet rule reaches both;
    // only the size limit and policy set the direction.
    separator->setObjectName(QStringLiteral("ExtrWidgetFactory-Separator"));
    separator->setMaximumWidth(2);
    separator->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
    return separator;
}

QLabel* ExtrWidgetFactory::createTextLabel(const QString& text, const QFont& font, const QColor& colour)
{
    auto* label = new QLabel(text);
    setLookAndFeel(label, font, colour);
    return label;
}

void ExtrWidgetFactory::setLookAndFeel(QLabel* label, const QFont& font, const QColor& colour)
{
    if (!label) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setLookAndFeel() - invalid label");
        return;
    }
    QPalette palette(colour);
    palette.setBrush(QPalette::Active, QPalette::WindowText, QBrush(QColor(255, 255, 255, 255), Qt::SolidPattern));
    palette.setBrush(QPalette::Inactive, QPalette::WindowText, QBrush(QColor(255, 255, 255, 255), Qt::SolidPattern));
    label->setFont(font);
    label->setPalette(palette);
    // Limits the label to one line of this font. A larger font set later needs a new maximum, or
    // the text is cut off.
    label->setMaximumHeight(QFontMetrics(font).height());
    label->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
}

QTextEdit* ExtrWidgetFactory::createTextEdit(const QFont& font, const QColor& colour)
{
    auto* textEdit = new QTextEdit();
    setLookAndFeel(textEdit, font, colour);
    return textEdit;
}

// The colour is left to the style sheet, which selects the text edit by name.
void ExtrWidgetFactory::setLookAndFeel(QTextEdit* textEdit, const QFont& font, const QColor&)
{
    if (!checkedWidget(textEdit))
        return;
    textEdit->setObjectName(QStringLiteral("ExtrWidgetFactory-TextEdit"));
    textEdit->setFont(font);
    textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Together with the hidden scroll bars this makes the text display only for the mouse: clicks,
    // selection and wheel turns go past it to the widget below.
    textEdit->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

QListWidget* ExtrWidgetFactory::createListWidget(Properties* properties)
{
    auto* list = new QListWidget();
    setLookAndFeel(list, properties);
    return list;
}

void ExtrWidgetFactory::setLookAndFeel(QListWidget* list, Properties* properties)
{
    if (!checkedWidget(list))
        return;
    // Unlike the combo and check boxes, a list without properties is left untouched, because its
    // width is read from them directly.
    if (!properties) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "setLookAndFeel() - invalid properties");
        return;
    }
    list->setObjectName(QStringLiteral("ExtrWidgetFactory-List"));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling by pixel lets the list rest at any offset; by item it would jump a whole row at a
    // time.
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Otherwise the view would scroll by itself when the current item changes or a drag nears the
    // edge.
    list->setAutoScroll(false);
    // The width is used as read, without scaledSize; 210 applies when the theme has no
    // "list-width".
    list->setMaximumWidth(properties->getInt("list-width", 210));
    list->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::MinimumExpanding);
    // Every call creates another scroller, so apply this look once per list.
    auto* scroller = new KineticScroller(list);
    scroller->setScrollable(list);
}

QWidget* ExtrWidgetFactory::createFeatureNotSupportedWidget(const QString& title, const QString& text1,
                                                            const QString& text2, Properties* properties)
{
    auto* panel = new QWidget();
    auto* icon = new QLabel();
    icon->setPixmap(SvgTool::getInstance()->loadIconFromSvg(themeDirectory() + ESG_SVG_FILENAME,
                                                            QStringLiteral("icon_alert")));
    auto* titleLabel = new QLabel(title);
    auto* text1Label = new QLabel(text1);
    auto* text2Label = new QLabel(text2);
    // Without properties the labels keep Qt's own font and palette and have no one-line height
    // limit.
    if (properties) {
        setLookAndFeel(titleLabel, themeFont(properties, "program-text-font", "Arial, 20, 1, 0;"),
                       themeColour(properties, "program-text-font-color", "FFFFFF"));
        const QFont textFont = themeFont(properties, "service-text-font", "Arial, 15, 1, 0;");
        const QColor textColour = themeColour(properties, "service-text-font-color", "FFFFFF");
        setLookAndFeel(text1Label, textFont, textColour);
        setLookAndFeel(text2Label, textFont, textColour);
    }

    auto* iconColumn = new QVBoxLayout();
    iconColumn->setContentsMargins(0, 0, 0, 0);
    iconColumn->setSpacing(0);
    iconColumn->addWidget(icon);
    // The stretch takes the spare height, so the icon stays at the top beside the title instead of
    // being centred.
    iconColumn->addStretch();
    auto* textColumn = new QVBoxLayout();
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(0);
    textColumn->addWidget(titleLabel);
    textColumn->addWidget(text1Label);
    textColumn->addWidget(text2Label);
    // Keeps the three labels packed together at the top when the panel is taller than they are.
    textColumn->addStretch();
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    row->addLayout(iconColumn);
    row->addLayout(textColumn);
    // The labels were made without a parent; setting the layout makes the panel the parent of all
    // four, so deleting the panel deletes them too.
    panel->setLayout(row);
    return panel;
}
