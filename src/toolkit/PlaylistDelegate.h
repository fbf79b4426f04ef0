#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStyledItemDelegate>

class QPainter;
class ThemeConf;

// Common base of the painters of list rows and table cells: keeps the view
// mode of the list, formats durations as short texts and paints a block of
// wrapped text whose last line is elided. Derived painters paint the rows.
class PlaylistDelegate : public QStyledItemDelegate {
public:
    enum PlaylistViewMode {
        DescriptionMode = 0,
        // The initial mode.
        PreviewMode = 1,
        ListMode = 2
    };

    explicit PlaylistDelegate(QObject* parent);

    // As many whole lines as fit above the room of one more line, then one
    // more line holding the rest elided; nothing is clipped.
    virtual void paintTextArea(QPainter* painter, const QRectF& rect, const QString& text, QFont font) const;
    virtual PlaylistDelegate::PlaylistViewMode getViewMode() const { return PlaylistViewMode(_viewMode); }
    // Stored as given, without a range check.
    virtual void setViewMode(PlaylistDelegate::PlaylistViewMode mode) { _viewMode = mode; }
    // 0, 1, 2, then 0 again; any other value becomes 0.
    virtual void setNextViewMode();
    // "1h 5min", "3min 20sec", "45sec": the time of day of the seconds, so
    // whole days are dropped.
    virtual QString formatDurationText(unsigned int seconds) const;
    // Derived painters read their theme configuration here.
    virtual void setLookAndFeel(ThemeConf*) {}

private:
    int _viewMode = PreviewMode;
};
