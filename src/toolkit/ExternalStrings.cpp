/*
 * Passes literal plural ids to tr and ignores what comes back. The translation tools read the ids
 * from the source text, so each must stay a written-out literal, not a variable or a joined
 * string.
 */
#include "ExternalStrings.h"

ExternalStrings::ExternalStrings()
{
    tr("time.hoursago%n", "", 0);
    tr("activedownloadsinfo%n", "", 0);
    tr("clip.info.viewcount%n", "", 0);
    tr("recommendation.info.count%n", "", 0);
    tr("extras.clip.info.viewcount%n", "", 0);
    tr("channelsearch.progress%n", "", 0);
    tr("channelsearch.found%n", "", 0);
    tr("channelsearch.foundchannels%n", "", 0);
    tr("program.info.starts.days%n", "", 0);
    tr("program.info.starts.hours%n", "", 0);
    tr("recommend.info.recommendby%n", "", 0);
    tr("program.info.starts.minutes%n", "", 0);
    // Underscore spellings from here on: lookup goes by the exact text, so "time_hoursago%n" and
    // "time.hoursago%n" are separate entries.
    tr("recommend_info_recommendby%n", "", 0);
    tr("time_hoursago%n", "", 0);
    tr("clip_info_viewcount%n", "", 0);
    tr("recommendation_info_count%n", "", 0);
    tr("extras_clip_info_viewcount%n", "", 0);
    tr("channelsearch_progress%n", "", 0);
    tr("channelsearch_found%n", "", 0);
    tr("channelsearch_foundchannels%n", "", 0);
    tr("program_info_starts_days%n", "", 0);
    tr("program_info_starts_hours%n", "", 0);
    tr("program_info_starts_minutes%n", "", 0);
    tr("recommend_info_recommendby_%n", "", 0);
}
