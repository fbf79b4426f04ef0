/*
 * Keeps the switch and the age limit behind a PIN and lets the PIN be changed once it has been
 * typed. An edit of the PIN field runs slot_pinChanged(), which sets _unlocked; updateControls()
 * turns that flag and the switch into enabled or disabled controls. restore() loads the group's
 * child options into the controls and applyValue() writes them back, while slot_changePinClicked()
 * changes the PIN at once. clearPins() locks the page on restore, after a successful change and
 * when the page is hidden. The fields, switch and slider exist from construction, the labels,
 * button and grid only after initialize().
 */
#include "SettingsParentalControlWidget.h"

#include "Action.h"
#include "ExtrWidgetFactory.h"
#include "Option.h"
#include "ParentalControlPin.h"
#include "SettingsTheme.h"
#include "UIOptionGroup.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QSlider>

namespace {

const char* const kEnabledOptionId = "contentengine.option.parentalcontrol.enabled.id";
const char* const kAgeOptionId = "contentengine.option.parentalcontrol.age.id";

} // namespace

SettingsParentalControlWidget::SettingsParentalControlWidget(QWidget* parent)
    : SettingsBasicWidget(parent)
    , _container(new QWidget(this))
{
    setFocusPolicy(Qt::NoFocus);
    _container->setObjectName(QStringLiteral("SettingsParentalControlWidget-Container"));
    _pinEdit = makePinEdit(QLineEdit::Password);
    _pinEdit->setObjectName(QStringLiteral("SettingsParentalControlWidget-PinCodeEdit"));
    _checkBox = ExtrWidgetFactory::createCheckBox(settingsTheme());
    _checkBox->setParent(_container);
    _slider = new QSlider(_container);
    _slider->setObjectName(QStringLiteral("SettingsParentalControlWidget-SliderWidget"));
    _newPinEdit = makePinEdit(QLineEdit::Password);
    _newPinEdit->setObjectName(QStringLiteral("SettingsParentalControlWidget-NewPinEdit"));
    _repeatPinEdit = makePinEdit(QLineEdit::Password);
    _repeatPinEdit->setObjectName(QStringLiteral("SettingsParentalControlWidget-RepeatPinEdit"));
    // Connected before the labels exist, so both slots test their label for null.
    connect(_slider, &QSlider::valueChanged, this, &SettingsParentalControlWidget::slot_valueChanged);
    connect(_pinEdit, &QLineEdit::textChanged, this, &SettingsParentalControlWidget::slot_pinChanged);
}

QLineEdit* SettingsParentalControlWidget::makePinEdit(QLineEdit::EchoMode echo)
{
    auto* edit = new QLineEdit(_container);
    edit->setDragEnabled(false);
    edit->setAcceptDrops(false);
    edit->setContextMenuPolicy(Qt::PreventContextMenu);
    // Digits only. An input mask would show its four blanks as password
    // dots, so that an empty field looked filled.
    edit->setMaxLength(4);
    // Zero to four digits, so that an empty field and a half-typed PIN are accepted while "12a" is
    // refused. The edit owns the validator.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), edit));
    edit->setEchoMode(echo);
    edit->clear();
    return edit;
}

