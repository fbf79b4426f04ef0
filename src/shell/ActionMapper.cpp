/*
 * Builds a lookup from input-event codes to command templates. Construction first numbers the
 * known input names, then walks a fixed table of commands; for each it reads the input names
 * listed in the properties file and stores one template under each name's code. Lookups afterwards
 * only read the finished table. The order of both static tables matters: one defines the codes,
 * the other decides which command wins when an event is bound twice.
 */
#include "ActionMapper.h"

#include "BindingFile.h"
#include "Properties.h"
#include "ThemeHandler.h"

namespace {

// The engine's input events, 1 to 40, by the names the theme files use.
const char* const kInputNames[] = {
    "input_up", "input_down", "input_left", "input_right",
    "input_action1", "input_action2", "input_action3", "input_action4",
    "input_vol_up", "input_vol_down", "input_mute", "input_ch_up", "input_ch_down",
    "input_enter", "input_return", "input_exit", "input_info", "input_esg", "input_settings", "input_menu",
    "input_play", "input_stop", "input_pause", "input_fast_forward", "input_rewind",
    "input_skip_forward", "input_skip_backwards", "input_record", "input_left_to_right", "input_right_to_left",
    "input_numeric_0", "input_numeric_1", "input_numeric_2", "input_numeric_3", "input_numeric_4",
    "input_numeric_5", "input_numeric_6", "input_numeric_7", "input_numeric_8", "input_numeric_9",
};

// One row for each command property: where to look in the file, which input to fall back on, and
// what to send. The digit uses -1 for none because 0 is a real digit.
struct EventBinding {
    const char* property;
    const char* defaultInput;
    Action::Actions action;
    int digit; // the param of NUMERIC_INPUT; -1 for none
};

// In the order they are read: an event listed under several properties takes
// the command of the last. Skips and record carry no command yet.
const EventBinding kEventBindings[] = {
    {"action1", "input_action1", Action::ACTION_1, -1},
    {"action2", "input_action2", Action::ACTION_2, -1},
    {"action3", "input_action3", Action::ACTION_3, -1},
    {"action4", "input_action4", Action::ACTION_4, -1},
    {"info", "input_info", Action::INFO, -1},
    {"up", "input_up", Action::UP, -1},
    {"down", "input_down", Action::DOWN, -1},
    {"left", "input_left", Action::LEFT, -1},
    {"right", "input_right", Action::RIGHT, -1},
    {"increase_volume", "input_vol_up", Action::VOLUME_UP, -1},
    {"decrease_volume", "input_vol_down", Action::VOLUME_DOWN, -1},
    {"mute", "input_mute", Action::MUTE, -1},
    {"next_channel", "input_ch_up", Action::NEXT_CHANNEL, -1},
    {"previous_channel", "input_ch_down", Action::PREV_CHANNEL, -1},
    {"next_group", "input_right_to_left", Action::NEXT_GROUP, -1},
    {"prev_group", "input_left_to_right", Action::PREV_GROUP, -1},
    {"enter", "input_enter", Action::ENTER, -1},
    {"back", "input_return", Action::BACK, -1},
    {"poweroff", "input_exit", Action::CLOSE_ORVIK, -1},
    {"esg", "input_esg", Action::SHOW_ESG, -1},
    {"settings", "input_settings", Action::SHOW_SETTINGS, -1},
    {"numeric_input_0", "input_numeric_0", Action::NUMERIC_INPUT, 0},
    {"numeric_input_1", "input_numeric_1", Action::NUMERIC_INPUT, 1},
    {"numeric_input_2", "input_numeric_2", Action::NUMERIC_INPUT, 2},
    {"numeric_input_3", "input_numeric_3", Action::NUMERIC_INPUT, 3},
    {"numeric_input_4", "input_numeric_4", Action::NUMERIC_INPUT, 4},
    {"numeric_input_5", "input_numeric_5", Action::NUMERIC_INPUT, 5},
    {"numeric_input_6", "input_numeric_6", Action::NUMERIC_INPUT, 6},
    {"numeric_input_7", "input_numeric_7", Action::NUMERIC_INPUT, 7},
    {"numeric_input_8", "input_numeric_8", Action::NUMERIC_INPUT, 8},
    {"numeric_input_9", "input_numeric_9", Action::NUMERIC_INPUT, 9},
    {"menu", "input_menu", Action::SHOW_SETTINGS, -1},
    {"play", "input_play", Action::PLAY, -1},
    {"stop", "input_stop", Action::STOP, -1},
    {"pause", "input_pause", Action::PAUSE, -1},
    {"fast_forward", "input_fast_forward", Action::FAST_FORWARD, -1},
    {"rewind", "input_rewind", Action::REWIND, -1},
    {"skip_forward", "input_skip_forward", Action::NO_ACTION, -1},
    {"skip_backwards", "input_skip_backwards", Action::NO_ACTION, -1},
    {"record", "input_record", Action::NO_ACTION, -1},
};

} // namespace

// The names must be numbered before the file is read, since each binding looks its code up there.
// With an empty file name the early return is needed: _properties stays null and the binding code
// would dereference it.
ActionMapper::ActionMapper(QString propertyFile, void* plugin, QObject* parent)
    : QObject(parent)
    , _plugin(plugin)
{
    initializeActions();
    if (propertyFile.isEmpty())
        return;
    _properties = ThemeHandler::getInstance()->getPropertiesFile(propertyFile);
    loadActionsFromProperties();
}

ActionMapper::~ActionMapper()
{
    // The templates are Qt children and go with the mapper.
    _bindings.clear();
    // Clearing the maps drops names and pointers only; it deletes no template.
    _inputNames.clear();
}

// Null means the event has no binding at all. An event bound to a command still without function,
// such as input_record by default, gives a template holding NO_ACTION instead. If several
// templates share a code, the one inserted last is returned.
Action* ActionMapper::getAction(int event) const
{
    return _bindings.value(event, nullptr);
}

// The position in kInputNames is the code: input_up gets 1, input_action1 gets 5 and
// input_numeric_9 gets 40. Inserting a name in the middle would shift the codes after it. Counting
// starts at 1 because a failed lookup gives 0.
void ActionMapper::initializeActions()
{
    int code = 1;
    for (const char* name : kInputNames)
        _inputNames.insert(QString::fromLatin1(name), code++);
}

// Digits become the command's param, others get an invalid QVariant. So numeric_input_0 carries a
// valid 0, which a receiver can tell from no param.
void ActionMapper::loadActionsFromProperties()
{
    for (const EventBinding& binding : kEventBindings) {
        parsePropertyKey(binding.property, binding.defaultInput, binding.action,
                         binding.digit < 0 ? QVariant() : QVariant(binding.digit));
    }
}

// A property may list several inputs, and each known name gets its own template; unknown names are
// skipped. With its default, "up" leads from input_up to code 1 and the command UP.
void ActionMapper::parsePropertyKey(std::string property, std::string defaultInput, Action::Actions action,
                                    QVariant param)
{
    BindingFile::bindProperty(_properties, property, defaultInput, action, param, _inputNames, &_bindings, this);
}
