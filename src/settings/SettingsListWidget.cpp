/*
 * Shows the possible values of one option as rows and writes the chosen one back when the page is
 * applied. initialize() fills the rows, marks the current value and sizes the list;
 * SettingsChoiceList then holds the chosen row and signals a new choice, which slot_rowChosen()
 * copies to the label. The page changes the option only in applyValue(), and restore() goes back
 * to the option's value. Each row carries its raw value beside its text, so sorting and readable
 * names do not alter what is written. initialize() comes first, as it creates the label that later
 * steps write to.
 */
#include "SettingsListWidget.h"

#include "Action.h"
#include "DictionaryHandler.h"
#include "ExtrWidgetFactory.h"
#include "KineticScroller.h"
#include "Option.h"
#include "SettingsChoiceList.h"
#include "SettingsListRows.h"
#include "SettingsTheme.h"
#include "UIOption.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QScrollBar>

#include <algorithm>

namespace {

// The programme-guide language never lists the impaired-audience track.
const char* const kEsgLanguageOptionId = "settings.option.id.esg.language";
const char* const kImpairedCode = "dut";

} // namespace

SettingsListWidget::SettingsListWidget(QWidget* parent)
    : SettingsBasicWidget(parent)
    , _list(new QListWidget(this))
    , _choice(new SettingsChoiceList(_list))
    , _scroller(new KineticScroller(nullptr))
    , _container(new QWidget(this))
{
    settingsrows::setUpList(_list);
}

SettingsListWidget::~SettingsListWidget()
{
    // The scroller goes first, while the list handed to it in initialize() still exists. Deleting
    // the list also takes it out of its parent, so it is not deleted twice.
    delete _scroller;
    delete _list;
}

// The order matters: rows are added with _itemFont, showCurrent() writes to _selectedLabel and
// fitRows() measures finished rows, so font and labels come before the fill and the measuring
// after it.
void SettingsListWidget::initialize(UIOption* option)
{
    if (!option)
        return;
    setOption(option);
    Properties* theme = settingsTheme();
    _itemFont = settingsFont(theme, "list-item-font", "Arial,15,0,0");
    _infoLabel = ExtrWidgetFactory::createTextLabel(tr("settings.info.selected"),
                                                    settingsFont(theme, "info-font", "Arial,15,1,0"),
                                                    settingsColor(theme, "info-font-color", "FFFFFF"));
    _selectedLabel = ExtrWidgetFactory::createTextLabel(QString(), settingsFont(theme, "selected-font", "Arial,18,1,0"),
                                                        settingsColor(theme, "selected-font-color", "FFFFFF"));
    if (option->getOption() && option->getOption()->getType() == Option::LANGUAGE)
        fillLanguageOption(option);
    else
        fillOption(option);
    _scroller->setScrollable(_list);
    fitRows();

    _containerLayout = new QGridLayout(_container);
    _containerLayout->setContentsMargins(0, 0, 0, 0);
    _containerLayout->addWidget(_list, 0, 1, Qt::AlignTop | Qt::AlignHCenter);
    _containerLayout->addWidget(_infoLabel, 1, 0, Qt::AlignRight | Qt::AlignHCenter);
    _containerLayout->addWidget(_selectedLabel, 1, 1, Qt::AlignCenter);
    initializeBaseLayout(_container);
    // Connected after the fill, so that marking the current row there does not run
    // slot_rowChosen().
    connect(_choice, &SettingsChoiceList::signal_chosen, this, &SettingsListWidget::slot_rowChosen);
    update();
}