void SettingsParentalControlWidget::initialize(UIOption* option)
{
    setOption(option);
    // _grid doubles as the mark that the page is built: a second call stores the option and stops,
    // so nothing is created or connected twice.
    if (!qobject_cast<UIOptionGroup*>(option) || _grid)
        return;
    Properties* theme = settingsTheme();
    const QFont font = settingsFont(theme, "label-font", "Arial,15,0,0");
    const QColor colour = settingsColor(theme, "label-color", "FFFFFF");
    _grid = new QGridLayout();
    connect(_checkBox, &QCheckBox::stateChanged, this, &SettingsParentalControlWidget::slot_checkBoxChanged);

    _pinLabel = ExtrWidgetFactory::createTextLabel(tr("settings.parentalcontrolwidget.enter.pincode.text"), font, colour);
    _enabledLabel = ExtrWidgetFactory::createTextLabel(tr("settings.parentalcontrolwidget.enabled.text"), font, colour);
    _enabledLabel->setObjectName(QStringLiteral("SettingsParentalControlWidget-EnabledLabel"));
    _ageLabel = ExtrWidgetFactory::createTextLabel(tr("settings.parentalcontrolwidget.age.text"), font, colour);
    _ageLabel->setObjectName(QStringLiteral("SettingsParentalControlWidget-AgeLabel"));
    _valueLabel = ExtrWidgetFactory::createTextLabel(QString(), font, colour);
    _valueLabel->setObjectName(QStringLiteral("SettingsParentalControlWidget-ValueLabel"));
    _newPinLabel = ExtrWidgetFactory::createTextLabel(tr("settings.parentalcontrolwidget.newpin.text"), font, colour);
    _repeatPinLabel =
        ExtrWidgetFactory::createTextLabel(tr("settings.parentalcontrolwidget.repeatpin.text"), font, colour);
    _pinStatusLabel = ExtrWidgetFactory::createTextLabel(QString(), font, colour);
    _pinStatusLabel->setObjectName(QStringLiteral("SettingsParentalControlWidget-PinStatusLabel"));
    _pinHintLabel = ExtrWidgetFactory::createTextLabel(tr("settings.parentalcontrolwidget.pin.first"), font, colour);
    _pinHintLabel->setObjectName(QStringLiteral("SettingsParentalControlWidget-PinHintLabel"));
    _changePinButton =
        ExtrWidgetFactory::createPushButton(tr("settings.parentalcontrolwidget.changepin.button"), theme);
    connect(_changePinButton, &QPushButton::clicked, this, &SettingsParentalControlWidget::slot_changePinClicked);

    _slider->setOrientation(Qt::Horizontal);
    _slider->setTracking(true);
    _slider->setTickPosition(QSlider::TicksBelow);
    // Room for three digits, so that the layout does not shift when the age goes from 9 to 10.
    _valueLabel->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("000")));
    _slider->setMinimumWidth(200);
    _slider->setMinimumHeight(50);

    const Qt::Alignment leftTop = Qt::AlignLeft | Qt::AlignTop;
    _grid->addWidget(_pinLabel, 0, 0, leftTop);
    _grid->addWidget(_pinEdit, 0, 1, leftTop);
    _grid->addWidget(_pinHintLabel, 0, 2, leftTop);
    _grid->addWidget(_enabledLabel, 1, 0, leftTop);
    _grid->addWidget(_checkBox, 1, 1, leftTop);
    _grid->addWidget(_ageLabel, 2, 0, leftTop);
    _grid->addWidget(_slider, 2, 1, Qt::AlignRight | Qt::AlignTop);
    _grid->addWidget(_valueLabel, 2, 2, Qt::AlignRight | Qt::AlignHCenter | Qt::AlignVCenter);
    _grid->addWidget(_newPinLabel, 3, 0, leftTop);
    _grid->addWidget(_newPinEdit, 3, 1, leftTop);
    _grid->addWidget(_repeatPinLabel, 4, 0, leftTop);
    _grid->addWidget(_repeatPinEdit, 4, 1, leftTop);
    _grid->addWidget(_changePinButton, 4, 2, leftTop);
    _grid->addWidget(_pinStatusLabel, 5, 0, 1, 3, leftTop);
    _container->setLayout(_grid);
    _grid->invalidate();
    _grid->activate();

    initializeBaseLayout(_container);
    // Only now, with the grid set on _container: restore() may show the hint label, and a label
    // without a parent would open as a window of its own.
    restore();
    updateControls();
    update();
}

