#pragma once

#include <Qt>

// Item data roles of the clip rows: the clip playlist widget stores them, the
// row painters read them back. The numbers are those of the table cells'
// roles; 55 to 60, 62 and 63 are used by clip rows only.
namespace ClipItemRole {
enum : int {
    ITEM_ROLE_ID = Qt::UserRole,
    ITEM_ROLE_TITLE = Qt::UserRole + 1,
    ITEM_ROLE_DESCRIPTION = Qt::UserRole + 2,
    ITEM_ROLE_DURATION = Qt::UserRole + 3,
    ITEM_ROLE_PLAYING_NOW = Qt::UserRole + 4,
    ITEM_ROLE_RATING_STARS = 55,
    ITEM_ROLE_PREVIEW = 56,
    ITEM_ROLE_PLAYLIST_ID = 57,
    ITEM_ROLE_UPLOADER = 58,
    ITEM_ROLE_POSITION = 59,
    ITEM_ROLE_RECOMMENDATION_COUNT = 60,
    ITEM_ROLE_LOGO = 61,
    ITEM_ROLE_DOWNLOAD_MORE = 62,
    ITEM_ROLE_ALL_DOWNLOADED = 63
};
} // namespace ClipItemRole

// Row layouts of the clip lists, by the numbers the catalogue stores in its
// settings: 0 a plain list, 1 with the description, 2 with the preview.
namespace ClipViewMode {
enum : int {
    VIEW_MODE_LIST = 0,
    VIEW_MODE_DESCRIPTION = 1,
    VIEW_MODE_PREVIEW = 2
};
} // namespace ClipViewMode
