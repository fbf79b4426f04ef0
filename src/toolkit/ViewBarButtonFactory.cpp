/*
 * Builds buttons from a table and renames them when the language changes. getButton finds the row
 * for a type, translates its text, makes the button through one of the getTextIconButton overloads
 * and then sets the look the row asks for. Both overloads share applyCommon and differ in where
 * the size comes from. getButton leaves the text id and the text it set on the button as
 * properties; retranslate later walks a tree of items and uses the two to decide which buttons it
 * may rename.
 */
#include "ViewBarButtonFactory.h"

#include "Logging.h"
#include "Properties.h"
#include "ScreenGeometryUtils.h"
#include "TextIconButton.h"
#include "ThemeFiles.h"
#include "ThemeHandler.h"
#include "ThemeValues.h"

#include <QGraphicsItem>
#include <QGraphicsWidget>

namespace {

const char* const kSource = "src/toolkit/ViewBarButtonFactory";
const QString kButtonSheet = QStringLiteral("icons/icons.svg");
// The translation id of a factory button's text and the text it was given.
const char* const kTextIdProperty = "orvikTextId";
// Both names are dynamic properties: getButton writes them, and retranslate reads them back and
// refreshes this one.
const char* const kTextShownProperty = "orvikTextShown";

// Selects the branch in getButton that makes and styles the button; a new value needs its own case
// there.
enum class Look {
    TextUnderIcon,
    IconOnly,
    TextOnly,
    // Made at 100 x 42 for both the icon and the button.
    SmallTextOnly
};

// One button type with its untranslated text id, its icon and its look. The strings are literals,
// so rows can hold plain pointers.
struct ButtonRow {
    ButtonBase::ButtonType type;
    const char* textId; // null: no text
    const char* iconId;
    Look look;
};

// QT_TRANSLATE_NOOP only marks an id for the translation tools; the lookup happens in getButton,
// in the language installed by then. Types may share a text id or an icon, as ButtonFind and
// ButtonEsgFind share "button.find", but the type itself should appear once because findRow stops
// at the first match.
const ButtonRow kButtons[] = {
    {ButtonBase::ButtonVideoCatalog, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.videocatalog"), "icon_mmg", Look::TextUnderIcon},
    {ButtonBase::ButtonProgramGuide, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.programguide"), "icon_esg", Look::TextUnderIcon},
    {ButtonBase::ButtonChannels, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.channels"), "icon_channels", Look::TextUnderIcon},
    {ButtonBase::ButtonVolume, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.volume"), "icon_volume", Look::TextUnderIcon},
    {ButtonBase::ButtonSearch, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.search"), "icon_search", Look::TextUnderIcon},
    {ButtonBase::ButtonSettings, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.settings"), "icon_settings", Look::TextUnderIcon},
    {ButtonBase::ButtonExit, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.exit"), "icon_exit", Look::TextUnderIcon},
    {ButtonBase::ButtonTvToVideo, nullptr, "icon_tv_to_video", Look::IconOnly},
    {ButtonBase::ButtonVideoToTv, nullptr, "icon_video_to_tv", Look::IconOnly},
    {ButtonBase::ButtonExtras, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.extras"), "icon_extra", Look::TextUnderIcon},
    {ButtonBase::ButtonFavoriteAdd, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.favorite.add"), "icon_favorite", Look::TextUnderIcon},
    {ButtonBase::ButtonRecommend, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.recommend"), "icon_recommend", Look::TextUnderIcon},
    {ButtonBase::ButtonBack, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.back"), "icon_back", Look::TextUnderIcon},
    {ButtonBase::ButtonChannelSearch, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.channelsearch"), "icon_search", Look::TextUnderIcon},
    {ButtonBase::ButtonApply, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.apply"), "icon_settings", Look::TextUnderIcon},
    {ButtonBase::ButtonWindowMode, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.windowmode"), "icon_popout", Look::TextUnderIcon},
    {ButtonBase::ButtonListView, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.listview"), "icon_listview", Look::TextUnderIcon},
    {ButtonBase::ButtonDescriptionView, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.descriptionview"), "icon_descview", Look::TextUnderIcon},
    {ButtonBase::ButtonSelectTime, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.selecttime"), "icon_select_time", Look::TextUnderIcon},
    {ButtonBase::ButtonRecordStart, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.record.start"), "icon_record", Look::TextUnderIcon},
    {ButtonBase::ButtonRecordStop, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.record.stop"), "icon_record", Look::TextUnderIcon},
    {ButtonBase::ButtonRecordings, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.recordings"), "icon_recordings", Look::TextUnderIcon},
    {ButtonBase::ButtonFind, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.find"), "icon_search", Look::TextUnderIcon},
    {ButtonBase::ButtonClose, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.close"), "icon_exit", Look::TextUnderIcon},
    {ButtonBase::ButtonPrevious, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.previous"), "no_icon", Look::TextOnly},
    {ButtonBase::ButtonNext, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.next"), "no_icon", Look::TextOnly},
    {ButtonBase::ButtonMatches, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.matches"), "no_icon", Look::TextOnly},
    {ButtonBase::ButtonRecordRemove, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.record.remove"), "icon_delete", Look::TextUnderIcon},
    {ButtonBase::ButtonRecordPlay, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.record.play"), "icon_youtube_play", Look::TextUnderIcon},
    {ButtonBase::ButtonNextTextOnly, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.next"), "", Look::SmallTextOnly},
    {ButtonBase::ButtonSchedulings, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.schedulings"), "icon_schedulings", Look::TextUnderIcon},
    {ButtonBase::ButtonPlayerPause, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "playercontrol.button.pause"), "icon_player_pause", Look::TextUnderIcon},
    {ButtonBase::ButtonPlayerForward, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "playercontrol.button.forward"), "icon_player_forward", Look::TextUnderIcon},
    {ButtonBase::ButtonPlayerBackward, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "playercontrol.button.backward"), "icon_player_backward", Look::TextUnderIcon},
    {ButtonBase::ButtonBackDelete, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.back"), "icon_delete", Look::TextUnderIcon},
    {ButtonBase::ButtonSchedulingRemove, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.scheduling.remove"), "icon_delete", Look::TextUnderIcon},
    {ButtonBase::ButtonOk, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.ok"), "icon_ok", Look::TextUnderIcon},
    {ButtonBase::ButtonCancel, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.cancel"), "icon_delete", Look::TextUnderIcon},
    {ButtonBase::ButtonEsgFind, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.find"), "icon_esg_search", Look::TextUnderIcon},
    {ButtonBase::ButtonRemind, QT_TRANSLATE_NOOP("ViewBarButtonFactory", "button.reminder.set"), "icon_remind", Look::TextUnderIcon},
};

// Returns null for a type without a row, which getButton must check before it uses the result. The
// pointer leads into the constant table, so it stays valid and is not to be deleted.
const ButtonRow* findRow(ButtonBase::ButtonType type)
{
    for (const ButtonRow& row : kButtons) {
        if (row.type == type)
            return &row;
    }
    return nullptr;
}

Properties* buttonTheme()
{
    return ThemeHandler::getInstance()->getPropertiesFile(QStringLiteral("buttonbase.properties"));
}

// The font, object name, text, margins and type every factory button shares.
void applyCommon(TextIconButton* button, ButtonBase::ButtonType type, const QString& text)
{
    // The theme may name another font; the string given here is used when it does not.
    button->setFont(ScreenGeometryUtils::getFont(themeString(buttonTheme(), "button-text-font", "Arial, 10, 0, 0;"), true));
    button->setObjectName(QStringLiteral("ButtonBase"));
    button->setText(text);
    button->setContentsMargins(0, 0, 0, 0);
    button->buttonType = type;
}

} // namespace

TextIconButton* ViewBarButtonFactory::getTextIconButton(ButtonBase::ButtonType type, QString iconId, QString text,
                                                        QGraphicsWidget* parent)
{
    Properties* theme = buttonTheme();
    // The theme's size is in design units, 110 x 58 unless it says otherwise, and is scaled to the
    // screen here. The overload with explicit sizes does no scaling, so its callers pass sizes
    // that are already scaled.
    const double width = ScreenGeometryUtils::getWidthFor(theme->getInt("button-width", 110));
    const double height = ScreenGeometryUtils::getHeightFor(theme->getInt("button-height", 58));

    auto* button = new TextIconButton(iconId, kButtonSheet, parent);
    applyCommon(button, type, text);
    button->resize(width, height);
    // A button made without a parent starts hidden, and adding it to a scene or a parent later
    // does not show it: whoever takes it has to call show().
    if (!parent)
        button->hide();
    return button;
}

TextIconButton* ViewBarButtonFactory::getTextIconButton(ButtonBase::ButtonType type, QString iconId, QString text,
                                                        QSize iconSize, QSize buttonSize, QGraphicsWidget* parent)
{
    auto* button = new TextIconButton(iconId, kButtonSheet, iconSize, buttonSize, parent);
    applyCommon(button, type, text);
    // The size is used as given, without the screen scaling the other overload applies.
    button->resize(buttonSize);
    button->update();
    if (!parent)
        button->hide();
    return button;
}

TextIconButton* ViewBarButtonFactory::getButton(ButtonBase::ButtonType type, QGraphicsWidget* parent)
{
    const ButtonRow* row = findRow(type);
    if (!row) {
        // An unknown type is logged and still gets a working button, so callers need no null
        // check. The placeholder keeps the requested type but gets no text id, so retranslate
        // leaves "BUTTON" alone.
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "Invalid buttonID");
        return getTextIconButton(type, QStringLiteral("icon_mmg"), QStringLiteral("BUTTON"), parent);
    }
    QString text;
    if (row->textId)
        text = tr(row->textId);
    // This button carries a second line below its translated text, starting at "0/0".
    if (type == ButtonBase::ButtonMatches)
        text += QStringLiteral("\n0/0");

    const QString iconId = QString::fromLatin1(row->iconId);
    TextIconButton* button = nullptr;
    // There is no default branch: a look without a case would leave button null, and the code
    // below the switch uses it.
    switch (row->look) {
    case Look::SmallTextOnly: {
        // Scaled here because the overload takes its sizes as they are. The conversion to int
        // drops fractions, so a scaled width of 133.3 becomes 133.
        const QSize small(int(ScreenGeometryUtils::getWidthFor(100)), int(ScreenGeometryUtils::getHeightFor(42)));
        button = getTextIconButton(type, iconId, text, small, small, parent);
        break;
    }
    case Look::IconOnly:
        button = getTextIconButton(type, iconId, text, parent);
        // The icon is made as large as the whole button, whose size is known only once the button
        // exists. The style has to come after this call, since setIconSize restores the icon look
        // and would undo it.
        button->setIconSize(QSize(int(button->size().width()), int(button->size().height())));
        button->setButtonStyle(Qt::ToolButtonIconOnly);
        break;
    case Look::TextOnly:
        button = getTextIconButton(type, iconId, text, parent);
        button->setButtonStyle(Qt::ToolButtonTextOnly);
        break;
    case Look::TextUnderIcon:
        button = getTextIconButton(type, iconId, text, parent);
        break;
    }
    // Icon-only rows have no text to translate. The matches button is left out because its text
    // includes the "0/0" line, which a translation of the id alone would wipe out.
    if (row->textId && type != ButtonBase::ButtonMatches) {
        button->setProperty(kTextIdProperty, QByteArray(row->textId));
        button->setProperty(kTextShownProperty, text);
    }
    return button;
}

// Visits the whole tree below root, children before their parent, and renames the buttons that
// still show the text the factory gave them. It has to run after the new translation is installed,
// because tr looks the ids up at that moment.
void ViewBarButtonFactory::retranslate(QGraphicsItem* root)
{
    if (!root)
        return;
    const QList<QGraphicsItem*> children = root->childItems();
    for (QGraphicsItem* child : children)
        retranslate(child);
    // Plain graphics items give a null object here and other objects fail the cast; both are
    // skipped after their children have been visited.
    auto* button = qobject_cast<TextIconButton*>(root->toGraphicsObject());
    if (!button)
        return;
    // If the factory set "Back" and the owner changed it to "Done", the two texts differ and
    // "Done" stays. getText returns the full text, so a label shortened to fit still compares
    // equal.
    const QByteArray id = button->property(kTextIdProperty).toByteArray();
    // An owner that named the button itself keeps its name.
    if (id.isEmpty() || button->getText() != button->property(kTextShownProperty).toString())
        return;
    const QString text = tr(id.constData());
    button->setText(text);
    // Without this update the next language change would compare the new text with the old one,
    // take it for the owner's own and never translate the button again.
    button->setProperty(kTextShownProperty, text);
}