void SettingsParentalControlWidget::restore()
{
    // Every leave of the screen comes here: the next person starts locked.
    clearPins();
    updatePinHint();
    auto* group = qobject_cast<UIOptionGroup*>(getOption());
    const QList<UIOption*> children = group ? group->getChildren() : QList<UIOption*>();
    for (UIOption* child : children) {
        Option* option = child->getOption();
        if (!option)
            continue;
        const std::string id = option->getId();
        if (id == kEnabledOptionId) {
            bool enabled = false;
            option->getValue(&enabled);
            _checkBox->setChecked(enabled);
        } else if (id == kAgeOptionId) {
            // The list holds minimum, step and maximum: {3, 1, 18} gives a slider from 3 to 18
            // with a tick at every 2. The range is set before the value, which would otherwise be
            // cut to the old range. A shorter list leaves the range alone.
            const std::vector<int>* bounds = option->getPossibleIntValuesList();
            if (bounds && bounds->size() >= 3) {
                _slider->setMinimum(bounds->at(0));
                _slider->setSingleStep(bounds->at(1));
                _slider->setTickInterval(2 * bounds->at(1));
                _slider->setMaximum(bounds->at(2));
            }
            int age = 0;
            option->getValue(&age);
            // In a range from 3 to 18 a stored age of 2 becomes 3. setValue() signals only a
            // change, so the label is also written here.
            _slider->setValue(age);
            // What apply will write: the slider keeps the age within its range.
            if (_valueLabel)
                _valueLabel->setText(QString::number(_slider->value()));
        }
    }
    updateControls();
    // SettingsPage follows this chain for UP and DOWN. Its walk skips disabled controls, so while
    // the page is locked only the PIN field among these can take the focus.
    setTabOrder(_pinEdit, _checkBox);
    setTabOrder(_checkBox, _slider);
    setTabOrder(_slider, _newPinEdit);
    setTabOrder(_newPinEdit, _repeatPinEdit);
    if (_changePinButton)
        setTabOrder(_repeatPinEdit, _changePinButton);
}

// The children are searched once per id, so the order of writing does not depend on their order in
// the group. With a stored limit of 18 and the switch off, choosing 12 and on writes 12 first; the
// other way round, listeners would see the switch on at 18. clearPins() leaves switch and slider
// alone, so the chosen values survive the page being hidden before it is applied.
void SettingsParentalControlWidget::applyValue()
{
    auto* group = qobject_cast<UIOptionGroup*>(getOption());
    if (!group)
        return;
    // The age first: each write tells the listeners, and the switch turned
    // on must never meet the old age limit.
    for (const char* id : {kAgeOptionId, kEnabledOptionId}) {
        for (UIOption* child : group->getChildren()) {
            Option* option = child->getOption();
            if (!option || option->getId() != id)
                continue;
            if (option->getId() == kEnabledOptionId)
                option->setValue(_checkBox->isChecked());
            else
                option->setValue(_slider->value());
        }
    }
}

void SettingsParentalControlWidget::slot_pinChanged(QString text)
{
    // Runs on every change of the text, so a matching PIN unlocks without a confirming key and a
    // text that no longer matches locks again. Only the wrong-PIN message is cleared below; the
    // outcome of a PIN change stays.
    QSettings settings;
    _unlocked = ParentalControlPin(&settings).matches(text);
    // Four digits that open nothing: the user is told, not left guessing.
    if (_pinStatusLabel && ParentalControlPin::isWellFormed(text) && !_unlocked)
        _pinStatusLabel->setText(tr("settings.parentalcontrolwidget.pin.wrong"));
    else if (_pinStatusLabel && _pinStatusLabel->text() == tr("settings.parentalcontrolwidget.pin.wrong"))
        _pinStatusLabel->clear();
    // Must come before the slider's own line below, because updateControls() disables the slider
    // while the switch is off.
    updateControls();
    // Unlocking opens the age limit too, so it can be set before the switch.
    _slider->setEnabled(_unlocked);
    update();
}

void SettingsParentalControlWidget::slot_checkBoxChanged(int)
{
    updateControls();
    update();
}

void SettingsParentalControlWidget::slot_valueChanged(int value)
{
    if (!_valueLabel)
        return;
    _valueLabel->setText(QString::number(value));
    _valueLabel->update();
}

