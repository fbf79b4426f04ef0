#pragma once

#include <Qt>

// The item data roles under which the guide, the recordings view and the
// clip lists store what their painters draw. The numbers are the contract
// between the views and the painters: a view copies every value a cell needs
// into its item, and the painter reads only these values back. A role a view
// does not store reads as an invalid variant (empty text, 0, false).
namespace ProgramItemRole {

enum Role {
    ITEM_ROLE_ID = Qt::UserRole,           // 32 int; an empty text marks an empty cell
    ITEM_ROLE_TITLE = 33,                  // QString
    ITEM_ROLE_DESCRIPTION = 34,            // QString
    ITEM_ROLE_DURATION = 35,               // unsigned int, seconds
    ITEM_ROLE_PLAYING_NOW = 36,            // bool
    ITEM_ROLE_START_TIME_TEXT = 37,        // QString
    ITEM_ROLE_PARENTAL_BLOCKED = 38,       // bool; selects the blocked layout
    ITEM_ROLE_INDICATION = 39,             // int, indication bits
    ITEM_ROLE_SELECTED = 40,               // bool
    ITEM_ROLE_FOCUSED = 41,                // bool
    ITEM_ROLE_PARENTAL_RATING = 43,        // int (42 is unused)
    ITEM_ROLE_PRIME_TOP = 44,              // bool, first row of a time slot
    ITEM_ROLE_PRIME_BOTTOM = 45,           // bool, last row of a time slot
    ITEM_ROLE_PRIME_TEXT = 46,             // QString, slot time
    ITEM_ROLE_FIRST_VISIBLE_COLUMN = 47,   // bool
    ITEM_ROLE_LAST_VISIBLE_COLUMN = 48,    // bool
    ITEM_ROLE_DATE_TEXT = 49,              // QString
    ITEM_ROLE_END_TIME_TEXT = 50,          // QString
    ITEM_ROLE_SCHEDULING = 51,             // bool, the table shows scheduled recordings
    ITEM_ROLE_RECORDING_NOW = 52,          // bool
    ITEM_ROLE_FIND_TEXT = 53,              // QString
    ITEM_ROLE_FIND_MATCH = 54,             // int, 1 for the current find match
    ITEM_ROLE_RATING_STARS = 55,           // int 0..5
    ITEM_ROLE_PREVIEW = 56,                // QPixmap
    ITEM_ROLE_PLAYLIST_ID = 57,            // int
    ITEM_ROLE_UPLOADER = 58,               // QString
    ITEM_ROLE_POSITION = 59,               // int, 1-based
    ITEM_ROLE_RECOMMENDATION_COUNT = 60,   // int
    ITEM_ROLE_LOGO = 61,                   // QPixmap
    ITEM_ROLE_DOWNLOAD_MORE = 62,          // bool, closing row asking for more clips
    ITEM_ROLE_ALL_DOWNLOADED = 63          // bool, closing row saying all clips are loaded
};

} // namespace ProgramItemRole
