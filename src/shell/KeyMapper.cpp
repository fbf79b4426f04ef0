/*
 * Builds two lookup tables once, in the constructor, and answers key lookups from them afterwards.
 * The first turns the key names a theme may use into Qt key codes, the second leads from a key
 * code to an Action template. The name table has to be filled first, because it is handed over
 * with each binding that is read. Fixed rows supply the names, the default keys and the commands;
 * BindingFile gets each binding row together with the theme's properties and the map to fill. From
 * then on getAction is a plain map lookup.
 */
#include "KeyMapper.h"

#include "BindingFile.h"
#include "Properties.h"
#include "ThemeHandler.h"

namespace {

// One row of the name table. The name points to a string literal, so rows own nothing and need no
// cleanup.
struct KeyName {
    const char* name;
    int key;
};

// Each name is its Qt key's enumerator without "Key_", compared without case
// and underscores, except "esc", "key_*" and most "media_*" names.
const KeyName kKeyNames[] = {
    {"esc", Qt::Key_Escape}, {"tab", Qt::Key_Tab}, {"backtab", Qt::Key_Backtab}, {"backspace", Qt::Key_Backspace},
    {"return", Qt::Key_Return}, {"enter", Qt::Key_Enter}, {"insert", Qt::Key_Insert}, {"delete", Qt::Key_Delete},
    {"pause", Qt::Key_Pause}, {"print", Qt::Key_Print}, {"sysreq", Qt::Key_SysReq}, {"clear", Qt::Key_Clear},
    {"home", Qt::Key_Home}, {"end", Qt::Key_End}, {"up", Qt::Key_Up}, {"right", Qt::Key_Right},
    {"left", Qt::Key_Left}, {"down", Qt::Key_Down}, {"pageup", Qt::Key_PageUp}, {"pagedown", Qt::Key_PageDown},
    {"shift", Qt::Key_Shift}, {"control", Qt::Key_Control}, {"meta", Qt::Key_Meta}, {"alt", Qt::Key_Alt},
    {"capslock", Qt::Key_CapsLock}, {"numlock", Qt::Key_NumLock}, {"scrolllock", Qt::Key_ScrollLock},
    {"F1", Qt::Key_F1}, {"F2", Qt::Key_F2}, {"F3", Qt::Key_F3}, {"F4", Qt::Key_F4}, {"F5", Qt::Key_F5},
    {"F6", Qt::Key_F6}, {"F7", Qt::Key_F7}, {"F8", Qt::Key_F8}, {"F9", Qt::Key_F9}, {"F10", Qt::Key_F10},
    {"F11", Qt::Key_F11}, {"F12", Qt::Key_F12}, {"F13", Qt::Key_F13}, {"F14", Qt::Key_F14}, {"F15", Qt::Key_F15},
    {"F16", Qt::Key_F16}, {"F17", Qt::Key_F17}, {"F18", Qt::Key_F18}, {"F19", Qt::Key_F19}, {"F20", Qt::Key_F20},
    {"F21", Qt::Key_F21}, {"F22", Qt::Key_F22}, {"F23", Qt::Key_F23}, {"F24", Qt::Key_F24}, {"F25", Qt::Key_F25},
    {"super_l", Qt::Key_Super_L}, {"super_r", Qt::Key_Super_R}, {"menu", Qt::Key_Menu},
    {"hyper_l", Qt::Key_Hyper_L}, {"hyper_r", Qt::Key_Hyper_R}, {"help", Qt::Key_Help},
    {"direction_l", Qt::Key_Direction_L}, {"direction_r", Qt::Key_Direction_R}, {"space", Qt::Key_Space},
    {"exclam", Qt::Key_Exclam}, {"quotedbl", Qt::Key_QuoteDbl}, {"numbersign", Qt::Key_NumberSign},
    {"dollar", Qt::Key_Dollar}, {"percent", Qt::Key_Percent}, {"ampersand", Qt::Key_Ampersand},
    {"apostrophe", Qt::Key_Apostrophe}, {"parenleft", Qt::Key_ParenLeft}, {"parenright", Qt::Key_ParenRight},
    {"asterisk", Qt::Key_Asterisk}, {"plus", Qt::Key_Plus}, {"comma", Qt::Key_Comma}, {"minus", Qt::Key_Minus},
    {"period", Qt::Key_Period}, {"slash", Qt::Key_Slash},
    {"0", Qt::Key_0}, {"1", Qt::Key_1}, {"2", Qt::Key_2}, {"3", Qt::Key_3}, {"4", Qt::Key_4},
    {"5", Qt::Key_5}, {"6", Qt::Key_6}, {"7", Qt::Key_7}, {"8", Qt::Key_8}, {"9", Qt::Key_9},
    {"colon", Qt::Key_Colon}, {"semicolon", Qt::Key_Semicolon}, {"less", Qt::Key_Less}, {"equal", Qt::Key_Equal},
    {"greater", Qt::Key_Greater}, {"question", Qt::Key_Question}, {"at", Qt::Key_At},
    {"a", Qt::Key_A}, {"b", Qt::Key_B}, {"c", Qt::Key_C}, {"d", Qt::Key_D}, {"e", Qt::Key_E}, {"f", Qt::Key_F},
    {"g", Qt::Key_G}, {"h", Qt::Key_H}, {"i", Qt::Key_I}, {"j", Qt::Key_J}, {"k", Qt::Key_K}, {"l", Qt::Key_L},
    {"m", Qt::Key_M}, {"n", Qt::Key_N}, {"o", Qt::Key_O}, {"p", Qt::Key_P}, {"q", Qt::Key_Q}, {"r", Qt::Key_R},
    {"s", Qt::Key_S}, {"t", Qt::Key_T}, {"u", Qt::Key_U}, {"v", Qt::Key_V}, {"w", Qt::Key_W}, {"x", Qt::Key_X},
    {"y", Qt::Key_Y}, {"z", Qt::Key_Z},
    {"bracketleft", Qt::Key_BracketLeft}, {"backslash", Qt::Key_Backslash}, {"bracketright", Qt::Key_BracketRight},
    {"asciicircum", Qt::Key_AsciiCircum}, {"underscore", Qt::Key_Underscore}, {"quoteleft", Qt::Key_QuoteLeft},
    {"braceleft", Qt::Key_BraceLeft}, {"bar", Qt::Key_Bar}, {"braceright", Qt::Key_BraceRight},
    {"asciitilde", Qt::Key_AsciiTilde}, {"key_back", Qt::Key_Back}, {"key_forward", Qt::Key_Forward},
    {"volume_down", Qt::Key_VolumeDown}, {"volume_mute", Qt::Key_VolumeMute}, {"volume_up", Qt::Key_VolumeUp},
    {"media_prev", Qt::Key_MediaPrevious}, {"media_next", Qt::Key_MediaNext}, {"media_play", Qt::Key_MediaPlay},
    {"media_stop", Qt::Key_MediaStop}, {"media_record", Qt::Key_MediaRecord}, {"media_homepage", Qt::Key_HomePage},
    {"media_favorites", Qt::Key_Favorites}, {"media_search", Qt::Key_Search}, {"media_standby", Qt::Key_Standby},
    {"media_openurl", Qt::Key_OpenUrl}, {"media_launchmail", Qt::Key_LaunchMail},
    {"media_launchmedia", Qt::Key_LaunchMedia}, {"key_www", Qt::Key_WWW}, {"key_memo", Qt::Key_Memo},
    {"applicationleft", Qt::Key_ApplicationLeft}, {"applicationright", Qt::Key_ApplicationRight},
    {"key_calculator", Qt::Key_Calculator},
};

// One pairing of a property with a default key. A property with two default keys takes two rows
// that repeat the same action, such as "mute" with "m" and again with "volume_mute".
struct KeyBinding {
    const char* property;
    // Written as a name from the key-name table, not as the character itself: the plus key is
    // "plus" and the space bar is "space".
    const char* defaultKey;
    Action::Actions action;
    // Zero is a real digit, so the mark for none has to be negative; loadActionsFromProperties
    // tests for a value below 0.
    int digit; // the param of NUMERIC_INPUT; -1 for none
};

// In the order they are read: a key listed under several properties takes
// the command of the last. Three properties have a second default key.
const KeyBinding kKeyBindings[] = {
    {"action1", "c", Action::ACTION_1, -1},
    {"action2", "v", Action::ACTION_2, -1},
    {"action3", "b", Action::ACTION_3, -1},
    {"action4", "n", Action::ACTION_4, -1},
    {"info", "x", Action::INFO, -1},
    {"pause", "space", Action::PAUSE, -1},
    {"toggle_fullscreen", "f", Action::TOGGLE_FULLSCREEN, -1},
    {"up", "up", Action::UP, -1},
    {"down", "down", Action::DOWN, -1},
    {"left", "left", Action::LEFT, -1},
    {"right", "right", Action::RIGHT, -1},
    {"increase_volume", "plus", Action::VOLUME_UP, -1},
    {"increase_volume", "volume_up", Action::VOLUME_UP, -1},
    {"decrease_volume", "minus", Action::VOLUME_DOWN, -1},
    {"decrease_volume", "volume_down", Action::VOLUME_DOWN, -1},
    {"mute", "m", Action::MUTE, -1},
    {"mute", "volume_mute", Action::MUTE, -1},
    {"next_channel", "pageup", Action::NEXT_CHANNEL, -1},
    {"previous_channel", "pagedown", Action::PREV_CHANNEL, -1},
    {"next_group", "end", Action::NEXT_GROUP, -1},
    {"prev_group", "home", Action::PREV_GROUP, -1},
    {"enter", "return", Action::ENTER, -1},
    {"back", "backspace", Action::BACK, -1},
    {"poweroff", "esc", Action::CLOSE_ORVIK, -1},
    {"esg", "e", Action::SHOW_ESG, -1},
    {"settings", "s", Action::SHOW_SETTINGS, -1},
    {"numeric_input_0", "0", Action::NUMERIC_INPUT, 0},
    {"numeric_input_1", "1", Action::NUMERIC_INPUT, 1},
    {"numeric_input_2", "2", Action::NUMERIC_INPUT, 2},
    {"numeric_input_3", "3", Action::NUMERIC_INPUT, 3},
    {"numeric_input_4", "4", Action::NUMERIC_INPUT, 4},
    {"numeric_input_5", "5", Action::NUMERIC_INPUT, 5},
    {"numeric_input_6", "6", Action::NUMERIC_INPUT, 6},
    {"numeric_input_7", "7", Action::NUMERIC_INPUT, 7},
    {"numeric_input_8", "8", Action::NUMERIC_INPUT, 8},
    {"numeric_input_9", "9", Action::NUMERIC_INPUT, 9},
    {"focus_next", "tab", Action::FOCUS_NEXT, -1},
    {"focus_previous", "backtab", Action::FOCUS_PREVIOUS, -1},
};

} // namespace

