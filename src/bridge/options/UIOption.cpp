/*
 * Forwards the GUI's calls to one engine option and converts strings and lists on the way, so
 * nothing is cached between calls. Accessors that touch the option first ask hasOption(), which
 * means a wrapper used before init() logs a line and answers with an empty or neutral value.
 * createUIOption builds the engine option and its wrapper together and connects them through the
 * listener, so a later change of the option comes back as signal_optionChanged. The destructor
 * undoes that connection, guided by _listening.
 */
#include "UIOption.h"

#include "Logging.h"
#include "Option.h"
#include "ThemeFiles.h"
#include "UIOptionListener.h"

#include <QCoreApplication>

namespace {

const char* const kSource = "src/bridge/options/UIOption";

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString fromUtf8(const std::string& text)
{
    // The length is passed explicitly, so the text is not cut at an embedded zero byte.
    return QString::fromUtf8(text.c_str(), int(text.size()));
}

// The ids and descriptions of the options the engine (parental control) and
// the broadcast plug-in build: they reach this class at run time, so they
// are named here for the translation tools.
[[maybe_unused]] const char* const kEngineAndPluginOptionIds[] = {
    QT_TRANSLATE_NOOP("UIOption", "settings.option.id.hide.radio"),
    QT_TRANSLATE_NOOP("UIOption", "settings.option.description.hide.radio"),
    QT_TRANSLATE_NOOP("UIOption", "settings.option.id.hide.protected"),
    QT_TRANSLATE_NOOP("UIOption", "settings.option.description.hide.protected"),
    QT_TRANSLATE_NOOP("UIOption", "settings.option.id.enable.subtitles"),
    QT_TRANSLATE_NOOP("UIOption", "settings.option.description.enable.subtitles"),
    QT_TRANSLATE_NOOP("UIOption", "settings.option.id.esg.language"),
    QT_TRANSLATE_NOOP("UIOption", "settings.option.description.esg.language"),
    QT_TRANSLATE_NOOP("UIOption", "settings.option.id.audio.language"),
    QT_TRANSLATE_NOOP("UIOption", "settings.option.description.audio.language"),
    QT_TRANSLATE_NOOP("UIOption", "settings.option.id.subtitle.language"),
    QT_TRANSLATE_NOOP("UIOption", "settings.option.description.subtitle.language"),
    QT_TRANSLATE_NOOP("UIOption", "settings.option.id.location"),
    QT_TRANSLATE_NOOP("UIOption", "settings.option.description.location"),
    QT_TRANSLATE_NOOP("UIOption", "contentengine.option.parentalcontrol.id"),
    QT_TRANSLATE_NOOP("UIOption", "contentengine.option.parentalcontrol.description"),
    QT_TRANSLATE_NOOP("UIOption", "contentengine.option.parentalcontrol.enabled.id"),
    QT_TRANSLATE_NOOP("UIOption", "contentengine.option.parentalcontrol.enabled.description"),
    QT_TRANSLATE_NOOP("UIOption", "contentengine.option.parentalcontrol.age.id"),
    QT_TRANSLATE_NOOP("UIOption", "contentengine.option.parentalcontrol.age.description"),
};

QString translated(const QString& id)
{
    // An empty id comes back as it is, without a catalogue lookup.
    if (id.isEmpty())
        return id;
    // The context has to stay "UIOption", the one the ids above are marked with. An id that has no
    // translation is shown as the id itself.
    return QCoreApplication::translate("UIOption", id.toUtf8().constData());
}

} // namespace

// The listener exists from the start but is registered with no option here; _listening stays false
// until createUIOption sets it.
UIOption::UIOption(QObject* parent) : QObject(parent), _listener(new UIOptionListener(this))
{
    setObjectName(QStringLiteral("UIOption"));
}

UIOption::~UIOption()
{
    // Unregistering has to come before the delete below, or the option would keep a pointer to a
    // freed listener. It is called through _option, so a listening wrapper needs its option alive
    // at this point.
    if (_listening && _option)
        _option->removeOptionListener(_listener);
    delete _listener;
}

bool UIOption::hasOption()
{
    if (_option)
        return true;
    errPrintfStyle(msSinceStart(), kSource, __LINE__, "No option set!");
    return false;
}

void UIOption::init(Option* option)
{
    // Only the pointer is stored: no listener is registered and no ownership is taken.
    _option = option;
}

QString UIOption::getId()
{
    return hasOption() ? fromUtf8(_option->getId()) : QString();
}

void UIOption::setId(QString id)
{
    if (hasOption())
        _option->setId(utf8(id));
}

