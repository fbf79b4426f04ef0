/*
 * Lays out one option as a row: its name above its description, the control beside them, free room
 * after that and a separator below. A derived page sets its option first and then passes its
 * control to initializeBaseLayout(), which builds everything once and ends in the page's own
 * restore(). After that each resize runs fitDescription(), which limits the description browser to
 * the height of its text.
 */
#include "SettingsBasicWidget.h"

#include "ExtrWidgetFactory.h"
#include "FFTextBrowser.h"
#include "SettingsTheme.h"
#include "UIOption.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

SettingsBasicWidget::SettingsBasicWidget(QWidget* parent) : SettingsWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setContentsMargins(0, 10, 0, 10);
}

void SettingsBasicWidget::initializeBaseLayout(QWidget* control)
{
    UIOption* option = getOption();
    // An existing name label means the row is already built, so a second call changes nothing.
    // Without an option the control is not taken over and stays with the caller.
    if (!option || _nameLabel)
        return;
    Properties* theme = settingsTheme();
    const QColor textColour = settingsColor(theme, "text-font-color", "CCCCCC");
    // Focus given to the page goes to the control.
    setFocusProxy(control);

    // Two units of the screen for the text of every row (more only for a
    // name longer than that): each control stands right after its text,
    // and the controls of a page line up.
    const int textWidth = 2 * ScreenGeometryUtils::getDefaultUnitWidth() + ScreenGeometryUtils::getSpacerWidth();
    _nameLabel = new QLabel(option->getName());
    _nameLabel->setFont(settingsFont(theme, "text-font", "Arial, 18, 1, 0;"));
    QPalette namePalette(textColour);
    namePalette.setColor(QPalette::Active, QPalette::WindowText, textColour);
    namePalette.setColor(QPalette::Inactive, QPalette::WindowText, textColour);
    _nameLabel->setPalette(namePalette);

    auto* descriptionContainer = new QWidget(this);
    descriptionContainer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    descriptionContainer->setFixedWidth(textWidth);
    _descriptionBrowser = new FFTextBrowser(this);
    _descriptionBrowser->setFixedWidth(textWidth);
    _descriptionBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _descriptionBrowser->verticalScrollBar()->setObjectName(QStringLiteral("SettingsBasicWidget-Description-VScroll"));
    _descriptionBrowser->horizontalScrollBar()->setObjectName(
        QStringLiteral("SettingsBasicWidget-Description-HScroll"));
    // With this policy a right click on a scroll bar opens no menu and is not passed on to the
    // parent either.
    _descriptionBrowser->verticalScrollBar()->setContextMenuPolicy(Qt::PreventContextMenu);
    _descriptionBrowser->horizontalScrollBar()->setContextMenuPolicy(Qt::PreventContextMenu);
    _descriptionBrowser->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    _descriptionBrowser->setFont(settingsFont(theme, "description-font", "Arial, 15, 0, 0;"));
    // Text widgets draw with the Text role, while labels use WindowText, hence the different roles
    // in the two palettes.
    QPalette descriptionPalette(textColour);
    descriptionPalette.setColor(QPalette::Active, QPalette::Text, textColour);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        descriptionPalette.setColor(group, QPalette::WindowText, textColour);
    _descriptionBrowser->setPalette(descriptionPalette);
    _descriptionBrowser->setTextColor(textColour);
    _descriptionBrowser->setContentsMargins(0, 0, 0, 0);
    _descriptionBrowser->setText(option->getDescription());
    auto* descriptionGrid = new QGridLayout(descriptionContainer);
    descriptionGrid->setContentsMargins(0, 0, 0, 0);
    descriptionGrid->setSpacing(0);
    // This makes the container the browser's parent in place of the page; fitDescription() relies
    // on it when it reads the parent's size.
    descriptionGrid->addWidget(_descriptionBrowser, 0, 0);
    descriptionGrid->setRowStretch(0, 1);
    descriptionGrid->setColumnStretch(0, 1);

    auto* textGrid = new QGridLayout();
    textGrid->setContentsMargins(0, 0, 0, 0);
    textGrid->setSpacing(0);
    textGrid->addWidget(_nameLabel, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    textGrid->addWidget(descriptionContainer, 1, 0, Qt::AlignLeft | Qt::AlignTop);

    // Text, then its control beside it, then the free room: a control
    // pushed to the far edge of a wide screen is read with the wrong row.
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* rowGrid = new QGridLayout();
    rowGrid->setContentsMargins(0, 0, 0, 0);
    rowGrid->setSpacing(0);
    // Replaces the zero set just before for the gap between columns only: a unit of 160 pixels
    // gives 20.
    rowGrid->setHorizontalSpacing(ScreenGeometryUtils::getDefaultUnitWidth() / 8);
    // A minimum, not a fixed width: with 400 pixels here, a name 450 wide widens the column to 450
    // and moves this row's control alone.
    rowGrid->setColumnMinimumWidth(0, textWidth);
    rowGrid->addLayout(textGrid, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    rowGrid->addWidget(control, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    rowGrid->addWidget(spacer, 0, 2, Qt::AlignCenter);
    // The only column with stretch, so spare width goes to the spacer and not between text and
    // control.
    rowGrid->setColumnStretch(2, 2);

    // Installed on the page itself, which makes the page the parent of the widgets in the nested
    // grids, the control included.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(rowGrid, 1);
    column->addWidget(ExtrWidgetFactory::createHSeparator(this));
    // The first pass gives the container its real size, which fitDescription() needs for wrapping;
    // the second applies the height limit found there.
    column->activate();
    fitDescription();
    column->activate();
    // Virtual: the derived page loads the option's value into its control, so that control must
    // exist by now.
    restore();
}

void SettingsBasicWidget::resizeEvent(QResizeEvent* event)
{
    SettingsWidget::resizeEvent(event);
    fitDescription();
}

// The browser is no taller than its text, so that a short description does
// not stretch the row to the browser's default height.
void SettingsBasicWidget::fitDescription()
{
    // A resize can arrive before the row is built, when there is no browser yet.
    if (!_descriptionBrowser || !_descriptionBrowser->parentWidget())
        return;
    // Sized to the container first, so the text is measured as it wraps at that width.
    _descriptionBrowser->resize(_descriptionBrowser->parentWidget()->size());
    // Rounded up so the last line is not cut: a text 53.2 high with a frame of 1 gives 54 + 2 =
    // 56.
    const int textHeight = int(std::ceil(_descriptionBrowser->document()->size().height())) +
                           2 * _descriptionBrowser->frameWidth();
    // Set only when it differs, so refitting comes to rest once the text height is stable.
    if (_descriptionBrowser->maximumHeight() != textHeight)
        _descriptionBrowser->setMaximumHeight(textHeight);
}