// The list is as wide as its longest row, up to two units of the screen,
// so that a row is shortened only when the screen has no room for it.
void SettingsListWidget::fitRows()
{
    // Measured bold: the chosen row is drawn so.
    QFont bold = _itemFont;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest = 0;
    for (int row = 0; row < _list->count(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(_list->item(row)->text()));
    // Text, both frame edges, the scroll bar and two average characters of slack. A longest row of
    // 300 pixels with a frame of 1, a bar of 16 and characters of 9 needs 300 + 2 + 16 + 18 = 336;
    // with a cap of 320 the minimum becomes 320.
    const int needed = widest + 2 * _list->frameWidth() + _list->verticalScrollBar()->sizeHint().width() +
                       metrics.averageCharWidth() * 2;
    const int most = 2 * ScreenGeometryUtils::getDefaultUnitWidth();
    if (needed > _list->sizeHint().width())
        _list->setMinimumWidth(std::min(needed, most));
}

void SettingsListWidget::fillOption(UIOption* option)
{
    showCurrent(settingsrows::addValueRows(_list, option->getPossibleStringValues(), option->getValue(), _itemFont),
                true);
}

void SettingsListWidget::fillLanguageOption(UIOption* option)
{
    const QStringList codes = option->getPossibleStringValues();
    const bool guideLanguage = option->getId() == QLatin1String(kEsgLanguageOptionId);
    QHash<QString, QString> names;
    for (const QString& code : codes) {
        // The broadcasts mark the impaired-audience track "dut"; it is no
        // language here, although the locale data knows the code.
        if (code == QLatin1String(kImpairedCode)) {
            // For the guide language the name stays the bare three-letter code, which the length
            // test below drops; elsewhere the longer text, with the native name of Finland in
            // brackets, passes it.
            names.insert(code, guideLanguage ? code
                                             : tr("settings.language.visual.hearing.impaired") + QStringLiteral(" (") +
                                                   QLocale(QStringLiteral("fi")).nativeTerritoryName() +
                                                   QLatin1Char(')'));
            continue;
        }
        const QLocale locale(DictionaryHandler::iso6392toiso6391(code));
        // QLocale falls back to the C locale for a name it does not know, which marks the code as
        // unknown.
        names.insert(code, locale != QLocale::c() ? DictionaryHandler::getLongLanguageName(code) : code);
    }
    const QString current = option->getValue();
    QListWidgetItem* chosen = nullptr;
    for (const QString& code : codes) {
        // A code that no locale knows keeps its three letters and is left out.
        const QString name = names.value(code);
        if (name.size() < 4)
            continue;
        QListWidgetItem* item = settingsrows::addRow(_list, name, code, _itemFont);
        if (code == current && !chosen)
            chosen = item;
    }
    // Sorting moves the items without recreating them, so chosen still points to its row.
    // showCurrent() waits for the final order because it scrolls to the row's position.
    _list->setSortingEnabled(true);
    _list->sortItems(Qt::AscendingOrder);
    // Sorted once: kept on, sorting would move rows of the same name when
    // the chosen one is drawn bold.
    _list->setSortingEnabled(false);
    showCurrent(chosen, true);
}

void SettingsListWidget::showCurrent(QListWidgetItem* item, bool centre)
{
    // Null when the current value has no row: nothing is marked and the label is left as it is.
    if (!item)
        return;
    _choice->setChosen(item);
    _selectedLabel->setText(item->text());
    _list->scrollToItem(item, centre ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible);
}

void SettingsListWidget::restore()
{
    if (UIOption* option = getOption()) {
        // Unlike the fill, this falls back to the first row: with rows A and B and an option value
        // C, initialize() marks nothing while restore() marks A.
        QListWidgetItem* item = settingsrows::rowForValue(_list, option->getValue());
        if (item) {
            _choice->setChosen(item);
            _selectedLabel->setText(item->text());
        }
    }
    if (_selectedLabel)
        _selectedLabel->updateGeometry();
    _container->updateGeometry();
    updateGeometry();
}

void SettingsListWidget::applyValue()
{
    UIOption* option = getOption();
    if (!option)
        return;
    // With no row chosen the option is given its own value again, not an empty one.
    QListWidgetItem* chosen = _choice->chosen();
    // The row's own value: two languages of the same name keep their codes.
    option->setValue(chosen ? settingsrows::valueOf(chosen) : option->getValue());
}

void SettingsListWidget::handleAction(Action* action)
{
    _choice->handleAction(action);
}

void SettingsListWidget::slot_rowChosen()
{
    if (QListWidgetItem* chosen = _choice->chosen()) {
        _selectedLabel->setText(chosen->text());
        _selectedLabel->updateGeometry();
        _container->updateGeometry();
    }
    updateGeometry();
}