QString UIOption::getName()
{
    // The lookup key is the same id that getId() returns untranslated.
    return hasOption() ? translated(fromUtf8(_option->getId())) : QString();
}

QString UIOption::getDescription()
{
    return hasOption() ? translated(fromUtf8(_option->getDescription())) : QString();
}

void UIOption::setDescription(QString description)
{
    if (hasOption())
        _option->setDescription(utf8(description));
}

QString UIOption::getValue()
{
    return hasOption() ? fromUtf8(_option->getStringValue()) : QString();
}

void UIOption::setValue(QString value)
{
    if (hasOption())
        _option->setValue(utf8(value));
}

void UIOption::getValue(int* value)
{
    // A null pointer returns before hasOption(), so it logs nothing. Without an option the
    // caller's variable keeps its old value, so it should be initialised before the call.
    if (value && hasOption())
        *value = _option->getIntegerValue();
}

void UIOption::setValue(int value)
{
    if (hasOption())
        _option->setValue(value);
}

void UIOption::getValue(bool* value)
{
    // Booleans are kept as integers: 1 reads as true, while 0, 2 or -1 read as false.
    if (value && hasOption())
        *value = _option->getIntegerValue() == 1;
}

void UIOption::setValue(bool value)
{
    // The conditional yields an int, so the option receives 1 or 0 through the same call as
    // setValue(int), matching what getValue(bool*) tests for.
    if (hasOption())
        _option->setValue(value ? 1 : 0);
}

void UIOption::setParent(UIOption* parent)
{
    _parentOption = parent;
}

UIOption* UIOption::getParent()
{
    return _parentOption;
}

QStringList UIOption::getPossibleStringValues()
{
    QStringList values;
    if (!hasOption())
        return values;
    // A null list from the engine gives the same empty result as an empty one.
    if (const std::vector<std::string>* list = _option->getPossibleStringValuesList()) {
        for (const std::string& value : *list)
            values.append(fromUtf8(value));
    }
    return values;
}

void UIOption::setPossibleStringValues(QStringList values)
{
    if (!hasOption())
        return;
    std::vector<std::string> list;
    list.reserve(size_t(values.size()));
    for (const QString& value : values)
        list.push_back(utf8(value));
    // The whole list is replaced; an empty QStringList hands over an empty vector.
    _option->setPossibleStringValuesList(list);
}

QList<int> UIOption::getPossibleIntValues()
{
    QList<int> values;
    if (!hasOption())
        return values;
    if (const std::vector<int>* list = _option->getPossibleIntValuesList()) {
        for (int value : *list)
            values.append(value);
    }
    return values;
}

void UIOption::setPossibleIntValues(QList<int> values)
{
    if (hasOption())
        _option->setPossibleIntValuesList(std::vector<int>(values.begin(), values.end()));
}

int UIOption::getCategory()
{
    if (!hasOption())
        return CATEGORY_NONE;
    const int category = _option->getCategory();
    // Keeps 1 to 3 and turns anything else into 0: 3 stays 3, while 4 or -1 becomes CATEGORY_NONE.
    return category >= CATEGORY_GENERAL && category <= CATEGORY_TELEVISION ? category : CATEGORY_NONE;
}

Option* UIOption::getOption()
{
    return _option;
}

UIOption* UIOption::createUIOption(UIOptionType type, UIOptionCategory category, QString id, QString description,
                                   bool disabled)
{
    // The enum can carry any number cast into it, so the range is checked on the int: 8 passes, 9
    // becomes NOTYPE. The casts to the engine's enums below rely on both sides using the same
    // numbers.
    const int typeValue = int(type) >= OPTIONGROUP && int(type) <= COMPOSITE_LANGUAGE ? int(type) : NOTYPE;
    const int categoryValue =
        int(category) >= CATEGORY_GENERAL && int(category) <= CATEGORY_TELEVISION ? int(category) : CATEGORY_NONE;
    auto* option = new Option();
    // The option is filled before the listener is added, so this set-up cannot reach the wrapper
    // as a change.
    option->init(static_cast<Option::OptionType>(typeValue), static_cast<Option::OptionCategory>(categoryValue),
                 _UIOptionOwnerId, utf8(id), utf8(description), disabled);
    auto* wrapper = new UIOption(nullptr);
    option->addOptionListener(wrapper->_listener);
    // Tells the destructor that there is a registration to remove; it must be set wherever the
    // listener is added.
    wrapper->_listening = true;
    wrapper->init(option);
    return wrapper;
}