// The properties are fetched in the initialiser list so that _properties is set before the body
// reads the bindings. The mapper keeps the pointer but does not delete the object.
KeyMapper::KeyMapper(QObject* parent)
    : QObject(parent)
    , _properties(ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("keymapper.properties")))
{
    // Has to come before the bindings are loaded: parsePropertyKey passes _keyNames on, and with
    // an empty table there would be no key name to match.
    initializeKeys();
    loadActionsFromProperties();
}

// Clearing a map of pointers deletes no Action. The children are deleted by the QObject base
// destructor, which runs after this body.
KeyMapper::~KeyMapper()
{
    // The templates are Qt children and go with the mapper.
    _bindings.clear();
    _keyNames.clear();
}

// The code must match exactly. A key combined with modifier bits is a different number and does
// not find the plain key's template.
Action* KeyMapper::getAction(int key) const
{
    // If the map holds several templates for one code, QMultiMap::value returns the one inserted
    // last, in line with the rule that the last property wins. An unbound key gives null, so
    // callers have to check.
    return _bindings.value(key, nullptr);
}

// Inserting into a QMultiMap adds an entry and replaces none, so a second run would double each
// name. The constructor calls this once.
void KeyMapper::initializeKeys()
{
    // Names keep the spelling of the table, and QString keys compare with case: a direct lookup
    // finds "F1" but not "f1", and "a" but not "A".
    for (const KeyName& entry : kKeyNames)
        _keyNames.insert(QString::fromLatin1(entry.name), entry.key);
}

// Reads a property once for each row that names it. "increase_volume" is passed on twice, first
// with the default "plus" and then with "volume_up", which is how one command can get two default
// keys.
void KeyMapper::loadActionsFromProperties()
{
    for (const KeyBinding& binding : kKeyBindings) {
        // An invalid QVariant says that the command has no param, which differs from a param of 0:
        // "numeric_input_0" passes QVariant(0), while "pause" with its -1 passes QVariant().
        parsePropertyKey(binding.property, binding.defaultKey, binding.action,
                         binding.digit < 0 ? QVariant() : QVariant(binding.digit));
    }
}

// Adds the mapper's own state to one row. The binding map goes by address so that entries can be
// added to it, and the mapper itself goes along as the parent; the destructor relies on the
// templates being its children.
void KeyMapper::parsePropertyKey(std::string property, std::string defaultKey, Action::Actions action, QVariant param)
{
    BindingFile::bindProperty(_properties, property, defaultKey, action, param, _keyNames, &_bindings, this);
}