void SettingsParentalControlWidget::slot_changePinClicked()
{
    // handleAction() calls this without a click, so the lock is tested here and not left to the
    // disabled button.
    if (!_unlocked || !_pinStatusLabel)
        return;
    const QString newPin = _newPinEdit->text();
    QString status;
    // The form is judged before the repeat: "12" typed twice is invalid, "1234" with "1243" is a
    // mismatch.
    if (!ParentalControlPin::isWellFormed(newPin)) {
        status = tr("settings.parentalcontrolwidget.pin.invalid");
    } else if (newPin != _repeatPinEdit->text()) {
        status = tr("settings.parentalcontrolwidget.pin.mismatch");
    } else {
        QSettings settings;
        if (ParentalControlPin(&settings).change(_pinEdit->text(), newPin)) {
            status = tr("settings.parentalcontrolwidget.pin.changed");
            // The page locks again; the new PIN opens it.
            clearPins();
            updatePinHint();
        } else {
            status = tr("settings.parentalcontrolwidget.pin.failed");
        }
    }
    // Cleared whatever the outcome, so another try starts with both fields empty. After a failure
    // the first field keeps its PIN and the page stays unlocked.
    _newPinEdit->clear();
    _repeatPinEdit->clear();
    _pinStatusLabel->setText(status);
}

// The slider follows the switch only while the page is unlocked; the PIN
// change needs the page unlocked as well.
void SettingsParentalControlWidget::updateControls()
{
    // The PIN field is not among these: it stays enabled as the way to unlock the page.
    _checkBox->setEnabled(_unlocked);
    _slider->setEnabled(_unlocked && _checkBox->isChecked());
    _newPinEdit->setEnabled(_unlocked);
    _repeatPinEdit->setEnabled(_unlocked);
    if (_changePinButton)
        _changePinButton->setEnabled(_unlocked);
}

void SettingsParentalControlWidget::updatePinHint()
{
    if (!_pinHintLabel)
        return;
    QSettings settings;
    _pinHintLabel->setVisible(ParentalControlPin(&settings).isDefault());
}

void SettingsParentalControlWidget::clearPins()
{
    _newPinEdit->clear();
    _repeatPinEdit->clear();
    // Runs slot_pinChanged, which locks the page.
    _pinEdit->clear();
    // Clearing a field that is already empty sends no textChanged, so the lock is also set by
    // hand.
    _unlocked = false;
    updateControls();
}

void SettingsParentalControlWidget::hideEvent(QHideEvent* event)
{
    SettingsBasicWidget::hideEvent(event);
    // Locks on a change of tab too, without waiting for restore(). The status label is cleared
    // separately, because slot_pinChanged() would leave the result of a PIN change standing.
    clearPins();
    if (_pinStatusLabel)
        _pinStatusLabel->clear();
}

bool SettingsParentalControlWidget::editing()
{
    return _pinEdit->hasFocus() || _newPinEdit->hasFocus() || _repeatPinEdit->hasFocus();
}

void SettingsParentalControlWidget::handleAction(Action* action)
{
    if (!action)
        return;
    // An action used here becomes NO_ACTION, so that SettingsPage does not act on it again. UP and
    // DOWN are left alone, since SettingsPage moves the focus with them.
    const int code = action->getAction();
    if ((code == Action::SHOW_PREVIOUS_VIEW || code == Action::BACK) && editing()) {
        action->setAction(Action::NO_ACTION);
    } else if (code == Action::ENTER && (_repeatPinEdit->hasFocus() || (_changePinButton && _changePinButton->hasFocus()))) {
        // Tested before the plain ENTER case: the repeat field also counts as editing(), and that
        // branch would only swallow the key.
        slot_changePinClicked();
        action->setAction(Action::NO_ACTION);
    } else if (code == Action::ENTER && editing()) {
        action->setAction(Action::NO_ACTION);
    } else if (code == Action::LEFT && _slider->hasFocus()) {
        // QSlider keeps the value within its range, so a press at the minimum changes nothing but
        // is still used up.
        _slider->setValue(_slider->value() - 1);
        action->setAction(Action::NO_ACTION);
    } else if (code == Action::RIGHT && _slider->hasFocus()) {
        _slider->setValue(_slider->value() + 1);
        action->setAction(Action::NO_ACTION);
    }
}
